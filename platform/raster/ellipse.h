// The general ellipse path: any centre, radii and clip rectangle. The exact quadrant is cut
// to the window of offsets each mirrored quadrant shows, and an arc asks the arc filter for
// each point. The fast paths of small_ellipse.h light the same pixels for the sizes they take.
#pragma once

#include <cstdint>

#include "platform/raster/arc.h"
#include "platform/raster/exact_ellipse.h"
#include "platform/raster/integer.h"
#include "platform/raster/raster.h"

namespace figedit::raster {

// An ellipse or arc about an absolute centre, cut to the window; plot gets absolute points,
// all inside the window. Returns the quadrant's count of evaluations (0 without kCount).
template <bool kCount, class Plot>
std::uint64_t RasteriseEllipse(i64 cx, i64 cy, int start, int end, bool single_point, i64 xradius,
                               i64 yradius, const Window& w, Plot plot_at) {
  const EllipseQuadrant<kCount> quadrant(RadiusMagnitude(xradius), RadiusMagnitude(yradius));
  // Offsets from the centre have y upwards; the screen's y grows downwards.
  const auto plot = [&](i64 x, i64 y) {
    const i64 sx = cx + x, sy = cy - y;
    if (sx < w.X1 || sx > w.X2 || sy < w.Y1 || sy > w.Y2) return;
    plot_at(sx, sy);
  };
  const auto plot_point_at = [&](int degrees) {
    const Direction d = UnitVector(degrees);
    const auto [x, y] = quadrant.PointAt(d.X, d.Y);
    plot(x, y);
  };
  if (single_point) {
    plot_point_at(start);
    return quadrant.Work();
  }
  const bool whole = start == end;
  const ArcFilter arc(start, end, quadrant.A(), quadrant.B());
  const i64 a = static_cast<i64>(quadrant.A()), b = static_cast<i64>(quadrant.B());
  if (cx - a >= w.X1 && cx + a <= w.X2 && cy - b >= w.Y1 && cy + b <= w.Y2) {
    // All of it is visible: step one quadrant and mirror it.
    quadrant.ForEachIn(0, a, 0, b, [&](i64 x, i64 y) {
      for (const i64 mx : {x, -x}) {
        for (const i64 my : {y, -y}) {
          if (whole || arc.Accepts(mx, my)) plot(mx, my);
        }
      }
    });
  } else {
    for (const int mx : {1, -1}) {
      for (const int my : {1, -1}) {
        // The window of offsets that lands inside the clip rectangle in this quadrant.
        const i64 xlo = mx > 0 ? w.X1 - cx : cx - w.X2;
        const i64 xhi = mx > 0 ? w.X2 - cx : cx - w.X1;
        const i64 ylo = my > 0 ? cy - w.Y2 : w.Y1 - cy;
        const i64 yhi = my > 0 ? cy - w.Y1 : w.Y2 - cy;
        quadrant.ForEachIn(xlo, xhi, ylo, yhi, [&](i64 x, i64 y) {
          if (whole || arc.Accepts(mx * x, my * y)) plot(mx * x, my * y);
        });
      }
    }
  }
  // The ends are always shown, so a short arc never vanishes between raster points.
  if (!whole) {
    plot_point_at(start);
    plot_point_at(end);
  }
  return quadrant.Work();
}

}  // namespace figedit::raster
