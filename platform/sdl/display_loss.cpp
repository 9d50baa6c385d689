#include "platform/sdl/display_loss.h"

#include <SDL_syswm.h>

#if defined(FIGEDIT_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include "platform/sdl/x11_display.h"
#include <poll.h>
#endif

namespace figedit {

#if defined(FIGEDIT_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Xlib's default I/O error handler ends the process itself; this one returns, which hands the
// loss to the connection's exit handler.
int ReturnFromIOError(Display*) {
  return 0;
}

// The connection's exit handler. Returning is what it is for: Xlib marks the connection dead
// and gives up the call that found it so. Nothing more may happen here: even queueing an SDL
// event would write to SDL's second connection, whose loss ends the process.
void NoteLoss(Display*, void* lost) {
  *static_cast<bool*>(lost) = true;
}

}  // namespace

bool WatchForDisplayLoss(SDL_Window* window, bool& lost) {
  Display* const display = X11DisplayOf(window);
  if (display == nullptr) return false;
  XSetIOErrorExitHandler(display, NoteLoss, &lost);
  XSetIOErrorHandler(ReturnFromIOError);
  return true;
}

bool WaitOnDisplay(SDL_Window* window, int timeout_ms) {
  Display* const display = X11DisplayOf(window);
  if (display == nullptr) return false;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  // A signal (EINTR) ends the wait too: SDL turns SIGINT and SIGTERM into events.
  poll(&connection, 1, timeout_ms);
  return true;
}

#else

bool WatchForDisplayLoss(SDL_Window*, bool&) {
  return false;
}

bool WaitOnDisplay(SDL_Window*, int) {
  return false;
}

#endif

}  // namespace figedit
