/*
 * Encodes a run of 16-colour pictures as one endlessly looping GIF in memory, with giflib writing
 * the format. Begin opens the encoder and writes the header, AddFrame appends one rectangle of the
 * screen with its delay, and Finish closes the stream and hands over the bytes. AddFrame and
 * Finish fail while no encoder is open, and a step that returns false leaves its reason in error_.
 */
#include "platform/gif.h"

#include <gif_lib.h>

#include <array>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace figedit {
namespace {

// giflib's output, appended to the bytes its user pointer names. Running out of memory is a
// short write, which giflib reports as a failed write: no exception crosses the library.
int Append(GifFileType* gif, const GifByteType* data, int size) {
  auto* out = static_cast<std::string*>(gif->UserData);
  try {
    out->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return size;
}

// A 16-entry colour map of the palette; null when memory ran out.
ColorMapObject* MapOf(const Palette& palette) {
  std::array<GifColorType, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = {palette[i].R, palette[i].G, palette[i].B};
  }
  return GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
}

// giflib copies the maps it is given, so the encoder's own are freed when their pointers go out of
// scope.
struct MapFree {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

}  // namespace

GifEncoder::~GifEncoder() {
  // Still open only when Finish was not reached; Finish clears gif_, so nothing is closed twice.
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

bool GifEncoder::Fail(int code) {
  const char* text = GifErrorString(code);
  error_ = text != nullptr ? text : "GIF error " + std::to_string(code);
  // Output goes to a string, so a failed write means that Append ran out of memory.
  if (code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_NOT_ENOUGH_MEM) error_ = "out of memory";
  return false;
}

bool GifEncoder::Begin(const Palette& palette) {
  int code = 0;
  // giflib keeps the address of bytes_, so this object must stay in place until the close.
  gif_ = EGifOpen(&bytes_, &Append, &code);
  if (gif_ == nullptr) return Fail(code);
  global_ = palette;
  const std::unique_ptr<ColorMapObject, MapFree> map(MapOf(palette));
  if (!map) return Fail(E_GIF_ERR_NOT_ENOUGH_MEM);
  // Graphic control blocks and the loop need GIF89a.
  EGifSetGifVersion(gif_, true);
  if (EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, 4, 0, map.get()) == GIF_ERROR) {
    return Fail(gif_->Error);
  }
  // The Netscape application block: loop for ever (a count of 0).
  static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kApplication, kApplication) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    return Fail(gif_->Error);
  }
  return true;
}

bool GifEncoder::AddFrame(const std::uint8_t* pixels, int stride, const ScreenRect& r,
                          const Palette& palette, std::uint16_t delay) {
  if (gif_ == nullptr) return Fail(E_GIF_ERR_NOT_WRITEABLE);
  // Tested before anything is written, so a refused rectangle leaves the stream fit for further
  // frames.
  if (r.Empty() || !kWholeScreen.Holds(r)) {
    error_ = "the frame does not lie on the screen";
    return false;
  }
  GraphicsControlBlock control{};
  // The picture stays up under the next frame, which therefore needs to hold only what changed.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  // In hundredths of a second: 50 shows the frame for half a second.
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const auto size = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(size), extension) ==
      GIF_ERROR) {
    return Fail(gif_->Error);
  }
  std::unique_ptr<ColorMapObject, MapFree> local;
  // With the palette given to Begin, local stays null and the frame uses the global map.
  if (palette != global_) {
    local.reset(MapOf(palette));
    if (!local) return Fail(E_GIF_ERR_NOT_ENOUGH_MEM);
  }
  // Both corners are inside: X1 = 10 and X2 = 19 make 10 pixels.
  const int width = r.X2 - r.X1 + 1;
  if (EGifPutImageDesc(gif_, r.X1, r.Y1, width, r.Y2 - r.Y1 + 1, false, local.get()) == GIF_ERROR) {
    return Fail(gif_->Error);
  }
  std::vector<GifPixelType> row;
  try {
    row.resize(static_cast<std::size_t>(width));
  } catch (const std::bad_alloc&) {
    return Fail(E_GIF_ERR_NOT_ENOUGH_MEM);
  }
  for (int y = r.Y1; y <= r.Y2; ++y) {
    // pixels starts at the rectangle's own corner, not the screen's: with Y1 = 100, screen row 102
    // is at 2 * stride.
    const std::uint8_t* from = pixels + static_cast<std::ptrdiff_t>(y - r.Y1) * stride;
    // Colour numbers are below 16 already; the mask keeps the file valid whatever is stored.
    for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = from[x] & 0x0F;
    if (EGifPutLine(gif_, row.data(), width) == GIF_ERROR) return Fail(gif_->Error);
  }
  ++frames_;
  return true;
}

bool GifEncoder::Finish(std::string& bytes) {
  if (gif_ == nullptr) return Fail(E_GIF_ERR_NOT_WRITEABLE);
  int code = 0;
  // Closing writes the GIF's final byte through Append, so bytes_ is complete only afterwards.
  const int closed = EGifCloseFile(gif_, &code);
  gif_ = nullptr;
  if (closed == GIF_ERROR) return Fail(code);
  bytes = std::move(bytes_);
  bytes_.clear();
  return true;
}

}  // namespace figedit
