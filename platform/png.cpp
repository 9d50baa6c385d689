// PNG files through libpng: an 8-bit palette image of the shown palette, compressed. The file
// is encoded in memory and then written in one go to a temporary file that is renamed when
// complete, so that a program that watches the folder only ever sees a whole picture.
#include "platform/png.h"

#include <png.h>

#include <algorithm>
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
  const std::uint8_t* pixels;  // width * height colour numbers, row by row (or RGB triples)
  const png_color* palette;    // 16 entries; nullptr for an RGB image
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
               static_cast<png_uint_32>(image.height), 8,
               image.palette != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (image.palette != nullptr) png_set_PLTE(png, info, image.palette, 16);
  const std::ptrdiff_t row_bytes = image.palette != nullptr ? image.width : image.width * 3;
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.pixels + static_cast<std::ptrdiff_t>(y) * row_bytes);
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

void ThumbnailSize(int size, int& width, int& height) {
  width = std::min(size, kScreenWidth);
  height = std::max(1, (width * kScreenHeight + kScreenWidth / 2) / kScreenWidth);
}

bool EncodeThumbnailPng(const Graph& surface, int size, std::string& png) {
  if (size < 1) return false;
  int width = 0;
  int height = 0;
  ThumbnailSize(size, width, height);
  const Palette shown = surface.ShownPalette();
  const Graph::Framebuffer& screen = surface.Pixels();
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  // Each pixel the mean of the screen's pixels under it, so thin lines stay as faint lines.
  for (int y = 0; y < height; ++y) {
    const int top = y * kScreenHeight / height;
    const int bottom = std::max(top + 1, (y + 1) * kScreenHeight / height);
    for (int x = 0; x < width; ++x) {
      const int left = x * kScreenWidth / width;
      const int right = std::max(left + 1, (x + 1) * kScreenWidth / width);
      std::uint32_t sum[3] = {0, 0, 0};
      for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
          const Rgb& colour = shown[screen[static_cast<std::size_t>(row) * kScreenWidth +
                                           static_cast<std::size_t>(column)] &
                                    0x0F];
          sum[0] += colour.R;
          sum[1] += colour.G;
          sum[2] += colour.B;
        }
      }
      const auto count = static_cast<std::uint32_t>((bottom - top) * (right - left));
      for (const std::uint32_t channel : sum) {
        pixels.push_back(static_cast<std::uint8_t>((channel + count / 2) / count));
      }
    }
  }
  png.clear();
  return Encode({width, height, pixels.data(), nullptr}, png);
}

bool WriteThumbnailPng(const Graph& surface, int size, const std::string& path,
                       std::string& error) {
  std::string png;
  if (!EncodeThumbnailPng(surface, size, png)) {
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
