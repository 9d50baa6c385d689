// Typed text as the BIOS keyboard delivers it: printable ASCII as itself and the letters of
// code page 866 as their bytes. Every host's keyboard adapter translates its text with it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace figedit {

// The code page 866 byte of a Cyrillic letter, or 0 for any character outside the letters
// the code page carries beyond ASCII.
std::uint8_t Cp866Letter(char32_t c);

// How many bytes the UTF-8 sequence that starts with lead takes: 1 to 4, or 0 for a
// continuation byte, which starts none.
int Utf8Length(unsigned char lead);

// The codes of typed UTF-8 text: printable ASCII as itself, Cyrillic letters as their code
// page 866 bytes. Characters that have no single-byte code are left out.
std::vector<std::uint8_t> BiosCodesForText(std::string_view utf8);

}  // namespace figedit
