// What the window adapter does differently on each system: the SDL video drivers worth
// trying, SDL's settings of that system, and the keys SDL reports for Ctrl+Break there. One file
// per system (host_posix.cpp, host_windows.cpp).
#pragma once

#include <SDL.h>

#include <string>

namespace figedit {

// The video drivers to try, in SDL's own order, as SDL_HINT_VIDEODRIVER takes them; never
// SDL's invisible fallbacks.
std::string VideoDriversToTry();

// Sets SDL's hints that belong to this system, before video starts: on Windows, the window
// takes the program's own icon from its resources.
void SetSystemHints();

// Whether Pause held with Ctrl arrives as this other key here: SDL 2.26 on Windows reports it
// as Scroll Lock (the Break scan code), and wine as Num Lock (Pause's).
bool BreakArrivesAs(SDL_Scancode scan);

}  // namespace figedit
