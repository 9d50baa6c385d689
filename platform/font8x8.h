// The surface's 8 x 8 font for printable ASCII (32 to 126).
#pragma once

#include <array>
#include <cstdint>

namespace figedit {

// Eight rows, top first; bit 7 of a row is the leftmost pixel. Characters outside printable
// ASCII have a blank glyph.
const std::array<std::uint8_t, 8>& Glyph8x8(unsigned char c);

}  // namespace figedit
