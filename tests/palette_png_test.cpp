// The VGA palette and the PNG writer. The file is read back here with an independent decoder for
// what the writer produces (chunks with their CRCs, a zlib stream of stored blocks) and must give
// the screen's colour numbers and the palette as shown.
#include "platform/png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/palette.h"

namespace figedit {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Bit by bit, unlike the writer's table.
std::uint32_t SlowCrc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) != 0 ? 0xEDB88320u : 0u);
  }
  return ~crc;
}

std::uint32_t SlowAdler32(const Bytes& data) {
  std::uint64_t a = 1, b = 0;
  for (const std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return static_cast<std::uint32_t>(b << 16 | a);
}

std::uint32_t Big32(const Bytes& d, std::size_t at) {
  return std::uint32_t{d[at]} << 24 | std::uint32_t{d[at + 1]} << 16 |
         std::uint32_t{d[at + 2]} << 8 | d[at + 3];
}

struct Png {
  std::vector<std::string> order;
  std::map<std::string, Bytes> chunks;  // IDATs joined
};

// Splits the file into chunks, checking the signature and every CRC.
Png ReadChunks(const Bytes& file) {
  Png png;
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(file.size() >= 8 && Bytes(file.begin(), file.begin() + 8) == signature);
  std::size_t at = 8;
  while (at + 12 <= file.size()) {
    const std::uint32_t length = Big32(file, at);
    EXPECT_LE(at + 12 + length, file.size());
    if (at + 12 + length > file.size()) break;
    const std::string type(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           file.begin() + static_cast<std::ptrdiff_t>(at + 8));
    EXPECT_EQ(Big32(file, at + 8 + length), SlowCrc32(file.data() + at + 4, 4 + length))
        << "CRC of " << type;
    png.order.push_back(type);
    Bytes& data = png.chunks[type];
    data.insert(data.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    at += 12 + length;
  }
  EXPECT_EQ(at, file.size()) << "nothing after the last chunk";
  return png;
}

// Undoes a zlib stream made of stored deflate blocks.
Bytes Unstore(const Bytes& z) {
  Bytes out;
  EXPECT_GE(z.size(), 6u);
  if (z.size() < 6) return out;
  EXPECT_EQ(z[0] & 0x0F, 8) << "deflate";
  EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0) << "header check bits";
  std::size_t at = 2;
  bool last = false;
  while (!last && at + 5 <= z.size()) {
    last = (z[at] & 1) != 0;
    EXPECT_EQ(z[at] & 0x06, 0) << "stored block";
    const unsigned length = z[at + 1] | z[at + 2] << 8;
    const unsigned inverse = z[at + 3] | z[at + 4] << 8;
    EXPECT_EQ(length ^ 0xFFFFu, inverse);
    at += 5;
    if (at + length > z.size()) break;
    out.insert(out.end(), z.begin() + static_cast<std::ptrdiff_t>(at),
               z.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  EXPECT_TRUE(last);
  EXPECT_EQ(at + 4, z.size());
  if (at + 4 == z.size()) {
    EXPECT_EQ(Big32(z, at), SlowAdler32(out)) << "Adler-32";
  }
  return out;
}

TEST(PaletteTest, VgaColours) {
  const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(ToArgb8888(VgaPalette()[static_cast<std::size_t>(i)]), 0xFF000000u | expected[i])
        << "colour " << i;
  }
}

TEST(PaletteTest, ArgbKeepsEachChannelInPlace) {
  EXPECT_EQ(ToArgb8888(Rgb{0x12, 0x34, 0x56}), 0xFF123456u);
  EXPECT_EQ(ToArgb8888(Rgb{0xFE, 0x01, 0x80}), 0xFFFE0180u);
}

TEST(PngTest, TheFileDecodesToTheScreenThroughTheShownPalette) {
  HeadlessDisplay display;
  Graph g(display);
  for (int c = 0; c < 16; ++c) {
    g.SetFillStyle(SolidFill, static_cast<std::uint16_t>(c));
    g.Bar(c * 40, 0, c * 40 + 39, 479);
  }
  g.SetColor(15);
  g.OutTextXY(5, 5, "figedit");
  g.Line(0, 479, 639, 0);
  g.SetBkColor(9);

  const std::string path =
      (std::filesystem::temp_directory_path() / "figedit_png_test.png").string();
  ASSERT_TRUE(WritePng(g, path));
  std::ifstream in(path, std::ios::binary);
  const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);

  const Png png = ReadChunks(file);
  ASSERT_EQ(png.order.front(), "IHDR");
  ASSERT_EQ(png.order.back(), "IEND");
  EXPECT_EQ(Big32(file, file.size() - 4), 0xAE426082u) << "the well-known CRC of IEND";

  const Bytes& header = png.chunks.at("IHDR");
  ASSERT_EQ(header.size(), 13u);
  EXPECT_EQ(Big32(header, 0), 640u);
  EXPECT_EQ(Big32(header, 4), 480u);
  EXPECT_EQ(header[8], 8) << "bit depth";
  EXPECT_EQ(header[9], 3) << "palette colour";
  EXPECT_EQ(header[10], 0);
  EXPECT_EQ(header[11], 0);
  EXPECT_EQ(header[12], 0) << "not interlaced";

  const Bytes& palette = png.chunks.at("PLTE");
  ASSERT_EQ(palette.size(), 48u);
  const Palette shown = g.ShownPalette();
  for (std::size_t i = 0; i < 16; ++i)
    EXPECT_EQ((Rgb{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]}), shown[i]) << i;
  EXPECT_EQ((Rgb{palette[0], palette[1], palette[2]}), (Rgb{0x55, 0x55, 0xFF}))
      << "entry 0 shows the background colour";

  const Bytes raw = Unstore(png.chunks.at("IDAT"));
  ASSERT_EQ(raw.size(), 480u * 641u);
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    EXPECT_EQ(raw[static_cast<std::size_t>(y) * 641], 0) << "filter of row " << y;
    for (int x = 0; x < 640; ++x)
      wrong += raw[static_cast<std::size_t>(y) * 641 + 1 + static_cast<std::size_t>(x)] !=
                       g.GetPixel(x, y)
                   ? 1
                   : 0;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(PngTest, AnUnwritablePathIsReported) {
  HeadlessDisplay display;
  Graph g(display);
  EXPECT_FALSE(WritePng(g, "/nonexistent-folder/for/figedit/screen.png"));
}

}  // namespace
}  // namespace figedit
