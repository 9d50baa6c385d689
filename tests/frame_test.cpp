// The framebuffer through the palette into the pixels a host shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include <memory>

#include "platform/frame.h"

namespace figedit {
namespace {

TEST(ConvertFrameTest, EveryPixelTakesItsPaletteEntryWithChannelsInPlace) {
  Palette palette{};
  // Distinct values per channel and entry, so a swapped channel or entry shows.
  for (int i = 0; i < 16; ++i) {
    palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(0x10 + i),
                                            static_cast<std::uint8_t>(0x40 + i),
                                            static_cast<std::uint8_t>(0x80 + i)};
  }
  auto pixels = std::make_unique<Graph::Framebuffer>();
  for (std::size_t i = 0; i < pixels->size(); ++i) (*pixels)[i] = static_cast<std::uint8_t>(i % 16);
  (*pixels)[5] = 0xF3;  // only the low four bits select the colour

  // A pitch wider than a row, as textures may have; the padding stays untouched.
  constexpr int kPitchPixels = kScreenWidth + 8;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kPitchPixels) * kScreenHeight,
                                 0xDEADBEEF);
  ConvertFrame(*pixels, palette, PixelFormat::Argb8888, out.data(), kPitchPixels * 4);

  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kPitchPixels; ++x) {
      const std::uint32_t got = out[static_cast<std::size_t>(y * kPitchPixels + x)];
      if (x >= kScreenWidth) {
        ASSERT_EQ(got, 0xDEADBEEFu) << "padding at " << x << "," << y;
        continue;
      }
      const int colour = (*pixels)[static_cast<std::size_t>(y * kScreenWidth + x)] & 15;
      const std::uint32_t want =
          0xFF000000u | (0x10u + colour) << 16 | (0x40u + colour) << 8 | (0x80u + colour);
      ASSERT_EQ(got, want) << "pixel " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace figedit
