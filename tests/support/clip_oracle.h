// What one drawing call must leave on the screen, worked out without the surface's clipping:
// the figure's whole pixel set (from the rasteriser on a canvas that holds all of it, or
// from the font for text), cut to the clip rectangle by the oracle itself. The clipping
// tests and the surface fuzzer share it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graph.h"

namespace figedit::test {

// One call on the surface, with the port and pen it is drawn with.
struct Scene {
  enum class Kind : std::uint8_t { Line, Rectangle, Bar, Circle, Ellipse, Text };
  Kind kind = Kind::Line;
  ViewPortType port;          // must be a port SetViewPort accepts
  std::uint16_t colour = 15;  // pen, or fill colour for Bar
  std::uint16_t fill_pattern = SolidFill;
  // Line, Rectangle, Bar: the corners. Circle: centre (X1, Y1), radius X2. Ellipse: centre
  // (X1, Y1), radii X2 and Y2. Text: top-left corner (X1, Y1).
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::uint16_t start = 0, end = 0;  // Ellipse angles
  std::string text;

  std::string Describe() const;
};

// Sets the scene's port and pen on the surface and makes its call.
void DrawScene(Graph& g, const Scene& scene);

// The framebuffer that drawing the scene onto `before` must give. Figures whose pixel set is
// too large to list (lines reaching beyond `listable` and ellipses with radii summing past
// it) are listed on a canvas 1 000 pixels wider than the clip rectangle on every side
// instead, which still puts the canvas's edges far from the clip's.
Graph::Framebuffer ExpectedFrame(const Graph::Framebuffer& before, const Scene& scene,
                                 std::int64_t listable = std::int64_t{1} << 17);

}  // namespace figedit::test
