// Pure translations the window adapter applies: SDL key events to BIOS key codes, typed
// text to single-byte codes, and the framebuffer to the texture's pixels.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/graph.h"

namespace figedit {

// The BIOS codes of a key press that does not arrive as text: Esc, Tab, Enter, Backspace,
// Ctrl with a letter, and the extended keys as 0 followed by the scan code (the keypad's
// navigation keys only while Num Lock is off). Empty for keys that give text or nothing.
std::vector<std::uint8_t> BiosCodesForKey(SDL_Keycode key, SDL_Scancode scan, Uint16 mod);

// Ctrl+Break: SDL reports the Pause key held with Ctrl.
bool IsBreakKey(SDL_Scancode scan, Uint16 mod);

// The codes of typed UTF-8 text: printable ASCII as itself, Cyrillic letters as their code
// page 866 bytes. Characters that have no single-byte code are left out.
std::vector<std::uint8_t> BiosCodesForText(std::string_view utf8);

// The framebuffer through the palette into ARGB8888 pixels, pitch_bytes apart per row.
void ConvertFrame(const Graph::Framebuffer& pixels, const Palette& palette, void* out,
                  int pitch_bytes);

}  // namespace figedit
