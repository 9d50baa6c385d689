// Preloaded into the window program by the window tests (LD_PRELOAD): every wake-up SDL
// sends to its own window on its second X connection is held back and sent only when that
// connection closes. That is what a busy X server may do at any time, since requests on two
// connections have no order: it can handle the window's destruction, sent on the first
// connection, before a wake-up sent earlier on the second.
//
// The file named by FIGEDIT_LATE_WAKEUPS_LOG says "held: N late: M", the numbers held back
// and sent late so far.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Held {
  Display* Connection;
  Window Target;
  Bool Propagate;
  long Mask;
  XEvent Event;
};

// The program's X calls are all on its main thread.
std::array<Held, 256> held;
std::size_t held_count = 0;
long held_total = 0;
long sent_late = 0;

using SendEventFn = Status (*)(Display*, Window, Bool, long, XEvent*);
using CloseDisplayFn = int (*)(Display*);

SendEventFn RealSendEvent() {
  static const auto real = reinterpret_cast<SendEventFn>(dlsym(RTLD_NEXT, "XSendEvent"));
  return real;
}

bool IsWakeup(Display* connection, const XEvent& event) {
  if (event.type != ClientMessage) return false;
  char* name = XGetAtomName(connection, event.xclient.message_type);
  if (name == nullptr) return false;
  const bool wakeup = std::strcmp(name, "_SDL_WAKEUP") == 0;
  XFree(name);
  return wakeup;
}

void WriteLog() {
  const char* path = std::getenv("FIGEDIT_LATE_WAKEUPS_LOG");
  if (path == nullptr) return;
  if (std::FILE* log = std::fopen(path, "w")) {
    std::fprintf(log, "held: %ld late: %ld\n", held_total, sent_late);
    std::fclose(log);
  }
}

}  // namespace

extern "C" Status XSendEvent(Display* connection, Window target, Bool propagate, long mask,
                             XEvent* event) {
  if (held_count < held.size() && IsWakeup(connection, *event)) {
    held[held_count++] = Held{connection, target, propagate, mask, *event};
    ++held_total;
    WriteLog();
    return 1;
  }
  return RealSendEvent()(connection, target, propagate, mask, event);
}

extern "C" int XCloseDisplay(Display* connection) {
  static const auto real = reinterpret_cast<CloseDisplayFn>(dlsym(RTLD_NEXT, "XCloseDisplay"));
  std::size_t kept = 0;
  for (std::size_t i = 0; i < held_count; ++i) {
    Held& h = held[i];
    if (h.Connection == connection) {
      RealSendEvent()(h.Connection, h.Target, h.Propagate, h.Mask, &h.Event);
      ++sent_late;
    } else {
      held[kept++] = h;
    }
  }
  held_count = kept;
  // Closing reads the answers to what was sent, errors included: the log goes first.
  WriteLog();
  return real(connection);
}
