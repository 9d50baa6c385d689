// Animated GIF files through giflib: the 640 x 480 screen in the 16-colour palette it shows,
// each frame the rectangle that changed, left in place under the next one, and looping for
// ever. The file is built in memory; whoever writes it replaces the file whole.
#pragma once

#include <cstdint>
#include <string>

#include "platform/palette.h"
#include "platform/screen_rect.h"

struct GifFileType;

namespace figedit {

class GifEncoder {
 public:
  GifEncoder() = default;
  ~GifEncoder();
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;

  // The file's start: the screen, its global palette (the first frame's) and the loop.
  bool Begin(const Palette& palette);
  // A frame of the rectangle r of the screen (on it, not empty): its colour numbers, row by
  // row from r's top-left corner, `stride` a row (low four bits used), in palette, shown for
  // delay centiseconds. A palette other than the global one goes with the frame.
  bool AddFrame(const std::uint8_t* pixels, int stride, const ScreenRect& r, const Palette& palette,
                std::uint16_t delay);
  // Ends the file and hands over its bytes.
  bool Finish(std::string& bytes);

  // Why the last call failed, in giflib's words.
  const std::string& Error() const { return error_; }
  std::uint64_t Frames() const { return frames_; }

 private:
  bool Fail(int code);

  GifFileType* gif_ = nullptr;
  std::string bytes_;
  Palette global_{};
  std::string error_;
  std::uint64_t frames_ = 0;
};

}  // namespace figedit
