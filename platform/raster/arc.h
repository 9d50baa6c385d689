// Arcs: the directions of whole degrees, which points of an ellipse an arc holds (the arc
// filter), and the plan that decides that once per drawing for whole quadrants and the
// half-axes, so the fast paths ask the filter only where an end lies.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/raster/directions.h"
#include "platform/raster/exact_ellipse.h"
#include "platform/raster/integer.h"

namespace figedit::raster {

// Which points of an ellipse belong to the arc from start to end (counter-clockwise,
// degrees 0..359, start != end), judged by the point's parametric angle t, where the
// point is (a cos t, b sin t).
class ArcFilter {
 public:
  ArcFilter(int start, int end, u64 a, u64 b)
      : from_(UnitVector(start)),
        to_(UnitVector(end)),
        wide_((end - start + 360) % 360 > 180),
        a_(static_cast<double>(a)),
        b_(static_cast<double>(b)) {}

  bool Accepts(i64 x, i64 y) const {
    const double dx = static_cast<double>(x), dy = static_cast<double>(y);
    if (a_ > 0 && b_ > 0) return InSector(b_ * dx, a_ * dy);
    if (a_ == 0 && b_ == 0) return true;
    // A flattened ellipse passes each point at two angles; either may lie on the arc.
    if (a_ == 0) {
      const double c = std::sqrt(std::max(0.0, b_ * b_ - dy * dy));
      return InSector(c, dy) || InSector(-c, dy);
    }
    const double s = std::sqrt(std::max(0.0, a_ * a_ - dx * dx));
    return InSector(dx, s) || InSector(dx, -s);
  }

 private:
  bool InSector(double x, double y) const {
    const bool after_start = from_.X * y - from_.Y * x >= 0;
    const bool before_end = x * to_.Y - y * to_.X >= 0;
    return wide_ ? (after_start || before_end) : (after_start && before_end);
  }

  Direction from_;
  Direction to_;
  bool wide_;  // the arc spans more than half a turn
  double a_;
  double b_;
};

// The angles of Graph::Ellipse: each read as a signed 16-bit number taken modulo 360. Equal
// arguments draw one point; angles a whole number of turns apart draw the whole ellipse.
struct ArcAngles {
  int From;
  int To;
  bool SinglePoint;
};

ArcAngles ReadAngles(std::uint16_t start, std::uint16_t end);

// Whether all of a quadrant's inner points (off the axes) are on the arc, none are, or each
// must be asked. Quadrant q holds the angles between 90 q and 90 (q + 1) degrees.
enum class Coverage : std::uint8_t { None, All, Ask };

// Quadrants 0 to 3 counter-clockwise from 3 o'clock: upper right, upper left, lower left,
// lower right.
inline constexpr int kQuadrantSignX[4] = {1, -1, -1, 1};
inline constexpr int kQuadrantSignY[4] = {1, 1, -1, -1};

// Which parts of an ellipse an arc holds, decided once: a bit per quadrant whose inner
// points are all on it, a bit per quadrant whose points must each be asked, and each
// half-axis. On a half-axis the filter's answer depends only on which one holds the point
// (its tests are signs of products with the point's one non-zero coordinate).
struct ArcParts {
  unsigned All = 0;
  unsigned Ask = 0;
  bool Right = false, Up = false, Left = false, Down = false;
};

// The parts of the arc the filter describes, for start and end in degrees 0 to 359.
ArcParts PartsOf(const ArcFilter& arc, int start, int end);

// The parts of arcs whose ends both lie on the axes, which hold whole quadrants only and do
// not depend on the radii: worked out once by the same filter.
ArcParts AxisArcParts(int start, int end);

// The raster point of an arc's end (offsets, y upwards). On an axis it is the tip itself.
inline std::pair<i64, i64> ArcEnd(int degrees, u64 ua, u64 ub) {
  const i64 a = static_cast<i64>(ua), b = static_cast<i64>(ub);
  switch (degrees) {
    case 0:
      return {a, 0};
    case 90:
      return {0, b};
    case 180:
      return {-a, 0};
    case 270:
      return {0, -b};
    default: {
      const Direction d = UnitVector(degrees);
      return EllipseQuadrant<false>(ua, ub).PointAt(d.X, d.Y);
    }
  }
}

// The parts of the arc from start to end (degrees 0 to 359, not equal), with the filter
// when some quadrant must be asked point by point.
struct ArcPlan {
  std::optional<ArcFilter> Filter;
  ArcParts Parts;
};

inline ArcPlan PlanArc(int start, int end, u64 ua, u64 ub) {
  // Arcs whose ends both lie on the axes (the editor's) need no filter at all.
  if (start % 90 == 0 && end % 90 == 0) return {std::nullopt, AxisArcParts(start, end)};
  ArcPlan plan{std::optional<ArcFilter>(std::in_place, start, end, ua, ub), {}};
  plan.Parts = PartsOf(*plan.Filter, start, end);
  return plan;
}

}  // namespace figedit::raster
