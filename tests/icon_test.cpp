// The program's icon: drawn inside its square only, at every size, with every figure's colour.
#include "packaging/icon/icon.h"
#include "packaging/icon/ico.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"

namespace figedit {
namespace {

// Draws the icon on a headless screen and sorts the pixels into inside and outside its square,
// then checks the bytes of the icon file built from PNG strings. The screen is flooded with colour
// 5 first, so a changed pixel outside and an unpainted one inside both show. For the file, FakePng
// makes strings with a signature and a size but no picture, IcoFromPngs joins them, and Little
// reads the numbers back for comparison.
TEST(IconTest, DrawsInsideItsSquareOnlyAndLeavesTheScreenAsItWas) {
  const int sizes[] = {1, 2, 16, 22, 24, 32, 48, 64, 128, 256, 480};
  for (const int size : sizes) {
    SCOPED_TRACE(testing::Message() << "size " << size);
    HeadlessDisplay display;
    Graph g(display);
    g.SetFillStyle(SolidFill, 5);
    g.Bar(0, 0, g.GetMaxX(), g.GetMaxY());

    DrawIcon(g, size);

    int outside = 0;
    std::set<int> inside;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        // The square starts at the top left corner, so size 16 covers pixels 0 to 15 both ways. At
        // 480 it is as high as the screen.
        if (x < size && y < size) {
          inside.insert(g.GetPixel(x, y));
        } else {
          outside += g.GetPixel(x, y) != 5 ? 1 : 0;
        }
      }
    }
    EXPECT_EQ(outside, 0) << "pixels changed outside the icon";
    EXPECT_EQ(inside.count(5), 0u) << "the whole square is painted";
    if (size >= 16) {
      // Background, colour square, arc, circle, line, rectangle, pointer square.
      EXPECT_EQ(inside, (std::set<int>{0, 2, 10, 11, 12, 14, 15}));
    }
    EXPECT_EQ(g.ShownPalette()[0], VgaPalette()[8]) << "on the editor's dark grey";

    const ViewPortType port = g.GetViewSettings();
    EXPECT_EQ(port.X1, 0);
    EXPECT_EQ(port.Y1, 0);
    EXPECT_EQ(port.X2, kScreenWidth - 1);
    EXPECT_EQ(port.Y2, kScreenHeight - 1);
  }
}

// A PNG file's start as far as the icon reads it: signature, IHDR's length and type, width and
// height; then some bytes standing for the rest.
std::string FakePng(std::uint32_t width, std::uint32_t height, std::size_t rest) {
  // The explicit length of 16 keeps the zero bytes; without it the string would end at the first
  // one.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (const std::uint32_t v : {width, height}) {
    // The highest byte goes first, as PNG stores numbers: 256 becomes 00 00 01 00.
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xFF);
  }
  return png + std::string(rest, 'x');
}

std::uint32_t Little(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into the bits
    // above.
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

TEST(IcoTest, EachPictureIsAnEntryWithItsSizeAndPlace) {
  const std::vector<std::string> pngs = {FakePng(16, 16, 3), FakePng(256, 256, 5)};
  const std::string ico = IcoFromPngs(pngs);
  ASSERT_EQ(ico.size(), 6 + 2 * 16 + pngs[0].size() + pngs[1].size());
  EXPECT_EQ(Little(ico, 0, 2), 0u);
  EXPECT_EQ(Little(ico, 2, 2), 1u) << "an icon";
  EXPECT_EQ(Little(ico, 4, 2), 2u) << "two pictures";
  // The first picture follows the 6-byte header and two 16-byte entries, at 38. It is 24 + 3 bytes
  // long, so the second starts at 65.
  std::uint32_t offset = 6 + 2 * 16;
  for (std::size_t i = 0; i < pngs.size(); ++i) {
    const std::size_t entry = 6 + 16 * i;
    const std::uint32_t side = i == 0 ? 16 : 0;  // 256 is written as 0
    EXPECT_EQ(Little(ico, entry, 1), side) << i;
    EXPECT_EQ(Little(ico, entry + 1, 1), side) << i;
    EXPECT_EQ(Little(ico, entry + 6, 2), 32u) << "bits per pixel";
    EXPECT_EQ(Little(ico, entry + 8, 4), pngs[i].size()) << i;
    EXPECT_EQ(Little(ico, entry + 12, 4), offset) << i;
    EXPECT_EQ(ico.substr(offset, pngs[i].size()), pngs[i]) << i;
    offset += static_cast<std::uint32_t>(pngs[i].size());
  }
}

TEST(IcoTest, WhatAnIconCannotHoldGivesNoFile) {
  EXPECT_EQ(IcoFromPngs({FakePng(257, 16, 0)}), "");
  EXPECT_EQ(IcoFromPngs({FakePng(0, 16, 0)}), "");
  EXPECT_EQ(IcoFromPngs({"GIF89a, not a PNG file at all"}), "");
  // Of the 24 bytes, 20 hold the width but not the height.
  EXPECT_EQ(IcoFromPngs({FakePng(16, 16, 0).substr(0, 20)}), "") << "cut short";
}

}  // namespace
}  // namespace figedit
