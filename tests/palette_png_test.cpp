// The VGA palette and the PNG writer. Files are read back through libpng and must give the
// screen's colour numbers and the palette as shown.
#include "platform/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/palette.h"

namespace figedit {
namespace {

// The numbers describe the file as stored, while pixels holds the rows after unpacking. A
// thumbnail is decoded as RGB, so there each pixel takes three bytes and palette stays empty.
struct DecodedPng {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;
  int color_type = 0;
  int interlace = 0;
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> pixels;  // one byte a pixel, row by row
};

// libpng reports errors by longjmp back into this frame, so it holds nothing with a destructor.
bool Decode(std::FILE* file, DecodedPng& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 when first reached; a libpng error in any call below comes back here with
  // another value and takes the same clean-up path. A null info skips setjmp but still has to free
  // png.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  // Read before the unpacking is set up, so bit_depth is the file's own and not the 8 that
  // unpacking gives.
  png_get_IHDR(png, info, &out.width, &out.height, &out.bit_depth, &out.color_type, &out.interlace,
               nullptr, nullptr);
  png_colorp colours = nullptr;
  int count = 0;
  // The colours belong to libpng and go with the read struct, hence the copy. An image without a
  // palette returns 0 here.
  if (png_get_PLTE(png, info, &colours, &count) != 0) {
    for (int i = 0; i < count; ++i)
      out.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  }
  // Unpacking spreads 1, 2 or 4 bit pixels over a byte each. It must be asked for before
  // png_read_update_info, which makes the row size below take it into account: 640 bytes for a
  // full screen row, 384 for an RGB thumbnail 128 wide.
  if (out.bit_depth < 8) png_set_packing(png);
  png_read_update_info(png, info);
  const png_size_t row_bytes = png_get_rowbytes(png, info);
  out.pixels.resize(row_bytes * out.height);
  for (png_uint_32 y = 0; y < out.height; ++y)
    png_read_row(png, out.pixels.data() + y * row_bytes, nullptr);
  // Reading on to the end chunk makes a file cut short after its last row fail as well.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Reads the file through libpng and removes it.
DecodedPng ReadAndRemove(const std::string& path) {
  DecodedPng png;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // ASSERT needs a function returning void, so a failure is only noted here. The caller then gets
  // an empty result, and its own ASSERT on the size stops it before any pixel is indexed.
  EXPECT_NE(file, nullptr) << path;
  if (file != nullptr) {
    EXPECT_TRUE(Decode(file, png)) << "libpng could not read " << path;
    std::fclose(file);
  }
  // Removed after closing, as Windows does not delete a file opened this way, and so that the next
  // case using the same path cannot read an old picture.
  std::filesystem::remove(path);
  return png;
}

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("figedit_png_test_" + name + ".png")).string();
}

// Bars of all 16 colours, text and a diagonal: every colour number in use, on a light blue
// background.
void DrawScene(Graph& g) {
  // Sixteen bars of 40 pixels make up the full 640: colour c covers x from c * 40 to c * 40 + 39.
  for (int c = 0; c < 16; ++c) {
    g.SetFillStyle(SolidFill, static_cast<std::uint16_t>(c));
    g.Bar(c * 40, 0, c * 40 + 39, 479);
  }
  g.SetColor(15);
  g.OutTextXY(5, 5, "figedit");
  g.Line(0, 479, 639, 0);
  // Changes how colour number 0 is shown, not the numbers on the screen, so palette entry 0
  // becomes light blue while the pixels of bar 0 stay 0.
  g.SetBkColor(9);
}

TEST(PaletteTest, VgaColours) {
  // Written as red, green, blue. Colour 6 breaks the pattern of its row: it is the VGA brown
  // AA5500, not AAAA00.
  const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(ToArgb8888(VgaPalette()[static_cast<std::size_t>(i)]), 0xFF000000u | expected[i])
        << "colour " << i;
  }
}

TEST(PaletteTest, ArgbKeepsEachChannelInPlace) {
  // Three different bytes, so that two swapped channels cannot go unnoticed; the top byte is full
  // opacity.
  EXPECT_EQ(ToArgb8888(Rgb{0x12, 0x34, 0x56}), 0xFF123456u);
  EXPECT_EQ(ToArgb8888(Rgb{0xFE, 0x01, 0x80}), 0xFFFE0180u);
}

TEST(PngTest, TheFileDecodesToTheScreenThroughTheShownPalette) {
  HeadlessDisplay display;
  Graph g(display);
  DrawScene(g);

  const std::string path = TempPath("screen");
  ASSERT_TRUE(WritePng(g, path));
  // Taken now, because ReadAndRemove deletes the file.
  const std::uintmax_t size = std::filesystem::file_size(path);
  const DecodedPng png = ReadAndRemove(path);

  EXPECT_EQ(png.width, 640u);
  EXPECT_EQ(png.height, 480u);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.interlace, PNG_INTERLACE_NONE);

  const Palette shown = g.ShownPalette();
  ASSERT_EQ(png.palette.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(png.palette[i], shown[i]) << "entry " << i;
  EXPECT_EQ(png.palette[0], (Rgb{0x55, 0x55, 0xFF})) << "entry 0 shows the background colour";

  ASSERT_EQ(png.pixels.size(), 640u * 480u);
  // Differences are counted, so a broken picture gives one failure and not up to 307,200 of them.
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      wrong += png.pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)] !=
                       g.GetPixel(x, y)
                   ? 1
                   : 0;
    }
  }
  EXPECT_EQ(wrong, 0);

  // Stored (uncompressed) blocks would take over 300 KB.
  EXPECT_LT(size, 8000u) << "the pixels are compressed";
}

TEST(PngTest, AnAreaGivesJustItsPixels) {
  HeadlessDisplay display;
  Graph g(display);
  DrawScene(g);

  struct Area {
    int x, y, w, h;
  };
  // The second and third areas end exactly on the screen's last column and row, 624 + 16 = 640 and
  // 464 + 16 = 480. The fourth runs from x 37 to 84 and so crosses three bars.
  const Area areas[] = {
      {0, 0, 16, 16}, {624, 464, 16, 16}, {639, 479, 1, 1}, {37, 3, 48, 20}, {0, 0, 640, 1}};
  for (const Area& a : areas) {
    SCOPED_TRACE(testing::Message()
                 << "area at " << a.x << "," << a.y << ", " << a.w << " by " << a.h);
    const std::string path = TempPath("area");
    ASSERT_TRUE(WritePng(g, path, a.x, a.y, a.w, a.h));
    const DecodedPng png = ReadAndRemove(path);
    ASSERT_EQ(png.width, static_cast<png_uint_32>(a.w));
    ASSERT_EQ(png.height, static_cast<png_uint_32>(a.h));
    ASSERT_EQ(png.pixels.size(), static_cast<std::size_t>(a.w) * static_cast<std::size_t>(a.h));
    int wrong = 0;
    for (int y = 0; y < a.h; ++y) {
      for (int x = 0; x < a.w; ++x) {
        wrong += png.pixels[static_cast<std::size_t>(y * a.w + x)] != g.GetPixel(a.x + x, a.y + y)
                     ? 1
                     : 0;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// A thumbnail's pixel: the mean of the screen's pixels under it, through the shown palette.
Rgb MeanUnder(const Graph& g, int left, int top, int right, int bottom) {
  // right and bottom are exclusive. Even the whole screen at full brightness sums to 640 * 480 *
  // 255 = 78,336,000 a channel, which fits an unsigned int.
  const Palette shown = g.ShownPalette();
  unsigned sum[3] = {0, 0, 0};
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const Rgb c = shown[g.GetPixel(x, y) & 0x0F];
      sum[0] += c.R;
      sum[1] += c.G;
      sum[2] += c.B;
    }
  }
  const unsigned n = static_cast<unsigned>((right - left) * (bottom - top));
  // Adding n / 2 rounds to the nearest: for 25 pixels a sum of 62 gives 74 / 25 = 2, and 63 gives
  // 75 / 25 = 3.
  return {static_cast<std::uint8_t>((sum[0] + n / 2) / n),
          static_cast<std::uint8_t>((sum[1] + n / 2) / n),
          static_cast<std::uint8_t>((sum[2] + n / 2) / n)};
}

TEST(PngTest, AThumbnailFitsItsBoxAndAveragesThePixelsUnderEach) {
  HeadlessDisplay display;
  Graph g(display);
  DrawScene(g);
  struct Case {
    int size, width, height;
  };
  // Never made larger than the screen; the height keeps the screen's 4:3.
  const Case cases[] = {{128, 128, 96}, {256, 256, 192}, {64, 64, 48},    {1, 1, 1},
                        {3, 3, 2},      {640, 640, 480}, {1024, 640, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size);
    int width = 0;
    int height = 0;
    ThumbnailSize(c.size, width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    const std::string path = TempPath("thumbnail");
    std::string error;
    ASSERT_TRUE(WriteThumbnailPng(g, c.size, path, error)) << error;
    const DecodedPng png = ReadAndRemove(path);
    ASSERT_EQ(png.width, static_cast<png_uint_32>(c.width));
    ASSERT_EQ(png.height, static_cast<png_uint_32>(c.height));
    // RGB, because a mean of several palette colours need not be in the palette.
    ASSERT_EQ(png.color_type, PNG_COLOR_TYPE_RGB);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // One block's end is the next one's start, so each screen pixel is counted once even when
        // the division is uneven: width 3 gives edges 0, 213, 426 and 640.
        const Rgb want = MeanUnder(g, x * 640 / c.width, y * 480 / c.height,
                                   (x + 1) * 640 / c.width, (y + 1) * 480 / c.height);
        const std::uint8_t* got = png.pixels.data() + (y * c.width + x) * 3;
        wrong += (got[0] != want.R || got[1] != want.G || got[2] != want.B) ? 1 : 0;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  // At 128 each pixel is a 5 x 5 block: the bars of 40 pixels stay 8 pixels of their colour.
  const std::string path = TempPath("bars");
  std::string error;
  ASSERT_TRUE(WriteThumbnailPng(g, 128, path, error));
  const DecodedPng png = ReadAndRemove(path);
  const Rgb bar = g.ShownPalette()[4];
  // Column 4 * 8 + 3 = 35 covers x 175 to 179, inside bar 4 (160 to 199), and row 50 covers y 250
  // to 254, clear of the text and the diagonal, so the mean is the bar's plain colour.
  const std::uint8_t* pixel = png.pixels.data() + (50 * 128 + 4 * 8 + 3) * 3;
  EXPECT_EQ(pixel[0], bar.R);
  EXPECT_EQ(pixel[1], bar.G);
  EXPECT_EQ(pixel[2], bar.B);
}

TEST(PngTest, AnAreaOffTheScreenIsRefusedAndWritesNothing) {
  HeadlessDisplay display;
  Graph g(display);
  struct Area {
    int x, y, w, h;
  };
  // 625 + 16 and 465 + 16 pass the edge by one pixel. With INT_MAX, x + w would overflow an int,
  // so the range check has to refuse these without relying on that sum.
  const Area areas[] = {{-1, 0, 16, 16},    {0, -1, 16, 16},    {625, 0, 16, 16},  {0, 465, 16, 16},
                        {0, 0, 0, 16},      {0, 0, 16, 0},      {0, 0, -16, 16},   {0, 0, 641, 1},
                        {INT_MAX, 0, 1, 1}, {1, 1, INT_MAX, 1}, {0, 0, 1, INT_MIN}};
  const std::string path = TempPath("refused");
  for (const Area& a : areas) {
    EXPECT_FALSE(WritePng(g, path, a.x, a.y, a.w, a.h))
        << "area at " << a.x << "," << a.y << ", " << a.w << " by " << a.h;
    EXPECT_FALSE(std::filesystem::exists(path));
    // Clears up after a case that failed, so that its file does not make the later ones fail too.
    std::filesystem::remove(path);
  }
}

TEST(PngTest, FailuresToWriteAreReported) {
  HeadlessDisplay display;
  Graph g(display);
  EXPECT_FALSE(WritePng(g, "/nonexistent-folder/for/figedit/screen.png"));
  // Linux's /dev/full opens normally and fails on writing, and with buffered output perhaps not
  // before the flush or close, so this covers errors that come after a good open.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(WritePng(g, "/dev/full")) << "a full disk";
  }
}

}  // namespace
}  // namespace figedit
