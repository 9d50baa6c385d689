// The framebuffer's colour numbers through the palette into true-colour pixels, as a host
// shows them: the window's texture and the browser's canvas.
#pragma once

#include "platform/damage.h"
#include "platform/graph.h"
#include "platform/palette.h"

namespace figedit {

enum class PixelFormat {
  Argb8888,  // 32-bit words 0xAARRGGBB (SDL's ARGB8888 texture)
  Rgba32,    // bytes R, G, B, A in memory order (a canvas's ImageData)
};

// Converts the whole frame; out holds kScreenHeight rows, pitch_bytes apart.
void ConvertFrame(const Graph::Framebuffer& pixels, const Palette& palette, PixelFormat format,
                  void* out, int pitch_bytes);

// Converts only the pixels of rect (cut to the screen) into the same places of a whole
// frame at out, leaving the others alone.
void ConvertRect(const Graph::Framebuffer& pixels, const Palette& palette, PixelFormat format,
                 ScreenRect rect, void* out, int pitch_bytes);

// The same with the rectangle's top-left pixel (of rect cut to the screen) at at: what a
// texture locked at that rectangle hands out.
void ConvertRectInto(const Graph::Framebuffer& pixels, const Palette& palette, PixelFormat format,
                     ScreenRect rect, void* at, int pitch_bytes);

}  // namespace figedit
