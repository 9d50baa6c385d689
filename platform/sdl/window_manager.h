// What the desktop does for the window, where SDL cannot tell: whether a window manager will
// make it full screen, and the size the window really has on the display server.
#pragma once

#include <SDL.h>

#include <optional>

namespace figedit {

// False on X11 when no window manager announces full-screen windows (_NET_WM_STATE_FULLSCREEN
// in _NET_SUPPORTED, from a live _NET_SUPPORTING_WM_CHECK window): asked anyway, SDL would
// take the desktop's size as the window's while the window stays as it was. True elsewhere,
// where SDL does full screen itself.
bool WindowManagerDoesFullScreen(SDL_Window* window);

struct WindowSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The window's size as the X server has it; none when the window is not on X11.
std::optional<WindowSize> RealWindowSize(SDL_Window* window);

}  // namespace figedit
