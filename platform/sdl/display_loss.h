// Losing the X display while the window is open. Xlib's default ends the process from inside
// whichever call noticed the loss, with exit code 1 and none of the editor's shutdown. With an
// exit handler of its own (libX11 1.7 and later) that call returns instead, every later call
// on the dead connection fails without harm, and the program can end in its own time.
#pragma once

#include <SDL.h>

namespace figedit {

// Sets lost to true when the window's display connection breaks, from inside the Xlib call
// that noticed it. False when the window is not on X11 (or X11 support was not built), in
// which case nothing is watched.
//
// Once lost, SDL must not be asked to destroy a window (each destruction waits for the
// server's answer, which never comes), nor to wait for events: its X11 wait wakes at once on
// the dead connection and tries again, for ever. WaitOnDisplay is the same wait without that.
bool WatchForDisplayLoss(SDL_Window* window, bool& lost);

// Waits until the window's X connection has something to read, or is closed, or the time
// (negative: none) has passed, or a signal arrives. False when the window is not on X11.
bool WaitOnDisplay(SDL_Window* window, int timeout_ms);

}  // namespace figedit
