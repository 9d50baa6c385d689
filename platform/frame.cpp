#include "platform/frame.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace figedit {

namespace {

// The 32-bit pixel of each palette entry, as it is to lie in memory.
std::array<std::uint32_t, 16> PixelTable(const Palette& palette, PixelFormat format) {
  std::array<std::uint32_t, 16> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (format == PixelFormat::Argb8888) {
      table[i] = ToArgb8888(palette[i]);
    } else {
      // Byte order, whatever the machine's word order.
      const unsigned char bytes[4] = {palette[i].R, palette[i].G, palette[i].B, 0xFF};
      std::memcpy(&table[i], bytes, sizeof bytes);
    }
  }
  return table;
}

}  // namespace

void ConvertFrame(const Graph::Framebuffer& pixels, const Palette& palette, PixelFormat format,
                  void* out, int pitch_bytes) {
  ConvertRect(pixels, palette, format, ScreenRect{0, 0, kScreenWidth - 1, kScreenHeight - 1}, out,
              pitch_bytes);
}

void ConvertRect(const Graph::Framebuffer& pixels, const Palette& palette, PixelFormat format,
                 ScreenRect rect, void* out, int pitch_bytes) {
  const int x1 = std::max(rect.X1, 0);
  const int y1 = std::max(rect.Y1, 0);
  const int x2 = std::min(rect.X2, kScreenWidth - 1);
  const int y2 = std::min(rect.Y2, kScreenHeight - 1);
  if (x1 > x2 || y1 > y2) return;
  const std::array<std::uint32_t, 16> table = PixelTable(palette, format);
  const int width = x2 - x1 + 1;
  auto* row_bytes = static_cast<unsigned char*>(out);
  std::uint32_t row[kScreenWidth];
  for (int y = y1; y <= y2; ++y) {
    const std::uint8_t* src = pixels.data() + static_cast<std::size_t>(y) * kScreenWidth + x1;
    for (int x = 0; x < width; ++x) row[x] = table[src[x] & 0x0Fu];
    std::memcpy(row_bytes + static_cast<std::ptrdiff_t>(y) * pitch_bytes +
                    static_cast<std::ptrdiff_t>(x1) * 4,
                row, static_cast<std::size_t>(width) * 4);
  }
}

}  // namespace figedit
