// PNG files through libpng: an 8-bit palette image of the shown palette, compressed. The file
// is encoded in memory and then written in one go to a temporary file that is renamed when
// complete, so that a program that watches the folder only ever sees a whole picture.
#include "platform/png.h"

#include <png.h>

#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/safe_file.h"

namespace figedit {
namespace {

struct PaletteImage {
  int width;
  int height;
  const std::uint8_t* pixels;  // width * height colour numbers, row by row
  const png_color* palette;    // 16 entries
};

using Bytes = std::string;

// libpng's output, appended to the Bytes its io pointer names. Running out of memory becomes
// libpng's own error, so no exception crosses the library.
void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    out->append(reinterpret_cast<const char*>(data), size);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  if (!appended) png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

// libpng reports errors by longjmp back into this frame, so it holds nothing with a destructor.
bool Encode(const PaletteImage& image, Bytes& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, &Append, &FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, image.palette, 16);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.pixels + static_cast<std::ptrdiff_t>(y) * image.width);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool EncodePng(const Graph& surface, int x, int y, int w, int h, std::string& png) {
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > kScreenWidth - w || y > kScreenHeight - h) {
    return false;
  }
  std::array<png_color, 16> palette{};
  const Palette shown = surface.ShownPalette();
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = {shown[i].R, shown[i].G, shown[i].B};

  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const Graph::Framebuffer& screen = surface.Pixels();
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) {
      // Colour numbers are below 16 already; the mask keeps the file valid whatever is stored.
      pixels.push_back(
          screen[static_cast<std::size_t>(row) * kScreenWidth + static_cast<std::size_t>(column)] &
          0x0F);
    }
  }
  png.clear();
  return Encode({w, h, pixels.data(), palette.data()}, png);
}

bool WritePng(const Graph& surface, const std::string& path, std::string& error) {
  std::string png;
  if (!EncodePng(surface, 0, 0, kScreenWidth, kScreenHeight, png)) {
    error = "out of memory";
    return false;
  }
  return WriteFileReplacing(path, png, error);
}

bool WritePng(const Graph& surface, const std::string& path) {
  std::string error;
  return WritePng(surface, path, error);
}

bool WritePng(const Graph& surface, const std::string& path, int x, int y, int w, int h) {
  std::string png;
  std::string error;
  return EncodePng(surface, x, y, w, h, png) && WriteFileReplacing(path, png, error);
}

}  // namespace figedit
