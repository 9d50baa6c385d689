#include "platform/raster/arc.h"

#include <array>
#include <cstddef>

#include "platform/raster/exact_ellipse.h"

namespace figedit::raster {
namespace {

// With neither end strictly inside the quadrant, the arc holds all of its inner points or
// none of them, so one inner point decides for all. (The filter's other half-plane is then
// decisive near the ends' opposite directions, where the one through an end changes sign.)
Coverage QuadrantCoverage(const ArcFilter& arc, int start, int end, int q, int mx, int my) {
  const auto inside = [&](int degrees) { return degrees > 90 * q && degrees < 90 * q + 90; };
  if (inside(start) || inside(end)) return Coverage::Ask;
  return arc.Accepts(mx, my) ? Coverage::All : Coverage::None;
}

}  // namespace

ArcAngles ReadAngles(std::uint16_t start, std::uint16_t end) {
  const int signed_start = static_cast<std::int16_t>(start);
  const int signed_end = static_cast<std::int16_t>(end);
  return {(signed_start % 360 + 360) % 360, (signed_end % 360 + 360) % 360,
          signed_start == signed_end};
}

ArcParts PartsOf(const ArcFilter& arc, int start, int end) {
  ArcParts parts;
  for (int q = 0; q < 4; ++q) {
    const Coverage c = QuadrantCoverage(arc, start, end, q, kQuadrantSignX[q], kQuadrantSignY[q]);
    if (c == Coverage::All) parts.All |= 1u << q;
    if (c == Coverage::Ask) parts.Ask |= 1u << q;
  }
  parts.Right = arc.Accepts(1, 0);
  parts.Up = arc.Accepts(0, 1);
  parts.Left = arc.Accepts(-1, 0);
  parts.Down = arc.Accepts(0, -1);
  return parts;
}

// The parts of arcs whose ends both lie on the axes, which hold whole quadrants only and do
// not depend on the radii: worked out once by the same filter.
ArcParts AxisArcParts(int start, int end) {
  static const std::array<ArcParts, 16> table = [] {
    std::array<ArcParts, 16> t{};
    for (int from = 0; from < 4; ++from)
      for (int to = 0; to < 4; ++to)
        if (from != to)
          t[static_cast<std::size_t>(4 * from + to)] =
              PartsOf(ArcFilter(90 * from, 90 * to, 1, 1), 90 * from, 90 * to);
    return t;
  }();
  return table[static_cast<std::size_t>(4 * (start / 90) + end / 90)];
}

}  // namespace figedit::raster
