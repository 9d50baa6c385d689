#include "platform/sdl/window_manager.h"

#include <SDL_syswm.h>

#if defined(FIGEDIT_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>

#include "platform/sdl/x11_display.h"
#endif

namespace figedit {

#if defined(FIGEDIT_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The longest _NET_SUPPORTED list read; window managers announce a hundred or so.
constexpr long kMaxSupportedAtoms = 4096;

bool x_error = false;

int NoteXError(Display*, XErrorEvent*) {
  x_error = true;
  return 0;
}

// Xlib's default error handler ends the process; a window manager's check window may be gone
// by the time it is read, which is an error to note, not a reason to stop.
class XErrorsNoted {
 public:
  explicit XErrorsNoted(Display* display) : display_(display) {
    XSync(display_, False);
    x_error = false;
    old_ = XSetErrorHandler(NoteXError);
  }
  ~XErrorsNoted() {
    XSync(display_, False);
    XSetErrorHandler(old_);
  }
  XErrorsNoted(const XErrorsNoted&) = delete;
  XErrorsNoted& operator=(const XErrorsNoted&) = delete;
  bool Failed() {
    XSync(display_, False);
    return x_error;
  }

 private:
  Display* display_;
  int (*old_)(Display*, XErrorEvent*) = nullptr;
};

// A property of format 32 and the given type: up to max values, or none.
template <typename Use>
bool ReadProperty(Display* display, Window window, const char* name, Atom type, long max, Use use) {
  Atom got_type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(display, name, False);
  if (XGetWindowProperty(display, window, property, 0, max, False, type, &got_type, &format, &count,
                         &after, &data) != Success) {
    return false;
  }
  const bool ok = data != nullptr && got_type == type && format == 32 && count > 0;
  // Format 32 comes as an array of longs, whatever their width.
  if (ok) use(reinterpret_cast<const unsigned long*>(data), count);
  if (data != nullptr) XFree(data);
  return ok;
}

// The window manager's check window, when one is running: the root names it, and it names
// itself (a stale name left by a window manager that ended does not).
bool WindowManagerRunning(Display* display, Window root) {
  Window named = None;
  const auto first = [&](const unsigned long* values, unsigned long) { named = values[0]; };
  if (!ReadProperty(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1, first)) {
    return false;
  }
  Window itself = None;
  const auto own = [&](const unsigned long* values, unsigned long) { itself = values[0]; };
  return ReadProperty(display, named, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1, own) &&
         itself == named;
}

}  // namespace

bool WindowManagerDoesFullScreen(SDL_Window* window) {
  Display* const display = X11DisplayOf(window);
  if (display == nullptr) return true;
  XErrorsNoted errors(display);
  const Window root = DefaultRootWindow(display);
  if (!WindowManagerRunning(display, root) || errors.Failed()) return false;
  const Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  bool announced = false;
  const auto find = [&](const unsigned long* atoms, unsigned long count) {
    for (unsigned long i = 0; i < count; ++i) announced = announced || atoms[i] == full_screen;
  };
  ReadProperty(display, root, "_NET_SUPPORTED", XA_ATOM, kMaxSupportedAtoms, find);
  return announced && !errors.Failed();
}

std::optional<WindowSize> RealWindowSize(SDL_Window* window) {
  Window x_window = None;
  Display* const display = X11DisplayOf(window, &x_window);
  if (display == nullptr) return std::nullopt;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, x_window, &attributes) == 0) return std::nullopt;
  return WindowSize{attributes.width, attributes.height};
}

#else

bool WindowManagerDoesFullScreen(SDL_Window*) {
  return true;
}

std::optional<WindowSize> RealWindowSize(SDL_Window*) {
  return std::nullopt;
}

#endif

}  // namespace figedit
