// Hit tests: tables of points on, just inside and exactly at the 6-pixel tolerance.
#include "geometry/hit_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace figedit {
namespace {

// Pins down the answers of InBox, NearLine, NearRect, NearCircle and NearEllipse in two ways:
// tables of chosen points, and sweeps over whole-number pointer positions checked against an
// answer computed here. InBox is checked against plain inequalities and then serves as the
// reference for axis-parallel lines. For circles and collapsed ellipses the reference is integer
// arithmetic on squared distances, which has no root and no rounding. Two hypot-based variants run
// beside it only to count disagreements, which are recorded and fail nothing. The tests share no
// state, so their order does not matter.
struct PointCase {
  const char* name;
  double px;
  double py;
  bool hit;
};

TEST(InBoxTest, ColourSquareIsHitExactlyStrictlyInsideFourToThirtySix) {
  for (int py = -2; py <= 42; ++py)
    for (int px = -2; px <= 42; ++px) {
      // The box spans 10 to 30 and widens by 6 to 4 and 36. Both bounds are strict, so 5 hits and
      // 4 misses; the loops run 6 beyond each side to cover misses all round.
      const bool expected = 4 < px && px < 36 && 4 < py && py < 36;
      ASSERT_EQ(InBox(10, 10, 20, 20, px, py), expected) << "(" << px << ", " << py << ")";
    }
}

TEST(InBoxTest, NegativeAndZeroExtentsSpanTheSameWidenedBox) {
  for (int py = -2; py <= 42; ++py)
    for (int px = -2; px <= 42; ++px) {
      const bool square = InBox(10, 10, 20, 20, px, py);
      // A negative extent runs back from the anchor: 30 with -20 covers 10 to 30 again, so the
      // answer has to match the plain square at each point.
      ASSERT_EQ(InBox(30, 30, -20, -20, px, py), square) << "(" << px << ", " << py << ")";
      ASSERT_EQ(InBox(30, 10, -20, 20, px, py), square) << "(" << px << ", " << py << ")";
      // A zero extent widens to 6 on both sides of the anchor.
      const bool column = 14 < px && px < 26 && 4 < py && py < 36;
      ASSERT_EQ(InBox(20, 10, 0, 20, px, py), column) << "(" << px << ", " << py << ")";
    }
}

struct LineCase {
  const char* name;
  double x, y, w, h, px, py;
  bool hit;
};

TEST(NearLineTest, Table) {
  // Off the ends, the widened box decides; beside a diagonal, the offset is measured along an
  // axis, not at right angles. (50, 56) is only about 4.24 from the diagonal but 6 away both
  // across and down, so it misses. In the zero-length rows, PX 4.9 is 5.9 from -1 and hits, while
  // the segment at (100, 100) misses its own place because 100 is 101 from -1.
  const std::vector<LineCase> cases = {
      // A diagonal, both ways round and mirrored.
      {"diagonal on", 0, 0, 100, 100, 50, 50, true},
      {"diagonal just inside", 0, 0, 100, 100, 50, 55.9, true},
      {"diagonal at 6", 0, 0, 100, 100, 50, 56, false},
      {"diagonal before start, in box", 0, 0, 100, 100, -5.9, -5.9, true},
      {"diagonal outside box", 0, 0, 100, 100, -6, -6, false},
      {"reversed diagonal on", 100, 100, -100, -100, 50, 50, true},
      {"reversed diagonal just inside", 100, 100, -100, -100, 50, 55.9, true},
      {"reversed diagonal at 6", 100, 100, -100, -100, 50, 56, false},
      {"reversed diagonal past end", 100, 100, -100, -100, -5.9, -5.9, true},
      {"anti-diagonal on", 0, 100, 100, -100, 30, 70, true},
      {"anti-diagonal at 6", 0, 100, 100, -100, 30, 76, false},
      {"anti-diagonal wrong diagonal", 0, 100, 100, -100, 20, 20, false},
      // Horizontal: YL is Y, XL is -1.
      {"horizontal on", 10, 20, 50, 0, 30, 20, true},
      {"horizontal just below", 10, 20, 50, 0, 30, 25.9, true},
      {"horizontal 6 below", 10, 20, 50, 0, 30, 26, false},
      {"horizontal 6 above", 10, 20, 50, 0, 30, 14, false},
      {"horizontal left of start inside", 10, 20, 50, 0, 4.5, 20, true},
      {"horizontal 6 left of start", 10, 20, 50, 0, 4, 20, false},
      {"horizontal 6 right of end", 10, 20, 50, 0, 66, 20, false},
      // Vertical, pointing up.
      {"vertical on", 20, 10, 0, -50, 20, -20, true},
      {"vertical just right", 20, 10, 0, -50, 25.5, -30, true},
      {"vertical 6 right", 20, 10, 0, -50, 26, -30, false},
      {"vertical above end inside", 20, 10, 0, -50, 20, -45.5, true},
      {"vertical 6 above end", 20, 10, 0, -50, 20, -46, false},
      {"vertical 6 below start", 20, 10, 0, -50, 20, 16, false},
      // Zero length: both estimates are -1, so only PX or PY in (-7, 5) hits.
      {"point at its own place", 100, 100, 0, 0, 100, 100, false},
      {"point far from origin next to it", 100, 100, 0, 0, 103, 97, false},
      {"point at origin, centre", 0, 0, 0, 0, 0, 0, true},
      {"point at origin, PX 4.9", 0, 0, 0, 0, 4.9, 5.5, true},
      {"point at origin, PX and PY 5", 0, 0, 0, 0, 5, 5, false},
      {"point at origin, PY -5.5", 0, 0, 0, 0, 5.5, -5.5, true},
      {"point at origin, outside box", 0, 0, 0, 0, 0, 6, false},
      {"point below origin, PY in range", 0, -3, 0, 0, 5.5, -6.5, true},
      {"point below origin, PY at -7", 0, -3, 0, 0, 5.5, -7, false},
  };
  // EXPECT lets the remaining rows run after a failure, and the name tells which row broke. The
  // sweeps use ASSERT instead, so one fault does not print thousands of lines.
  for (const LineCase& c : cases)
    EXPECT_EQ(NearLine(c.x, c.y, c.w, c.h, c.px, c.py), c.hit) << c.name;
}

TEST(NearLineTest, AxisParallelSegmentsAreHitEverywhereInTheirWidenedBox) {
  for (int py = -70; py <= 40; ++py)
    for (int px = -10; px <= 80; ++px) {
      // This equality says something only because InBoxTest pins InBox separately. The widened
      // boxes are 4 to 66 by 14 to 26 here and 14 to 26 by -46 to 16 for the vertical segment, so
      // the sweep passes beyond both on all sides.
      ASSERT_EQ(NearLine(10, 20, 50, 0, px, py), InBox(10, 20, 50, 0, px, py))
          << "horizontal (" << px << ", " << py << ")";
      ASSERT_EQ(NearLine(20, 10, 0, -50, px, py), InBox(20, 10, 0, -50, px, py))
          << "vertical (" << px << ", " << py << ")";
    }
}

TEST(NearRectTest, Table) {
  // Only the outline counts, so the centre, 15 from the nearest edge, misses. Corners stay square:
  // (155, 135) is 5 off on each axis and hits, though it is about 7.07 from the corner itself.
  const std::vector<PointCase> points = {
      {"top edge", 125, 100, true},
      {"right edge", 150, 115, true},
      {"bottom edge", 125, 130, true},
      {"left edge", 100, 115, true},
      {"corner", 100, 130, true},
      {"centre", 125, 115, false},
      {"5.5 inside top", 125, 105.5, true},
      {"6 inside top", 125, 106, false},
      {"5.5 outside left", 94.5, 115, true},
      {"6 outside left", 94, 115, false},
      {"6 outside right", 156, 115, false},
      {"6 below bottom", 125, 136, false},
      {"beyond corner diagonally", 155, 135, true},
  };
  // The same rectangle spanned from each of its corners.
  struct Span {
    const char* name;
    double x, y, w, h;
  };
  // All four spans cover 100 to 150 by 100 to 130; for example 150 - 50 and 130 - 30 lead back to
  // (100, 100). The point table therefore holds unchanged for each.
  const Span spans[] = {{"from top-left", 100, 100, 50, 30},
                        {"from bottom-right", 150, 130, -50, -30},
                        {"from top-right", 150, 100, -50, 30},
                        {"from bottom-left", 100, 130, 50, -30}};
  for (const Span& s : spans)
    for (const PointCase& p : points)
      EXPECT_EQ(NearRect(s.x, s.y, s.w, s.h, p.px, p.py), p.hit) << s.name << ", " << p.name;
}

struct CircleCase {
  const char* name;
  double r, px, py;
  bool hit;
};

TEST(NearCircleTest, Table) {
  // The rule is |distance - r| < 6 with the sign of r kept. At the centre the distance is 0, so
  // radius -5 gives 5 and hits, while radius -20 at (120, 100) gives 40 and misses.
  const std::vector<CircleCase> cases = {
      {"on, right", 20, 120, 100, true},
      {"on, diagonal 12-16-20", 20, 112, 116, true},
      {"just outside", 20, 125.9, 100, true},
      {"6 outside", 20, 126, 100, false},
      {"just inside", 20, 114.5, 100, true},
      {"6 inside", 20, 114, 100, false},
      {"centre of a large circle", 20, 100, 100, false},
      {"centre, radius 5.9", 5.9, 100, 100, true},
      {"centre, radius 6", 6, 100, 100, false},
      {"centre, radius 0", 0, 100, 100, true},
      {"centre, radius -5", -5, 100, 100, true},
      {"centre, radius -6", -6, 100, 100, false},
      {"radius -20 is not a circle of 20", -20, 120, 100, false},
  };
  for (const CircleCase& c : cases)
    EXPECT_EQ(NearCircle(100, 100, c.r, c.px, c.py), c.hit) << c.name;
}

TEST(NearCircleTest, RadiusOfMinusSixOrLessIsNeverHit) {
  // A distance is at least 0, so subtracting a radius of -6 or less gives 6 or more. The tightest
  // case is the centre with radius -6, which gives exactly 6.
  for (const double r : {-6.0, -7.0, -30.0})
    for (int py = 50; py <= 150; ++py)
      for (int px = 50; px <= 150; ++px)
        ASSERT_FALSE(NearCircle(100, 100, r, px, py)) << r << " (" << px << ", " << py << ")";
}

TEST(NearEllipseTest, TableHoldsForEverySignOfTheRadii) {
  // Centre (100, 100), radii 40 and 20.
  const std::vector<PointCase> points = {
      {"near right end via c", 139, 100, true},
      {"right end itself (a = 1)", 140, 100, false},
      {"just beyond right end", 145, 100, false},
      {"near bottom end", 100, 119, true},
      {"bottom end itself (b = 1)", 100, 120, false},
      {"beyond left end", 55, 100, false},
      {"centre", 100, 100, false},
      {"5.5 inside bottom", 100, 114.5, true},
      {"6 inside bottom", 100, 114, false},
      {"5.5 inside top", 100, 85.5, true},
      {"6 inside top", 100, 86, false},
      {"on outline at 60 degrees", 120, 100 - 17.320508, true},
      {"inside via d, left", 65.5, 100, true},
  };
  const double signs[][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (const auto& s : signs)
    for (const PointCase& p : points)
      EXPECT_EQ(NearEllipse(100, 100, 40 * s[0], 20 * s[1], p.px, p.py), p.hit)
          << "radii " << 40 * s[0] << ", " << 20 * s[1] << ": " << p.name;
}

struct EllipseCase {
  const char* name;
  double xr, yr, px, py;
  bool hit;
};

// A zero radius collapses the ellipse onto a segment of the other axis (or onto its centre);
// a point is near it when its distance to that segment is under 6.
TEST(NearEllipseTest, ZeroRadiusIsTheDistanceToTheCollapsedAxis) {
  // The ends are round, unlike the rectangle's corners. With the end at (100, 120), the point
  // (104, 124) is about 5.66 away and hits, while (105, 125) is about 7.07 away and misses.
  const std::vector<EllipseCase> cases = {
      {"vertical: on", 0, 20, 100, 90, true},
      {"vertical: just right", 0, 20, 105.9, 100, true},
      {"vertical: 6 right", 0, 20, 106, 100, false},
      {"vertical: just past end", 0, 20, 100, 125.9, true},
      {"vertical: 6 past end", 0, 20, 100, 126, false},
      {"vertical: rounded end, inside", 0, 20, 104, 124, true},
      {"vertical: rounded end, outside", 0, 20, 105, 125, false},
      {"vertical, negative radius: past top end", 0, -20, 100, 74.1, true},
      {"vertical, negative radius: 6 past top", 0, -20, 100, 74, false},
      {"horizontal: on", 40, 0, 70, 100, true},
      {"horizontal: 6 above", 40, 0, 70, 94, false},
      {"horizontal: just past left end", -40, 0, 54.1, 100, true},
      {"horizontal: 6 past left end", -40, 0, 54, 100, false},
      {"point: centre", 0, 0, 100, 100, true},
      {"point: 5.9 away", 0, 0, 105.9, 100, true},
      {"point: 6 away", 0, 0, 100, 94, false},
      {"point: diagonal inside", 0, 0, 104, 104, true},
      {"point: diagonal outside", 0, 0, 104.3, 104.3, false},
  };
  for (const EllipseCase& c : cases)
    EXPECT_EQ(NearEllipse(100, 100, c.xr, c.yr, c.px, c.py), c.hit) << c.name;
}

// ---------------------------------------------------------------------------------------
// Exact, and alike on every machine: the distance tests against squared integer distances,
// compared exactly, over every whole-number pointer offset in a range. The tests as they were,
// on the library's hypot, are compared too: where they differ, the exact answer is the one
// given now.

// The circle test as it was, on std::hypot.
bool LibraryNearCircle(double CX, double CY, double R, double PX, double PY) {
  // Both hypot and the subtraction can round, and close to the tolerance one rounding is enough to
  // flip the strict comparison.
  return std::fabs(std::hypot(CX - PX, CY - PY) - R) < HitTolerance;
}

// |sqrt(n) - r| < 6 for n = dx^2 + dy^2, in integers: r - 6 < sqrt(n) < r + 6.
bool ExactNearCircle(std::int64_t dx, std::int64_t dy, std::int64_t r) {
  // 64 bits are needed: the sixteen-bit sweep passes a dy of -65535, whose square alone is
  // 4294836225.
  const std::int64_t n = dx * dx + dy * dy, lo = r - 6, hi = r + 6;
  // The signs must be checked before the squares are trusted. For r = -30, hi is -24 and its
  // square 576 would wrongly admit near points. For r = 5, lo is -1, and comparing with its square
  // would reject the centre, which is 5 from the outline and hits.
  return hi > 0 && n < hi * hi && (lo < 0 || n > lo * lo);
}

TEST(NearCircleTest, ExactOnEveryWholeOffsetInRange) {
  int library_differs = 0;
  // The radii straddle the places where the rule changes: -6, where hits cease, and 6, where the
  // centre stops being hit. At 983 the outer limit is 989, just inside the largest offset distance
  // of about 989.95, so both sides of the band are still reached.
  for (const int r : {-7, -6, -5, 0, 1, 5, 6, 7, 12, 25, 99, 250, 500, 700, 983})
    for (int dy = -700; dy <= 700; ++dy)
      for (int dx = -700; dx <= 700; ++dx) {
        const bool exact = ExactNearCircle(dx, dy, r);
        ASSERT_EQ(NearCircle(100, 200, r, 100 - dx, 200 - dy), exact)
            << "radius " << r << ", offset (" << dx << ", " << dy << ")";
        // Counted, not asserted, since the result depends on the hypot of the platform's library.
        // The total goes into the test report only.
        if (LibraryNearCircle(100, 200, r, 100 - dx, 200 - dy) != exact) ++library_differs;
      }
  RecordProperty("library_differs", library_differs);
}

// The whole 16-bit range, where the offsets and radii are largest: at and next to the exact
// tolerance on both sides of the outline.
TEST(NearCircleTest, ExactAtTheToleranceAcrossTheSixteenBitRange) {
  for (int r = -32768; r <= 32767; r += 7)
    for (const int edge : {r - 6, r + 6})
      for (int dx = edge - 1; dx <= edge + 1; ++dx)
        for (const int dy : {0, 1, 2, 3, 250, 32767, -65535})
          ASSERT_EQ(NearCircle(0, 0, r, -dx, -dy), ExactNearCircle(dx, dy, r))
              << "radius " << r << ", offset (" << dx << ", " << dy << ")";
}

// The collapsed ellipse as it was: the distance to the segment by projection, on hypot.
bool LibraryNearCollapsed(double X, double Y, double XR, double YR, double PX, double PY) {
  // With one radius zero, this corner and the doubled extents describe an axis-parallel segment
  // centred on (X, Y).
  const double x1 = X - std::fabs(XR), y1 = Y - std::fabs(YR);
  const double dx = 2 * std::fabs(XR), dy = 2 * std::fabs(YR);
  const double length2 = dx * dx + dy * dy;
  double t = 0.0;
  // With both radii zero the division would be 0 / 0, so t stays 0 and the distance is taken to
  // the centre. Clamping t measures points past an end from that end, which rounds the ends.
  if (length2 > 0.0) t = std::clamp(((PX - x1) * dx + (PY - y1) * dy) / length2, 0.0, 1.0);
  return std::hypot(PX - (x1 + t * dx), PY - (y1 + t * dy)) < HitTolerance;
}

TEST(NearEllipseTest, ZeroRadiusIsExactOnEveryWholeOffsetInRange) {
  int library_differs = 0;
  // Negative radii must act like positive ones, and 0 gives a single point in both orientations.
  // Offsets up to 60 go well past the farthest reach of 40 + 6.
  for (int radius = -40; radius <= 40; ++radius)
    for (const bool vertical : {false, true})
      for (int py = -60; py <= 60; ++py)
        for (int px = -60; px <= 60; ++px) {
          const int xr = vertical ? 0 : radius, yr = vertical ? radius : 0;
          const int ar = radius < 0 ? -radius : radius;
          // The offset from the segment along it and across it.
          const int along = vertical ? py : px, across = vertical ? px : py;
          // Zero beside the segment, otherwise the distance past the nearer end. For a vertical
          // radius of -20 and the point (4, 24), ar is 20, beyond is 4 and across is 4, so 32 < 36
          // hits; (0, 26) gives exactly 36 and misses.
          const int beyond = along > ar ? along - ar : (along < -ar ? -ar - along : 0);
          const bool exact = beyond * beyond + across * across < 36;
          ASSERT_EQ(NearEllipse(0, 0, xr, yr, px, py), exact)
              << "radii " << xr << ", " << yr << ", point (" << px << ", " << py << ")";
          if (LibraryNearCollapsed(0, 0, xr, yr, px, py) != exact) ++library_differs;
        }
  RecordProperty("library_differs", library_differs);
}

}  // namespace
}  // namespace figedit
