// The X display behind an SDL window, for the files that talk to Xlib themselves. Include only
// where FIGEDIT_HAVE_X11 and SDL_VIDEO_DRIVER_X11 are defined.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace figedit {

// The window's X display and window, or a null display when it is on another driver.
inline Display* X11DisplayOf(SDL_Window* window, Window* x_window = nullptr) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  if (x_window != nullptr) *x_window = info.info.x11.window;
  return info.info.x11.display;
}

}  // namespace figedit
