#include "platform/sdl/pointer_outline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace figedit {

namespace {

// Relative luminance of an sRGB colour, 0 for black to 1 for white. The channels' linear
// values are worked out once: the rim is decided at every frame.
double Luminance(Rgb c) {
  static const std::array<double, 256> linear = [] {
    std::array<double, 256> table{};
    for (std::size_t v = 0; v < table.size(); ++v) {
      const double s = static_cast<double>(v) / 255.0;
      table[v] = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    }
    return table;
  }();
  return 0.2126 * linear[c.R] + 0.7152 * linear[c.G] + 0.0722 * linear[c.B];
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black and white).
double Contrast(Rgb a, Rgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhiteRgb{0xFF, 0xFF, 0xFF};

// The ring one pixel outside the square, not cut to the screen.
ScreenRect Ring(const PointerSquare& square) {
  return {square.Box.X1 - 1, square.Box.Y1 - 1, square.Box.X2 + 1, square.Box.Y2 + 1};
}

}  // namespace

ScreenRect OutlineRect(const PointerSquare& square) {
  return square.Box.Empty() ? ScreenRect{} : Intersection(Ring(square), kWholeScreen);
}

bool NeedsRim(Rgb under, Rgb square) {
  return Contrast(under, square) < 3.0;
}

void DrawPointerRim(const Graph::Framebuffer& pixels, const Palette& palette,
                    const PointerSquare& square, ScreenRect rect, void* at, int pitch_bytes) {
  const ScreenRect ring = Ring(square);
  const ScreenRect area = Intersection(OutlineRect(square), rect);
  if (area.Empty()) return;
  const Rgb square_rgb = palette[square.Colour & 0x0Fu];
  // Black around a light square, white around a dark one.
  const std::uint32_t rim = ToArgb8888(
      Contrast(square_rgb, kBlack) >= Contrast(square_rgb, kWhiteRgb) ? kBlack : kWhiteRgb);
  std::array<bool, 16> needs{};
  for (std::size_t i = 0; i < needs.size(); ++i) needs[i] = NeedsRim(palette[i], square_rgb);
  auto* base = static_cast<unsigned char*>(at);
  for (int y = area.Y1; y <= area.Y2; ++y) {
    const bool edge_row = y == ring.Y1 || y == ring.Y2;
    for (int x = area.X1; x <= area.X2; ++x) {
      if (!edge_row && x != ring.X1 && x != ring.X2) continue;
      const std::uint8_t colour =
          pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
      if (!needs[colour & 0x0Fu]) continue;
      std::memcpy(base + static_cast<std::ptrdiff_t>(y - rect.Y1) * pitch_bytes +
                      static_cast<std::ptrdiff_t>(x - rect.X1) * 4,
                  &rim, 4);
    }
  }
}

}  // namespace figedit
