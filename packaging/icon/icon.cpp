#include "packaging/icon/icon.h"

#include <algorithm>
#include <cstdint>

#include "platform/graph.h"

namespace figedit {
namespace {

// The design is laid out on a 256 by 256 grid; Scale maps a grid position to the icon's pixels.
struct Grid {
  int size;
  int Scale(int v) const { return v * size / 256; }
};

}  // namespace

void DrawIcon(Graph& g, int size) {
  const Grid grid{size};
  // Strokes grow with the icon so that the figures stay visible when it is shown large.
  const int stroke = std::max(1, size / 48);

  g.SetViewPort(0, 0, size - 1, size - 1, true);
  g.SetBkColor(8);  // the editor's background
  g.ClearViewPort();

  // The colour square, in the first drawing colour.
  g.SetFillStyle(SolidFill, 2);
  g.Bar(grid.Scale(16), grid.Scale(16), grid.Scale(64), grid.Scale(64));

  const int half = std::max(1, grid.Scale(12));
  for (int t = 0; t < stroke; ++t) {
    // The pointer square first: the editor draws the figures over it.
    g.SetColor(15);
    g.Rectangle(grid.Scale(112) - half + t, grid.Scale(56) - half + t, grid.Scale(112) + half - t,
                grid.Scale(56) + half - t);
    g.SetColor(14);  // yellow rectangle
    g.Rectangle(grid.Scale(32) + t, grid.Scale(96) + t, grid.Scale(144) - t, grid.Scale(208) - t);
    g.SetColor(12);  // light red line
    g.Line(grid.Scale(24), grid.Scale(240) - t, grid.Scale(232), grid.Scale(136) - t);
    // Nested curves leave holes on the diagonals; a copy one pixel across fills them.
    for (int dx = 0; dx <= (stroke > 1 ? 1 : 0); ++dx) {
      g.SetColor(11);  // light cyan circle
      g.Circle(grid.Scale(168) + dx, grid.Scale(100), grid.Scale(64) - t);
      g.SetColor(10);  // light green arc, its lower half
      g.Ellipse(grid.Scale(176) + dx, grid.Scale(192), 180, 360, grid.Scale(56) - t,
                grid.Scale(36) - t);
    }
  }
  g.SetViewPort(0, 0, g.GetMaxX(), g.GetMaxY(), true);
}

}  // namespace figedit
