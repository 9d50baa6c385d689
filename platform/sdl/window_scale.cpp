/*
 * Derives the picture's whole-number scale and offset from plain sizes, with one fitting rule
 * behind both public functions.
 */
#include "platform/sdl/window_scale.h"

#include <algorithm>

#include "platform/graph.h"

namespace figedit {

namespace {

// The largest whole scale whose picture fits width x height, at least 1.
int LargestScale(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

}  // namespace

PictureView ViewInWindow(int window_width, int window_height) {
  const int scale = LargestScale(window_width, window_height);
  // A window 600 wide keeps scale 1 and gives X = -20, cutting both sides equally.
  return {(window_width - kScreenWidth * scale) / 2, (window_height - kScreenHeight * scale) / 2,
          scale};
}

StartScale ChooseStartScale(int asked, int usable_width, int usable_height) {
  if (usable_width <= 0 || usable_height <= 0) return {std::max(asked, 1), false};
  // 1920 x 1080 leaves 1280 x 720, so height limits the scale to 1.
  if (asked <= 0) return {LargestScale(usable_width * 2 / 3, usable_height * 2 / 3), false};
  const int fits = LargestScale(usable_width, usable_height);
  // fits is at least 1, so asking for 1 is never marked clamped.
  if (asked <= fits) return {asked, false};
  return {fits, true};
}

}  // namespace figedit
