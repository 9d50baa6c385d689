// The 16-colour VGA palette and the conversion of colour numbers to RGB.
#pragma once

#include <array>
#include <cstdint>

namespace figedit {

struct Rgb {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

using Palette = std::array<Rgb, 16>;

// The colour number of white, the last of the 16: selected figures, the pointer square, a
// new surface's pen.
inline constexpr std::uint16_t kWhite = 15;

// The standard VGA colours 0 (black) to 15 (white).
const Palette& VgaPalette();

// Packs a colour as 0xAARRGGBB with full alpha, the layout the window's texture uses.
std::uint32_t ToArgb8888(Rgb c);

}  // namespace figedit
