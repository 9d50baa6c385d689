/*
 * Turns colour numbers into 32-bit pixels by looking each one up in a 16-entry table built from
 * the palette once per conversion. A whole frame is converted as a rectangle the size of the
 * screen; a rectangle is cut to the screen, its place in the output frame found, and the copying
 * left to ConvertRectInto.
 */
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
  ConvertRect(pixels, palette, format, kWholeScreen, out, pitch_bytes);
}

void ConvertRect(const Graph::Framebuffer& pixels, const Palette& palette, PixelFormat format,
                 ScreenRect rect, void* out, int pitch_bytes) {
  // The cut comes before the offset, so a rectangle starting left of or above the screen never
  // moves the output pointer ahead of out.
  const ScreenRect on = Intersection(rect, kWholeScreen);
  if (on.Empty()) return;
  // With a pitch of 2560, a corner at X1 = 10, Y1 = 2 lies 2 * 2560 + 10 * 4 = 5160 bytes in.
  ConvertRectInto(pixels, palette, format, on,
                  static_cast<unsigned char*>(out) +
                      static_cast<std::ptrdiff_t>(on.Y1) * pitch_bytes +
                      static_cast<std::ptrdiff_t>(on.X1) * 4,
                  pitch_bytes);
}

void ConvertRectInto(const Graph::Framebuffer& pixels, const Palette& palette, PixelFormat format,
                     ScreenRect rect, void* at, int pitch_bytes) {
  const ScreenRect on = Intersection(rect, kWholeScreen);
  if (on.Empty()) return;
  const std::array<std::uint32_t, 16> table = PixelTable(palette, format);
  // Both corners are inclusive, hence the 1.
  const int width = on.X2 - on.X1 + 1;
  auto* row_bytes = static_cast<unsigned char*>(at);
  // Rows advance by the pitch, not the width, so bytes between converted rows stay untouched.
  for (int y = on.Y1; y <= on.Y2; ++y, row_bytes += pitch_bytes) {
    const std::uint8_t* src = pixels.data() + static_cast<std::size_t>(y) * kScreenWidth +
                              static_cast<std::size_t>(on.X1);
    for (int x = 0; x < width; ++x) {
      // The mask keeps the index within the table, and memcpy needs no alignment of the output.
      std::memcpy(row_bytes + static_cast<std::ptrdiff_t>(x) * 4, &table[src[x] & 0x0Fu], 4);
    }
  }
}

}  // namespace figedit
