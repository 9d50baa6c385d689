// A rim around the editor's pointer square, in the window's frame only. The square is white:
// on a white background, or over a light figure, nothing shows where the pointer is. The
// pixels just outside the square that contrast poorly with it are shown black instead (white
// for a dark square). The framebuffer, and so screenshots, recordings and replays to a
// picture, keep the editor's own pixels.
#pragma once

#include <cstdint>

#include "platform/graph.h"
#include "platform/palette.h"
#include "platform/screen_rect.h"

namespace figedit {

// Where the editor's pointer square is and in which colour number it is drawn.
struct PointerSquare {
  ScreenRect Box;  // the square's outline, corners inclusive
  std::uint16_t Colour = 15;
  friend bool operator==(const PointerSquare&, const PointerSquare&) = default;
};

// The ring of pixels one outside the square, as a rectangle cut to the screen.
ScreenRect OutlineRect(const PointerSquare& square);

// Whether a colour contrasts with the square's by less than 3:1 (the least contrast an
// outline of a control needs), so the rim is drawn over it.
bool NeedsRim(Rgb under, Rgb square);

// Writes the rim over a converted frame: the ring's pixels inside rect whose colour in the
// framebuffer (through palette) needs it. at points at rect's top-left pixel (rect is
// on the screen) in 0xAARRGGBB words, pitch_bytes apart, as ConvertRectInto wrote it.
void DrawPointerRim(const Graph::Framebuffer& pixels, const Palette& palette,
                    const PointerSquare& square, ScreenRect rect, void* at, int pitch_bytes);

}  // namespace figedit
