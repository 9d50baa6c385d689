/*
 * Computes the frame that a single drawing call should leave behind, to be held against what Graph
 * draws. DrawScene sends a scene through Graph's own calls, while ExpectedFrame paints the same
 * scene into a copy of the earlier frame. There, lines and ellipses come from the raster pixel
 * functions, and bars and text from plain loops. Each pixel goes through Painter, which does the
 * clipping, so shapes are given in unclipped screen coordinates.
 */
#include "tests/support/clip_oracle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/font8x8.h"
#include "platform/raster/raster.h"

namespace figedit::test {
namespace {

using i64 = std::int64_t;

constexpr i64 kCanvasMargin = 1000;

// With clipping off the limit is still the whole screen, because Painter relies on this window
// alone to keep its index inside the frame. A clipping port must therefore lie on the screen.
raster::Window ClipOf(const ViewPortType& port) {
  if (port.Clip) return {port.X1, port.Y1, port.X2, port.Y2};
  return {kWholeScreen.X1, kWholeScreen.Y1, kWholeScreen.X2, kWholeScreen.Y2};
}

raster::Window Grown(const raster::Window& w) {
  return {w.X1 - kCanvasMargin, w.Y1 - kCanvasMargin, w.X2 + kCanvasMargin, w.Y2 + kCanvasMargin};
}

struct Painter {
  Graph::Framebuffer& frame;
  raster::Window clip;
  std::uint8_t colour;

  void operator()(i64 x, i64 y) const {
    if (x < clip.X1 || x > clip.X2 || y < clip.Y1 || y > clip.Y2) return;
    frame[static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
  }
};

// When all four coordinates lie within listable of zero, the canvas is the line's own bounding box
// and cuts nothing off. Otherwise it is the clip window plus the margin: a clip of 0 to 639 gives
// -1000 to 1639. Painter still drops what falls in the margin.
void PaintLine(const Painter& paint, i64 listable, i64 x1, i64 y1, i64 x2, i64 y2) {
  const auto fits = [&](i64 v) { return v >= -listable && v <= listable; };
  const bool whole = fits(x1) && fits(y1) && fits(x2) && fits(y2);
  const raster::Window canvas =
      whole ? raster::Window{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}
            : Grown(paint.clip);
  raster::LinePixels(x1, y1, x2, y2, canvas, paint);
}

}  // namespace

std::string Scene::Describe() const {
  // Indexed by the value of Kind, so the order must match the enumerators.
  static const char* const kNames[] = {"Line", "Rectangle", "Bar", "Circle", "Ellipse", "Text"};
  std::ostringstream out;
  out << "port (" << port.X1 << "," << port.Y1 << ")-(" << port.X2 << "," << port.Y2 << ") clip "
      << (port.Clip ? "on" : "off") << ", colour " << colour << ": "
      << kNames[static_cast<int>(kind)] << "(" << X1 << ", " << Y1;
  switch (kind) {
    case Kind::Circle:
      out << ", " << X2;
      break;
    case Kind::Ellipse:
      out << ", " << start << ", " << end << ", " << X2 << ", " << Y2;
      break;
    case Kind::Text:
      out << ", \"" << text.substr(0, 40) << (text.size() > 40 ? "...\"" : "\"");
      break;
    default:
      out << ", " << X2 << ", " << Y2;
      if (kind == Kind::Bar) out << "; pattern " << fill_pattern;
  }
  out << ")";
  return out.str();
}

void DrawScene(Graph& g, const Scene& s) {
  g.SetViewPort(s.port.X1, s.port.Y1, s.port.X2, s.port.Y2, s.port.Clip);
  g.SetColor(s.colour);
  g.SetFillStyle(s.fill_pattern, s.colour);
  switch (s.kind) {
    case Scene::Kind::Line:
      g.Line(s.X1, s.Y1, s.X2, s.Y2);
      break;
    case Scene::Kind::Rectangle:
      g.Rectangle(s.X1, s.Y1, s.X2, s.Y2);
      break;
    case Scene::Kind::Bar:
      g.Bar(s.X1, s.Y1, s.X2, s.Y2);
      break;
    case Scene::Kind::Circle:
      g.Circle(s.X1, s.Y1, s.X2);
      break;
    case Scene::Kind::Ellipse:
      g.Ellipse(s.X1, s.Y1, s.start, s.end, s.X2, s.Y2);
      break;
    case Scene::Kind::Text:
      g.OutTextXY(s.X1, s.Y1, s.text);
      break;
  }
}

Graph::Framebuffer ExpectedFrame(const Graph::Framebuffer& before, const Scene& s, i64 listable) {
  Graph::Framebuffer frame = before;
  const raster::Window clip = ClipOf(s.port);
  const std::uint8_t pen = static_cast<std::uint8_t>(s.colour & 0x0F);
  const Painter paint{frame, clip, pen};
  const i64 ox = s.port.X1, oy = s.port.Y1;
  // The sums are 64-bit, so a port at 100 and an X1 of 32767 give 32867 instead of wrapping.
  const i64 x1 = ox + s.X1, y1 = oy + s.Y1, x2 = ox + s.X2, y2 = oy + s.Y2;
  switch (s.kind) {
    case Scene::Kind::Line:
      PaintLine(paint, listable, x1, y1, x2, y2);
      break;
    case Scene::Kind::Rectangle:
      PaintLine(paint, listable, x1, y1, x2, y1);
      PaintLine(paint, listable, x2, y1, x2, y2);
      PaintLine(paint, listable, x2, y2, x1, y2);
      PaintLine(paint, listable, x1, y2, x1, y1);
      break;
    case Scene::Kind::Bar: {
      // Pattern 0 paints colour 0; any other pattern is expected as solid pen colour.
      const Painter fill{frame, clip, s.fill_pattern == 0 ? std::uint8_t{0} : pen};
      // The corners may come in either order. Clamping the bounds to the clip keeps a huge bar
      // cheap: x from 700 to -50 under a clip of 0 to 639 visits 0 to 639.
      for (i64 y = std::max(std::min(y1, y2), clip.Y1); y <= std::min(std::max(y1, y2), clip.Y2);
           ++y)
        for (i64 x = std::max(std::min(x1, x2), clip.X1); x <= std::min(std::max(x1, x2), clip.X2);
             ++x)
          fill(x, y);
      break;
    }
    case Scene::Kind::Circle:
    case Scene::Kind::Ellipse: {
      const bool circle = s.kind == Scene::Kind::Circle;
      const i64 a = std::llabs(i64{s.X2}), b = circle ? a : std::llabs(i64{s.Y2});
      const std::uint16_t start = circle ? 0 : s.start, end = circle ? 0 : s.end;
      // Circles draw whole, like an ellipse from 0 to 360.
      const std::uint16_t to = circle ? 360 : end;
      // Only the radii decide here, not the centre: with listable 1000, radii 600 and 300 get the
      // full bounding box, 600 and 600 the grown clip.
      const raster::Window canvas =
          a + b <= listable ? raster::Window{x1 - a, y1 - b, x1 + a, y1 + b} : Grown(clip);
      raster::EllipsePixels(x1, y1, start, to, s.X2, circle ? s.X2 : s.Y2, canvas, paint);
      break;
    }
    case Scene::Kind::Text:
      for (std::size_t i = 0; i < s.text.size(); ++i) {
        // Without the cast, bytes from 128 up could turn negative where char is signed.
        const auto& glyph = Glyph8x8(static_cast<unsigned char>(s.text[i]));
        for (int row = 0; row < 8; ++row)
          for (int column = 0; column < 8; ++column)
            if ((glyph[static_cast<std::size_t>(row)] & (0x80 >> column)) != 0)
              paint(x1 + 8 * static_cast<i64>(i) + column, y1 + row);
      }
      break;
  }
  return frame;
}

}  // namespace figedit::test
