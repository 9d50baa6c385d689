// Pure translations the window adapter applies: SDL key events to BIOS key codes and SDL's
// button numbers to INT 33h bits. Typed text goes through platform/cp866.h.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/int33.h"

namespace figedit {

// The BIOS codes of a key press that does not arrive as text: Esc, Tab, Enter, Backspace,
// Ctrl with a letter, and the extended keys as 0 followed by the scan code (the keypad's
// navigation keys only while Num Lock is off). Empty for keys that give text or nothing.
std::vector<std::uint8_t> BiosCodesForKey(SDL_Keycode key, SDL_Scancode scan, Uint16 mod);

// Ctrl+Break: SDL reports the Pause key held with Ctrl (on Windows also as Scroll Lock or
// Num Lock held with Ctrl, see host.h).
bool IsBreakKey(SDL_Scancode scan, Uint16 mod);

// The INT 33h bit of a host button numbered as SDL numbers them (1 left, 2 middle,
// 3 right); 0 for any other button.
std::uint16_t Int33ButtonBit(int host_button);

}  // namespace figedit
