// The graphics surface: what each primitive lights, where clipping and the view port cut,
// text placement, the background palette entry, colour wrap-around, the changed mark and
// starting graphics.
#include "platform/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/font8x8.h"
#include "platform/headless/headless.h"
#include "platform/palette.h"
#include "platform/raster/raster.h"
#include "tests/support/surface_helpers.h"

namespace figedit {
namespace {

using test::CountNonZero;
using test::CountPixels;
using test::SaveArtifact;

using Point = std::pair<int, int>;  // screen x, y
using PointSet = std::set<Point>;

// The display is declared before the Graph because g is built from it: members are constructed in
// declaration order and destroyed in reverse, so g always has a live display. Most tests make a
// new Surface per case, so one case's pen, port or pixels cannot leak into the next.
struct Surface {
  HeadlessDisplay display;
  Graph g{display};

  // Back to a black screen and the full-screen port, keeping the pen.
  void Clear() {
    // The port has to be widened first, because ClearViewPort clears just the current port. After
    // a test with a small port, pixels outside it would otherwise survive into the next round.
    g.SetViewPort(0, 0, 639, 479, true);
    g.ClearViewPort();
  }
};

// Collects the positions of all pixels whose colour number is not 0; the colour itself is lost,
// and anything drawn in number 0 counts as unlit. Pixels are stored row by row, so with 640
// columns index 1283 becomes x = 1283 % 640 = 3 and y = 1283 / 640 = 2.
PointSet Lit(const Graph& g) {
  PointSet lit;
  const Graph::Framebuffer& pixels = g.Pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i] != 0)
      lit.insert({static_cast<int>(i % kScreenWidth), static_cast<int>(i / kScreenWidth)});
  return lit;
}

// Lists at most limit points, in set order, so that a failure over thousands of pixels stays
// readable. With the default of 12, the thirteenth point is replaced by " ..." and ends the loop.
std::string Describe(const PointSet& s, std::size_t limit = 12) {
  std::ostringstream out;
  std::size_t n = 0;
  for (const auto& [x, y] : s) {
    if (n++ == limit) {
      out << " ...";
      break;
    }
    out << "(" << x << "," << y << ")";
  }
  return s.empty() ? "(none)" : out.str();
}

// Gives the points of a that are not in b. std::set_difference needs both ranges sorted the same
// way, which iterating two PointSets provides.
PointSet Minus(const PointSet& a, const PointSet& b) {
  PointSet out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
  return out;
}

// Whether the lit pixels form one 8-connected piece.
bool Connected(const PointSet& s) {
  // An empty set counts as connected, so a test that must see something drawn has to check for
  // that separately.
  if (s.empty()) return true;
  PointSet seen = {*s.begin()};
  // A breadth-first flood starting at the smallest point, with diagonal neighbours counted as
  // touching.
  std::deque<Point> todo = {*s.begin()};
  while (!todo.empty()) {
    const auto [x, y] = todo.front();
    todo.pop_front();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const Point n{x + dx, y + dy};
        // A point is marked as seen when it is queued, not when it is taken out, so it enters the
        // queue once even if several neighbours reach it. The point itself (dx = dy = 0) is
        // already in seen and is skipped the same way.
        if (s.count(n) != 0 && seen.insert(n).second) todo.push_back(n);
      }
  }
  // The flood visits only members of s, so equal sizes mean that every lit pixel was reached.
  return seen.size() == s.size();
}

// ---------------------------------------------------------------------------------------
// Starting and stopping

TEST(GraphStartTest, InitGraphOpensTheDisplayAndResetsEverything) {
  // Puts the pen, background, fill, port and pixels into non-default states first, so each check
  // after InitGraph shows a reset and not merely an untouched default.
  Surface s;
  s.g.SetColor(3);
  s.g.SetBkColor(5);
  s.g.SetFillStyle(SolidFill, 4);
  s.g.SetViewPort(10, 10, 20, 20, false);
  s.g.Bar(0, 0, 5, 5);
  // Both go in as 0 and come back filled in: a successful start reports driver 9 and mode 2
  // through these references.
  std::int16_t driver = 0, mode = 0;
  s.g.InitGraph(driver, mode, " ");
  EXPECT_EQ(s.g.GraphResult(), grOk);
  EXPECT_EQ(driver, 9);
  EXPECT_EQ(mode, 2);
  EXPECT_TRUE(s.display.open);
  EXPECT_EQ(s.display.opens, 1);
  EXPECT_EQ(CountNonZero(s.g), 0);
  EXPECT_EQ(s.g.GetColor(), 15);
  EXPECT_EQ(s.g.GetBkColor(), 0);
  const ViewPortType port = s.g.GetViewSettings();
  EXPECT_EQ(port.X1, 0);
  EXPECT_EQ(port.Y1, 0);
  EXPECT_EQ(port.X2, 639);
  EXPECT_EQ(port.Y2, 479);
  EXPECT_TRUE(port.Clip);
  s.g.Bar(0, 0, 0, 0);  // the fill is solid white again
  EXPECT_EQ(s.g.GetPixel(0, 0), 15);
  EXPECT_EQ(s.g.GetMaxX(), 639);
  EXPECT_EQ(s.g.GetMaxY(), 479);
  EXPECT_EQ(s.g.GetMaxColor(), 15);
  std::uint16_t xasp = 0, yasp = 0;
  s.g.GetAspectRatio(xasp, yasp);
  EXPECT_EQ(xasp, 10000);
  EXPECT_EQ(yasp, 10000);

  s.g.CloseGraph();
  EXPECT_FALSE(s.display.open);
  EXPECT_EQ(s.display.closes, 1);
  s.g.CloseGraph();  // already closed: the display is not closed twice
  EXPECT_EQ(s.display.closes, 1);
}

// A refused display leaves an error in GraphResult, and reading it clears it, so a caller has to
// keep the first value if it needs it twice. The mode stays as passed in, and CloseGraph does not
// close a display that never opened.
TEST(GraphStartTest, FailedStartIsReportedOnce) {
  Surface s;
  s.display.refuse_open = true;
  std::int16_t driver = 0, mode = 0;
  s.g.InitGraph(driver, mode, " ");
  EXPECT_EQ(s.g.GraphResult(), grNotDetected);
  EXPECT_EQ(s.g.GraphResult(), grOk) << "reading the result resets it";
  EXPECT_EQ(mode, 0);
  s.g.CloseGraph();
  EXPECT_EQ(s.display.closes, 0) << "nothing was opened";
}

// The surface can be drawn on before InitGraph: the defaults already hold and the display has not
// been opened. The changed mark starts set, so that the first frame gets presented even if nothing
// was drawn.
TEST(GraphStartTest, NewSurfaceIsInTheStartedState) {
  Surface s;
  EXPECT_EQ(s.g.GetColor(), 15);
  EXPECT_EQ(s.g.GetBkColor(), 0);
  EXPECT_TRUE(s.g.GetViewSettings().Clip);
  EXPECT_EQ(s.g.GetViewSettings().X2, 639);
  EXPECT_EQ(CountNonZero(s.g), 0);
  EXPECT_EQ(s.display.opens, 0);
  EXPECT_TRUE(s.g.TakeChanged()) << "a new surface has never been shown";
}

// ---------------------------------------------------------------------------------------
// Lines

// The plain Bresenham line, stepped from the lower end of its major axis (as the surface
// does, so the end points may come in either order) over its whole length, keeping what
// falls inside the rectangle.
PointSet ReferenceLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, int cx1,
                       int cy1, int cx2, int cy2) {
  PointSet out;
  // Filters only the output. The stepping below still walks the entire line, so clipping cannot
  // disturb the error term and the pixels inside are those of the unclipped line.
  const auto keep = [&](std::int64_t x, std::int64_t y) {
    if (x >= cx1 && x <= cx2 && y >= cy1 && y <= cy2)
      out.insert({static_cast<int>(x), static_cast<int>(y)});
  };
  const std::int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
  // Equal spans go to the x-major branch, where the error starts at dx > 0 and y moves on each
  // step, giving an exact diagonal.
  if (dx >= dy) {
    // Starting from the smaller x fixes how ties are rounded. From (0,0) to (2,1) the middle pixel
    // is (1,0); walking from the other end without this swap would give (1,1), and the two
    // directions would differ.
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    const std::int64_t sy = y2 >= y1 ? 1 : -1;
    std::int64_t err = 2 * dy - dx, y = y1;
    for (std::int64_t x = x1; x <= x2; ++x) {
      keep(x, y);
      // The test is strictly greater, so a tie stays on the current row. For (0,0) to (2,1), err
      // starts at 0 and (0,0) is kept; it grows to 2, (1,0) is kept and y steps; err falls back to
      // 0 and (2,1) is kept.
      if (err > 0) y += sy, err -= 2 * dx;
      err += 2 * dy;
    }
  } else {
    // The same walk with the axes exchanged: y advances by one each time and x follows the error
    // term.
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    const std::int64_t sx = x2 >= x1 ? 1 : -1;
    std::int64_t err = 2 * dx - dy, x = x1;
    for (std::int64_t y = y1; y <= y2; ++y) {
      keep(x, y);
      if (err > 0) x += sx, err -= 2 * dy;
      err += 2 * dx;
    }
  }
  return out;
}

// Covers single points, flat, upright, shallow and steep lines and both screen diagonals, with
// several given from either end.
TEST(LineTest, EndPointsAndLength) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {10, 10, 10, 10},     {10, 10, 20, 10}, {20, 10, 10, 10},   {10, 10, 10, 30},
      {10, 30, 10, 10},     {10, 10, 30, 20}, {30, 20, 10, 10},   {10, 20, 30, 10},
      {10, 10, 20, 40},     {20, 40, 10, 10}, {0, 0, 639, 479},   {639, 0, 0, 479},
      {100, 100, 101, 200}, {5, 7, 6, 8},     {0, 479, 639, 478},
  };
  for (const Case& c : cases) {
    Surface s;
    s.g.Line(c.x1, c.y1, c.x2, c.y2);
    const std::string name = "Line(" + std::to_string(c.x1) + "," + std::to_string(c.y1) + "," +
                             std::to_string(c.x2) + "," + std::to_string(c.y2) + ")";
    EXPECT_EQ(s.g.GetPixel(c.x1, c.y1), 15) << name;
    EXPECT_EQ(s.g.GetPixel(c.x2, c.y2), 15) << name;
    // A line lights one pixel per step along its longer axis, both ends included. (10,10) to
    // (30,20) spans 20 by 10 and so lights 21 pixels.
    EXPECT_EQ(CountNonZero(s.g), std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1)
        << name;
    const PointSet lit = Lit(s.g);
    EXPECT_TRUE(Connected(lit)) << name;
    // A second surface draws the same line with its ends exchanged; the pixel sets must match
    // exactly, including where ties are rounded.
    Surface reversed;
    reversed.g.Line(c.x2, c.y2, c.x1, c.y1);
    EXPECT_EQ(Lit(reversed.g), lit) << name << " drawn the other way round";
  }
}

// A line crossing the clip edge lights exactly the pixels of the whole line that fall
// inside, however far outside its ends are.
TEST(LineTest, ClippedLinesLightThePixelsOfTheWholeLine) {
  // The fixed seed makes a failure repeatable with the same standard library. The values
  // uniform_int_distribution derives from the generator may differ between libraries.
  std::mt19937 random(20240611);
  const auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  Surface s;
  for (int n = 0; n < 400; ++n) {
    // Mostly near the screen, some across the signed 16-bit range and its sums.
    const auto coordinate = [&](int near_lo, int near_hi) {
      // Two of the four picks stay near the screen, one spans the 16-bit range, and one spans the
      // sums of two 16-bit values: 2 * -32768 = -65536 and 2 * 32767 = 65534.
      switch (pick(0, 3)) {
        case 0:
          return pick(-32768, 32767);
        case 1:
          return pick(-65536, 65534);
        default:
          return pick(near_lo, near_hi);
      }
    };
    const int x1 = coordinate(-200, 840), y1 = coordinate(-200, 680);
    const int x2 = coordinate(-200, 840), y2 = coordinate(-200, 680);
    // Every other line in a random port, with clipping on or off.
    int px1 = 0, py1 = 0, px2 = 639, py2 = 479;
    bool clip = true;
    if (n % 2 == 1) {
      // The second corner is drawn from the first one upwards, so the port is never inside out and
      // never off the screen; SetViewPort would refuse such a port and leave the old one in force.
      px1 = pick(0, 600), px2 = pick(px1, 639), py1 = pick(0, 440), py2 = pick(py1, 479);
      // Clipping is off for about one in four of these ports.
      clip = pick(0, 3) != 0;
    }
    // Clear also resets the port, so it must come before SetViewPort.
    s.Clear();
    s.g.SetViewPort(px1, py1, px2, py2, clip);
    s.g.SetColor(1);
    s.g.Line(x1, y1, x2, y2);
    // Line takes port-relative coordinates, so the port's origin is added whether or not clipping
    // is on. The clip flag changes only the limiting rectangle: the port, or the whole screen.
    const PointSet expected =
        clip ? ReferenceLine(px1 + x1, py1 + y1, px1 + x2, py1 + y2, px1, py1, px2, py2)
             : ReferenceLine(px1 + x1, py1 + y1, px1 + x2, py1 + y2, 0, 0, 639, 479);
    const PointSet lit = Lit(s.g);
    if (lit != expected) {
      ADD_FAILURE() << "Line(" << x1 << "," << y1 << "," << x2 << "," << y2 << ") in port (" << px1
                    << "," << py1 << ")-(" << px2 << "," << py2 << ") clip " << clip
                    << "\n  missing: " << Describe(Minus(expected, lit))
                    << "\n  extra: " << Describe(Minus(lit, expected)) << "\n  "
                    << SaveArtifact(s.g, "clipped_line");
      // ADD_FAILURE does not end the test, so this return stops after the first bad line and
      // leaves one picture instead of hundreds of similar reports.
      return;
    }
  }
}

// The distance from INT_MIN to INT_MAX is 2^32 - 1, which does not fit an int. The drawing has to
// take such spans without overflow and without stepping through billions of invisible pixels.
TEST(LineTest, ExtremeCoordinatesStillDraw) {
  Surface s;
  s.g.Line(INT_MIN, 240, INT_MAX, 240);
  EXPECT_EQ(CountPixels(s.g, 15, 0, 240, 639, 240), 640);
  EXPECT_EQ(CountNonZero(s.g), 640);

  s.Clear();
  s.g.Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // the main diagonal
  for (int k = 0; k < 480; ++k) EXPECT_EQ(s.g.GetPixel(k, k), 15) << "diagonal at " << k;
  // The diagonal leaves through the bottom edge at (479,479), so the screen's height limits it to
  // 480 pixels.
  EXPECT_EQ(CountNonZero(s.g), 480);

  s.Clear();
  s.g.Line(-65536, -65536, 65534, -1);   // entirely above the screen
  s.g.Line(700, INT_MIN, 700, INT_MAX);  // entirely right of it
  EXPECT_EQ(CountNonZero(s.g), 0);
}

// ---------------------------------------------------------------------------------------
// Bars and rectangles

struct Box {
  // Two opposite corners, both inclusive and in no guaranteed order; users of kBoxes sort them
  // themselves.
  int x1, y1, x2, y2;
};

std::string Name(const char* op, const Box& b) {
  return std::string(op) + "(" + std::to_string(b.x1) + "," + std::to_string(b.y1) + "," +
         std::to_string(b.x2) + "," + std::to_string(b.y2) + ")";
}

// Corners in every order, boxes over the screen's edges and far beyond them.
const Box kBoxes[] = {
    {10, 20, 30, 25},       {30, 25, 10, 20},
    {30, 20, 10, 25},       {10, 25, 30, 20},
    {5, 5, 5, 5},           {5, 5, 5, 9},
    {630, 470, 639, 479},   {630, 470, 640, 480},
    {-5, -5, 3, 2},         {-65536, -65536, 65534, 65534},
    {600, 100, 32767, 120}, {-32768, 300, 5, 310},
    {700, 10, 800, 20},     {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
};

TEST(BarTest, FillsInclusiveCornersClippedToTheScreen) {
  for (const Box& b : kBoxes) {
    Surface s;
    s.g.SetFillStyle(SolidFill, 4);
    s.g.Bar(b.x1, b.y1, b.x2, b.y2);
    // Sorting the corners gives the expected area for all four ways of naming a box. The limits
    // are not cut to the screen, since the loops below visit only screen pixels.
    const long l = std::min(b.x1, b.x2), r = std::max(b.x1, b.x2);
    const long t = std::min(b.y1, b.y2), bot = std::max(b.y1, b.y2);
    // Mismatches are counted and checked once per box; an EXPECT per pixel could print 640 * 480 =
    // 307200 failures for a single wrong bar.
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool inside = x >= l && x <= r && y >= t && y <= bot;
        wrong += s.g.GetPixel(x, y) != (inside ? 4 : 0) ? 1 : 0;
      }
    EXPECT_EQ(wrong, 0) << Name("Bar", b);
  }
}

TEST(RectangleTest, OutlineOnInclusiveCorners) {
  for (const Box& b : kBoxes) {
    Surface s;
    s.g.SetColor(6);
    s.g.Rectangle(b.x1, b.y1, b.x2, b.y2);
    const long l = std::min(b.x1, b.x2), r = std::max(b.x1, b.x2);
    const long t = std::min(b.y1, b.y2), bot = std::max(b.y1, b.y2);
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool inside = x >= l && x <= r && y >= t && y <= bot;
        // Edges are compared at their unclipped positions, so a side that is off the screen is not
        // redrawn along the border. For (630,470)-(640,480) the right and bottom sides are out of
        // view, and only column 630 and row 470 are expected.
        const bool edge = inside && (x == l || x == r || y == t || y == bot);
        wrong += s.g.GetPixel(x, y) != (edge ? 6 : 0) ? 1 : 0;
      }
    EXPECT_EQ(wrong, 0) << Name("Rectangle", b);
  }
}

// Pattern 0 overwrites with number 0 rather than leaving pixels alone: the 3 by 3 bar makes 9
// zeros in the 10 by 10 square. Pattern 7 then covers the hole again, giving all 100 pixels.
TEST(BarTest, EmptyPatternFillsWithTheBackgroundNumber) {
  Surface s;
  s.g.SetFillStyle(SolidFill, 3);
  s.g.Bar(0, 0, 9, 9);
  s.g.SetFillStyle(0, 3);
  s.g.Bar(2, 2, 4, 4);
  EXPECT_EQ(CountPixels(s.g, 0, 0, 0, 9, 9), 9);
  s.g.SetFillStyle(7, 3);  // any other pattern fills solid
  s.g.Bar(2, 2, 4, 4);
  EXPECT_EQ(CountPixels(s.g, 3, 0, 0, 9, 9), 100);
}

// ---------------------------------------------------------------------------------------
// Circles and ellipses

// The textbook integer midpoint circle.
PointSet ReferenceCircle(int cx, int cy, int r) {
  PointSet out;
  // Walks one octant from the top until x passes y, with d choosing whether y drops. For r = 3 it
  // visits (0,3) with d = -2, then (1,3) with d = 1, then (2,2) with d = 2, and stops. For r = 0
  // it plots just the centre.
  int x = 0, y = r, d = 1 - r;
  while (x <= y) {
    // Each step is reflected into all eight octants. Points on an axis or a diagonal are produced
    // more than once, and the set merges them.
    for (const auto& [px, py] : {Point{x, y}, Point{y, x}}) {
      out.insert({cx + px, cy + py});
      out.insert({cx - px, cy + py});
      out.insert({cx + px, cy - py});
      out.insert({cx - px, cy - py});
    }
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
  return out;
}

// The largest radius, 230, reaches from row 10 to row 470 around (320, 240), so no circle here is
// clipped and whole sets can be compared. ASSERT_EQ stops at the first bad radius.
TEST(CircleTest, MatchesTheMidpointCircle) {
  Surface s;
  for (int r = 0; r <= 230; ++r) {
    s.Clear();
    s.g.Circle(320, 240, r);
    const PointSet lit = Lit(s.g);
    const PointSet expected = ReferenceCircle(320, 240, r);
    ASSERT_EQ(lit, expected) << "radius " << r << "\n  missing: " << Describe(Minus(expected, lit))
                             << "\n  extra: " << Describe(Minus(lit, expected));
  }
}

// Pen 65535 draws as 15, its low four bits, and radius -37 draws like 37. The four points are the
// centre (100, 200) moved by 37 along each axis.
TEST(CircleTest, ExtremesNegativeRadiusAndColourWrap) {
  Surface s;
  s.g.SetColor(65535);
  s.g.Circle(100, 200, -37);
  for (const Point& p : {Point{137, 200}, Point{63, 200}, Point{100, 163}, Point{100, 237}})
    EXPECT_EQ(s.g.GetPixel(p.first, p.second), 15) << p.first << "," << p.second;
  Surface positive;
  positive.g.Circle(100, 200, 37);
  EXPECT_EQ(Lit(s.g), Lit(positive.g));
}

// Whether a pixel (offset from the centre) lies within a pixel of the ideal ellipse: the
// nearest curve point is found by sampling the parameter and refining the best bracket.
bool NearEllipse(double x, double y, double a, double b) {
  // The ellipse is symmetric about both axes, so the point is folded into the first quadrant and
  // only parameters from 0 to a right angle need searching.
  x = std::fabs(x);
  y = std::fabs(y);
  // acos(0) is half of pi, the end of the first quadrant.
  const double quarter = std::acos(0.0);
  const auto distance = [&](double t) {
    return std::hypot(a * std::cos(t) - x, b * std::sin(t) - y);
  };
  // The distance along the curve can have more than one local minimum, and narrowing a bracket
  // finds only one of them. These coarse samples choose the region to narrow.
  const int samples = 64;
  int best = 0;
  for (int i = 1; i <= samples; ++i)
    if (distance(quarter * i / samples) < distance(quarter * best / samples)) best = i;
  // The bracket runs from the sample before the best one to the sample after it, clamped to the
  // quadrant at both ends.
  double lo = quarter * std::max(0, best - 1) / samples;
  double hi = quarter * std::min(samples, best + 1) / samples;
  // A ternary search that drops a third of the bracket each time. Forty steps shrink it to about
  // 1e-7 of its width; larger radii turn the same parameter error into more pixels and so get 100
  // steps.
  for (int step = 0, steps = a + b > 2000 ? 100 : 40; step < steps; ++step) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (distance(m1) < distance(m2)) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  return distance(lo) <= 1.0;
}

// Full ellipses over a grid of radii: symmetric, closed, thin, on the curve, extremes lit.
TEST(EllipseTest, FullEllipsesAreSymmetricConnectedThinAndOnTheCurve) {
  Surface s;
  std::vector<std::pair<int, int>> radii;
  // All 441 pairs from 0 to 20, including the degenerate ones with a zero radius, followed by
  // long, flat and near-screen-size shapes.
  for (int a = 0; a <= 20; ++a)
    for (int b = 0; b <= 20; ++b) radii.push_back({a, b});
  for (const auto& ab : {std::pair{300, 5},
                         {5, 230},
                         {300, 230},
                         {1, 200},
                         {310, 1},
                         {250, 30},
                         {40, 220},
                         {301, 229}})
    radii.push_back(ab);
  const int cx = 320, cy = 240;
  for (const auto& [a, b] : radii) {
    s.Clear();
    s.g.Ellipse(cx, cy, 0, 360, a, b);
    const PointSet lit = Lit(s.g);
    const std::string name = "radii " + std::to_string(a) + "," + std::to_string(b);
    for (const Point& p :
         {Point{cx + a, cy}, Point{cx - a, cy}, Point{cx, cy - b}, Point{cx, cy + b}})
      EXPECT_EQ(lit.count(p), 1u) << name << " extreme " << p.first << "," << p.second;
    // The three properties are gathered over all pixels and reported once per pair of radii.
    bool symmetric = true, near = true, thin = true;
    for (const auto& [x, y] : lit) {
      // Mirroring about the centre is 2 * cx - x, so with cx = 320 the partner of column 330 is
      // column 310.
      symmetric = symmetric && lit.count({2 * cx - x, y}) == 1 && lit.count({x, 2 * cy - y}) == 1;
      if (a > 0 && b > 0) near = near && NearEllipse(x - cx, y - cy, a, b);
      // A filled 2 by 2 block means the outline is two pixels thick there. The check applies only
      // when both radii are at least 2.
      if (a >= 2 && b >= 2)
        thin =
            thin && !(lit.count({x + 1, y}) && lit.count({x, y + 1}) && lit.count({x + 1, y + 1}));
    }
    EXPECT_TRUE(symmetric) << name;
    EXPECT_TRUE(near) << name;
    EXPECT_TRUE(thin) << name << " has a 2x2 block";
    EXPECT_TRUE(Connected(lit)) << name << "\n" << SaveArtifact(s.g, "ellipse_gap");
    // With one radius 0 the ellipse collapses to a segment through the centre, for example b = 5
    // gives 5 + 1 + 5 = 11 pixels. With both 0 it is a single pixel.
    if (a == 0) {
      EXPECT_EQ(lit.size(), 2u * static_cast<unsigned>(b) + 1) << name;
    }
    if (b == 0) {
      EXPECT_EQ(lit.size(), 2u * static_cast<unsigned>(a) + 1) << name;
    }
    // Equal radii must give exactly the midpoint circle, so Ellipse and Circle agree pixel for
    // pixel.
    if (a == b) {
      EXPECT_EQ(lit, ReferenceCircle(cx, cy, a)) << name;
    }
  }
}

// Which pixels an arc may light, as a rule on the offset from the centre (y downwards).
struct ArcCase {
  const char* name;
  std::uint16_t start, end;
  // A plain function pointer, so the lambdas in the table cannot capture anything and judge only
  // by the signs of the offsets. Points that depend on the radii go into must instead.
  bool (*allowed)(int dx, int dy);
  std::vector<Point> must;  // offsets that must be lit
};

TEST(EllipseTest, ArcsRunCounterClockwiseFromThreeOClock) {
  const int cx = 300, cy = 200, a = 90, b = 50;
  // Angles are in degrees, and upwards is negative dy. An arc runs from start up to end, passing
  // 360 if needed: 270 to 90 starts at the bottom, goes through the right and ends at the top.
  // Angles are 16-bit unsigned, so -90 arrives as 65536 - 90 = 65446, and 450 is reduced to 90.
  // Both end points are lit.
  const std::vector<ArcCase> cases = {
      {"upper half", 0, 180, [](int, int dy) { return dy <= 0; }, {{a, 0}, {-a, 0}, {0, -b}}},
      {"upper right", 0, 90, [](int dx, int dy) { return dx >= 0 && dy <= 0; }, {{a, 0}, {0, -b}}},
      {"upper left",
       90,
       180,
       [](int dx, int dy) { return dx <= 0 && dy <= 0; },
       {{-a, 0}, {0, -b}}},
      {"lower half", 180, 360, [](int, int dy) { return dy >= 0; }, {{a, 0}, {-a, 0}, {0, b}}},
      {"right half through 360",
       270,
       90,
       [](int dx, int) { return dx >= 0; },
       {{0, -b}, {0, b}, {a, 0}}},
      {"left half", 90, 270, [](int dx, int) { return dx <= 0; }, {{0, -b}, {0, b}, {-a, 0}}},
      {"all but the lower right",
       0,
       270,
       [](int dx, int dy) { return !(dx > 0 && dy > 0); },
       {{a, 0}, {-a, 0}, {0, -b}, {0, b}}},
      {"-90 read as 270", 65446, 90, [](int dx, int) { return dx >= 0; }, {{0, -b}, {0, b}}},
      {"450 read as 90",
       0,
       450,
       [](int dx, int dy) { return dx >= 0 && dy <= 0; },
       {{a, 0}, {0, -b}}},
  };
  for (const ArcCase& c : cases) {
    Surface s;
    s.g.Ellipse(cx, cy, c.start, c.end, a, b);
    const PointSet lit = Lit(s.g);
    // Needed because the loop over lit pixels and Connected would both pass on an arc that drew
    // nothing.
    EXPECT_FALSE(lit.empty()) << c.name;
    for (const auto& [x, y] : lit)
      EXPECT_TRUE(c.allowed(x - cx, y - cy)) << c.name << " lights " << x - cx << "," << y - cy;
    for (const auto& [dx, dy] : c.must)
      EXPECT_EQ(s.g.GetPixel(cx + dx, cy + dy), 15) << c.name << " misses " << dx << "," << dy;
    EXPECT_TRUE(Connected(lit)) << c.name;
  }
}

// Swapping start and end gives the other part of the ellipse. Together the two arcs must leave no
// gap where they meet and add no pixel of their own.
TEST(EllipseTest, AnArcAndItsComplementMakeTheWholeEllipse) {
  std::mt19937 random(7);
  Surface full;
  full.g.Ellipse(320, 240, 0, 360, 150, 70);
  const PointSet whole = Lit(full.g);
  for (int n = 0; n < 60; ++n) {
    const auto start = static_cast<std::uint16_t>(random() % 360);
    const auto end = static_cast<std::uint16_t>(random() % 360);
    // Equal angles draw a single point, so swapping them would not give a complement.
    if (start == end) continue;
    Surface arc, rest;
    arc.g.Ellipse(320, 240, start, end, 150, 70);
    rest.g.Ellipse(320, 240, end, start, 150, 70);
    const PointSet a = Lit(arc.g), r = Lit(rest.g);
    PointSet both = a;
    both.insert(r.begin(), r.end());
    EXPECT_EQ(both, whole) << start << ".." << end;
    EXPECT_TRUE(Minus(a, whole).empty()) << start << ".." << end << " leaves the ellipse";
    EXPECT_TRUE(Connected(a)) << start << ".." << end;
  }
}

// Two identical numbers mark one point, while two different numbers for the same direction draw
// the whole ellipse. So 360..360 is a point but 0..360 is full, and so is 65531..355, because
// 65531 is -5 and -5 + 360 = 355. The choice therefore has to be made on the angles as given,
// before they are reduced to one turn.
TEST(EllipseTest, EqualAngles) {
  const int cx = 320, cy = 240, a = 60, b = 40;
  Surface full;
  full.g.Ellipse(cx, cy, 0, 360, a, b);
  struct Case {
    std::uint16_t start, end;
    bool whole;
    // Used only when whole is false.
    Point point;  // offset of the single point
  };
  const Case cases[] = {
      {0, 0, false, {a, 0}},     {90, 90, false, {0, -b}},  {180, 180, false, {-a, 0}},
      {270, 270, false, {0, b}}, {360, 360, false, {a, 0}}, {65446, 65446, false, {0, b}},  // -90
      {0, 360, true, {}},        {360, 0, true, {}},        {90, 450, true, {}},
      {65531, 355, true, {}},  // -5 and 355
  };
  for (const Case& c : cases) {
    Surface s;
    s.g.Ellipse(cx, cy, c.start, c.end, a, b);
    const std::string name = std::to_string(c.start) + ".." + std::to_string(c.end);
    if (c.whole) {
      EXPECT_EQ(Lit(s.g), Lit(full.g)) << name;
    } else {
      EXPECT_EQ(Lit(s.g), PointSet({{cx + c.point.first, cy + c.point.second}})) << name;
    }
  }
  // A single point at another angle is one pixel of the whole ellipse.
  for (const std::uint16_t angle : {30, 45, 100, 200, 333}) {
    Surface s;
    s.g.Ellipse(cx, cy, angle, angle, a, b);
    const PointSet lit = Lit(s.g);
    // This has to be an ASSERT: the next line dereferences begin(), which is undefined for an
    // empty set.
    ASSERT_EQ(lit.size(), 1u) << angle;
    EXPECT_EQ(Lit(full.g).count(*lit.begin()), 1u) << angle;
  }
}

TEST(EllipseTest, NegativeAnglesTurnSmoothly) {
  // 65531 is -5, the same arc as 355.
  Surface wrapped, plain;
  wrapped.g.Ellipse(320, 240, 65531, 175, 80, 50);
  plain.g.Ellipse(320, 240, 355, 175, 80, 50);
  EXPECT_EQ(Lit(wrapped.g), Lit(plain.g));
}

TEST(EllipseTest, ZeroRadiiDrawSegmentsAndPoints) {
  const int cx = 100, cy = 100;
  struct Case {
    const char* name;
    std::uint16_t start, end;
    int a, b;
    Box expected;  // the lit pixels fill exactly this box
  };
  // With a zero radius the arc is projected onto the remaining axis. On the flat shape 0 to 90
  // covers only the right half, as the cosine falls from 1 to 0. On the upright shape 270 to 90
  // covers the full height, as the sine rises from -1 to 1. With both radii 0 the centre is lit
  // whatever the angles.
  const Case cases[] = {
      {"flat full", 0, 360, 10, 0, {cx - 10, cy, cx + 10, cy}},
      {"flat upper half", 0, 180, 10, 0, {cx - 10, cy, cx + 10, cy}},
      {"flat first quadrant", 0, 90, 10, 0, {cx, cy, cx + 10, cy}},
      {"upright full", 0, 360, 0, 10, {cx, cy - 10, cx, cy + 10}},
      {"upright upper half", 0, 180, 0, 10, {cx, cy - 10, cx, cy}},
      {"upright right half", 270, 90, 0, 10, {cx, cy - 10, cx, cy + 10}},
      {"point", 30, 200, 0, 0, {cx, cy, cx, cy}},
      {"negative radii", 0, 180, 0, -10, {cx, cy - 10, cx, cy}},
  };
  for (const Case& c : cases) {
    Surface s;
    s.g.Ellipse(cx, cy, c.start, c.end, c.a, c.b);
    PointSet expected;
    for (int y = c.expected.y1; y <= c.expected.y2; ++y)
      for (int x = c.expected.x1; x <= c.expected.x2; ++x) expected.insert({x, y});
    EXPECT_EQ(Lit(s.g), expected) << c.name;
  }
}

// Signs are dropped from the radii only; the angles keep their meaning, so the arc is not
// mirrored.
TEST(EllipseTest, NegativeRadiiDrawAsTheirMagnitude) {
  Surface negative, positive;
  negative.g.Ellipse(320, 240, 20, 250, -70, -30);
  positive.g.Ellipse(320, 240, 20, 250, 70, 30);
  EXPECT_EQ(Lit(negative.g), Lit(positive.g));
}

// Radii far beyond the screen: the visible part is right, symmetric and free of garbage.
TEST(EllipseTest, HugeRadii) {
  struct Case {
    int a, b;
  };
  for (const Case c : {Case{32767, 32767},
                       {65536, 65536},
                       {65536, 30000},
                       {30000, 65536},
                       {INT_MAX, INT_MAX},
                       {INT_MIN, 1000000}}) {
    // The value is widened before llabs because the magnitude of INT_MIN, 2147483648, does not fit
    // an int.
    const std::int64_t a = std::llabs(std::int64_t{c.a}), b = std::llabs(std::int64_t{c.b});
    const std::string name = std::to_string(c.a) + "," + std::to_string(c.b);
    // Centred below the screen so the top of the curve passes through (320, 240).
    const std::int64_t cy64 = 240 + b;
    // Ellipse is given cy as an int, so a centre below INT_MAX rows cannot be expressed and that
    // pair is passed over.
    if (cy64 > INT_MAX) continue;
    const int cy = static_cast<int>(cy64);
    Surface s;
    s.g.Circle(320, 240, 0);  // a marker the ellipse must cover
    s.g.SetColor(3);
    s.g.Ellipse(320, cy, 0, 180, c.a, c.b);
    EXPECT_EQ(s.g.GetPixel(320, 240), 3) << name;
    const PointSet lit = Lit(s.g);
    bool symmetric = true, near = true;
    for (const auto& [x, y] : lit) {
      // Column x mirrors to 640 - x. Column 0 would map to 640, just off the screen, so it has no
      // partner to look for.
      if (x > 0 && lit.count({640 - x, y}) == 0) {
        symmetric = false;
        ADD_FAILURE() << name << ": " << x << "," << y << " has no mirror image";
      }
      // The offset is taken in double so that the distance check works on values relative to a
      // very distant centre.
      near = near && NearEllipse(x - 320.0, static_cast<double>(y) - static_cast<double>(cy),
                                 static_cast<double>(a), static_cast<double>(b));
    }
    EXPECT_TRUE(symmetric) << name;
    EXPECT_TRUE(near) << name;
    EXPECT_TRUE(Connected(lit)) << name;
  }
  // An enormous circle off to the side: its rightmost point lands on the screen.
  Surface side;
  // The centre is at x = -39680, so the rightmost point is -39680 + 40000 = 320 and column 321
  // must stay dark.
  side.g.Circle(320 - 40000, 100, 40000);
  EXPECT_EQ(side.g.GetPixel(320, 100), 15);
  EXPECT_EQ(side.g.GetPixel(321, 100), 0);
}

// Drawing any ellipse costs a number of exact evaluations that grows with the pixels it
// lights inside the window and the logarithm of its radii only, whatever their ratio: no
// set-up and no walk along an invisible part of the curve.
TEST(EllipseTest, WorkFollowsTheVisiblePartNotTheRadii) {
  struct Case {
    std::int64_t a, b;
  };
  std::vector<Case> cases = {{2147483007, 1},
                             {std::int64_t{1} << 27, 1},
                             {INT_MAX, INT_MAX},
                             {1, INT_MAX},
                             {std::int64_t{1} << 27, 3},
                             {3, std::int64_t{1} << 27},
                             {INT_MAX, 2},
                             {40000, 1},
                             {1 << 20, 700}};
  std::mt19937 random(99);
  for (int n = 0; n < 40; ++n) {
    // Choosing the power of two first spreads the long radius evenly over magnitudes, from 1 up to
    // 2^30; a direct uniform pick would almost always be huge.
    const int scale = static_cast<int>(random() % 31);
    cases.push_back({static_cast<std::int64_t>(random() % (1u << scale)) + 1,
                     static_cast<std::int64_t>(random() % 40) + 1});
  }
  const raster::Window screen{0, 0, 639, 479};
  for (const Case& c : cases) {
    // Centred on the screen, with a tip on an edge, and far off with nothing visible.
    const std::int64_t centres[][2] = {
        {320, 240}, {639 - c.a, 240}, {320, 479 - c.b}, {-c.a - 5, 240}, {320 + c.a / 2, 240}};
    for (const auto& centre : centres) {
      for (const auto& [start, end] :
           {std::pair<std::uint16_t, std::uint16_t>{0, 360}, {0, 180}, {30, 290}, {45, 45}}) {
        std::uint64_t visits = 0;
        // Calls the rasteriser directly, because it returns its evaluation count, which the Graph
        // calls used elsewhere here do not show. The callback just counts the pixels handed out.
        const std::uint64_t work =
            raster::EllipsePixels(centre[0], centre[1], start, end, c.a, c.b, screen,
                                  [&](std::int64_t, std::int64_t) { ++visits; });
        // The constant covers finding where the curve enters the window, and the factor covers
        // stepping along it. With nothing visible the limit is 4000, and with 640 pixels it is
        // 4000 + 8 * 640 = 9120, far below a walk over a radius of 2^31.
        EXPECT_LE(work, 4000 + 8 * visits)
            << "radii " << c.a << " x " << c.b << " at " << centre[0] << "," << centre[1]
            << ", angles " << start << ".." << end << ": " << visits << " pixels";
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// View ports

TEST(ViewPortTest, DrawingIsTranslatedAndClipped) {
  Surface s;
  s.g.SetViewPort(100, 50, 200, 80, true);
  s.g.Line(-10, 0, 300, 0);
  // The line runs from screen column 90 to 400 and is cut to 100..200, which is 101 pixels with
  // both ends included.
  EXPECT_EQ(CountPixels(s.g, 15, 100, 50, 200, 50), 101);
  EXPECT_EQ(CountNonZero(s.g), 101);
  s.g.Circle(0, 0, 10);  // only the quarter inside the port
  for (const auto& [x, y] : Lit(s.g)) {
    EXPECT_GE(x, 100);
    EXPECT_LE(x, 200);
    EXPECT_GE(y, 50);
    EXPECT_LE(y, 80);
  }
  // The port's origin is the circle's centre, so its right and lower extremes land on (110, 50)
  // and (100, 60).
  EXPECT_EQ(s.g.GetPixel(110, 50), 15);
  EXPECT_EQ(s.g.GetPixel(100, 60), 15);
  s.g.SetFillStyle(SolidFill, 2);
  s.g.Bar(95, 25, 1000, 1000);
  // The bar starts at (100 + 95, 50 + 25) = (195, 75) and the port ends at (200, 80), which leaves
  // 6 by 6 pixels.
  EXPECT_EQ(CountPixels(s.g, 2, 195, 75, 639, 479), 36) << "the bar stops at the port";
}

TEST(ViewPortTest, WithClippingOffDrawingStopsOnlyAtTheScreen) {
  Surface s;
  s.g.SetViewPort(100, 50, 200, 80, false);
  s.g.Line(-10, 0, 1000, 0);
  // The origin still shifts the line with clipping off: it begins at column 90, left of the port,
  // and stops at 639, so 550 pixels are lit.
  EXPECT_EQ(CountPixels(s.g, 15, 90, 50, 639, 50), 550);
  s.g.SetFillStyle(SolidFill, 2);
  // Adding the origin (100, 50) puts the corners at (-100, -150) and (1, 1), so only a 2 by 2
  // square remains on the screen.
  s.g.Bar(-200, -200, -99, -49);  // reaches the screen's top-left corner
  EXPECT_EQ(s.g.GetPixel(0, 0), 2);
  EXPECT_EQ(s.g.GetPixel(1, 1), 2);
  EXPECT_EQ(s.g.GetPixel(2, 1), 0);
}

// The pen, fill and background are all set to other numbers to show that clearing uses none of
// them: it writes number 0, and the background colour is applied through the palette.
TEST(ViewPortTest, ClearViewPortFillsThePortWithNumberZero) {
  Surface s;
  s.g.SetFillStyle(SolidFill, 5);
  s.g.Bar(0, 0, 639, 479);
  s.g.SetColor(7);
  s.g.SetBkColor(9);
  s.g.SetViewPort(10, 450, 210, 470, true);
  s.g.ClearViewPort();
  EXPECT_EQ(CountPixels(s.g, 0, 10, 450, 210, 470), 201 * 21);
  EXPECT_EQ(CountPixels(s.g, 0), 201 * 21) << "nothing outside the port is cleared";
  // With clipping off it still clears just the port.
  s.g.SetViewPort(0, 0, 9, 9, false);
  s.g.ClearViewPort();
  // The square checked is 11 by 11 and the port 10 by 10, so exactly 100 zeros means the extra row
  // and column kept the bar's colour.
  EXPECT_EQ(CountPixels(s.g, 0, 0, 0, 10, 10), 100);
}

TEST(ViewPortTest, PortsOffTheScreenOrInsideOutAreRefused) {
  Surface s;
  s.g.SetViewPort(10, 10, 20, 20, true);
  // Each box breaks one rule: a negative corner, a right edge past 639, a bottom edge past 479, or
  // reversed x or y. A refused call leaves the earlier port in force instead of clamping the new
  // one.
  for (const Box& b : {Box{-1, 0, 10, 10}, Box{0, 0, 640, 10}, Box{0, 0, 10, 480},
                       Box{20, 0, 10, 10}, Box{0, 20, 10, 10}}) {
    s.g.SetViewPort(b.x1, b.y1, b.x2, b.y2, true);
    const ViewPortType port = s.g.GetViewSettings();
    EXPECT_EQ(port.X1, 10) << Name("SetViewPort", b);
    EXPECT_EQ(port.X2, 20) << Name("SetViewPort", b);
  }
}

// ---------------------------------------------------------------------------------------
// Text

// Whether the glyph of c, placed with its top-left at (x, y), is exactly what the screen
// shows in its cell.
bool GlyphAt(const Graph& g, unsigned char c, int x, int y, std::uint8_t colour) {
  const auto& rows = Glyph8x8(c);
  for (int r = 0; r < 8; ++r)
    for (int col = 0; col < 8; ++col) {
      // The highest bit of a row is its leftmost pixel, so a row of 0x18 lights columns 3 and 4.
      const bool on = (rows[static_cast<std::size_t>(r)] & (0x80 >> col)) != 0;
      // Unlit bits must show number 0, so this works only where the cell was black before the text
      // was drawn.
      if (g.GetPixel(x + col, y + r) != (on ? colour : 0)) return false;
    }
  return true;
}

TEST(TextTest, EachCharacterFillsItsOwnCell) {
  Surface s;
  std::string all;
  for (int c = 32; c < 127; ++c) all += static_cast<char>(c);
  s.g.SetColor(14);
  // All 95 characters would need 760 pixels, more than the screen is wide, so 70 go on one line
  // and 25 on the next.
  s.g.OutTextXY(3, 17, all.substr(0, 70));
  s.g.OutTextXY(3, 30, all.substr(70));
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Character 72, for example, is the third on the second line: x = 3 + 8 * 2 = 19, y = 30.
    const int x = 3 + 8 * static_cast<int>(i % 70), y = i < 70 ? 17 : 30;
    EXPECT_TRUE(GlyphAt(s.g, static_cast<unsigned char>(all[i]), x, y, 14)) << "'" << all[i] << "'";
  }
  // Nothing strays outside the two lines of cells.
  EXPECT_EQ(CountNonZero(s.g), CountPixels(s.g, 14, 3, 17, 3 + 8 * 70 - 1, 24) +
                                   CountPixels(s.g, 14, 3, 30, 3 + 8 * 25 - 1, 37));
}

// Space is left out of the loop because it is meant to be blank; 33 to 126 makes 94 characters.
// Bytes outside the printable range must return an empty glyph rather than index past the table.
TEST(TextTest, FontIsOursAndComplete) {
  std::set<std::array<std::uint8_t, 8>> distinct;
  for (int c = 33; c < 127; ++c) {
    const auto& g = Glyph8x8(static_cast<unsigned char>(c));
    EXPECT_NE(g, (std::array<std::uint8_t, 8>{})) << "'" << static_cast<char>(c) << "' is blank";
    distinct.insert(g);
  }
  EXPECT_EQ(distinct.size(), 94u) << "every printable character looks different";
  for (const int c : {0, 9, 31, 127, 128, 200, 255})
    EXPECT_EQ(Glyph8x8(static_cast<unsigned char>(c)), (std::array<std::uint8_t, 8>{})) << c;
  EXPECT_EQ(Glyph8x8(' '), (std::array<std::uint8_t, 8>{}));
}

TEST(TextTest, StatusLineStartsAtThePortCorner) {
  Surface s;
  s.g.SetViewPort(10, 450, 210, 470, true);
  s.g.ClearViewPort();
  const std::string text = "ModifType - Move";
  s.g.OutTextXY(0, 0, text);
  for (std::size_t i = 0; i < text.size(); ++i)
    EXPECT_TRUE(
        GlyphAt(s.g, static_cast<unsigned char>(text[i]), 10 + 8 * static_cast<int>(i), 450, 15))
        << "'" << text[i] << "' at " << i;
  // Sixteen characters of 8 pixels end at column 137, well inside the port, so no text is cut and
  // nothing may be lit beyond these cells.
  EXPECT_EQ(CountNonZero(s.g), CountPixels(s.g, 15, 10, 450, 10 + 8 * 16 - 1, 457));
}

TEST(TextTest, OtherBytesDrawBlankButTakeTheirPlace) {
  Surface s;
  // The literal is split because a hex escape takes every hex digit that follows; written in one
  // piece, the B would become part of \xC8. The two unprintable bytes fill columns 8 to 23, which
  // puts B at 24.
  s.g.OutTextXY(0, 0,
                "A\x01\xC8"
                "B");
  EXPECT_TRUE(GlyphAt(s.g, 'A', 0, 0, 15));
  EXPECT_EQ(CountPixels(s.g, 15, 8, 0, 23, 7), 0);
  EXPECT_TRUE(GlyphAt(s.g, 'B', 24, 0, 15));
}

TEST(TextTest, ClippedPixelByPixel) {
  Surface s;
  // Characters cut by each edge of the screen, and a string that starts far left of it.
  s.g.OutTextXY(636, 0, "H");
  s.g.OutTextXY(100, 476, "H");
  s.g.OutTextXY(-3, 300, "H");
  s.g.OutTextXY(300, -5, "H");
  // 100000 characters of 8 pixels end exactly at column 0, so M starts at 0 and W at 8. The
  // position has to be carried through the whole invisible part of the string.
  s.g.OutTextXY(-8 * 100000, 200, std::string(100000, 'x') + "MW");
  const auto& h = Glyph8x8('H');
  for (int r = 0; r < 8; ++r)
    for (int col = 0; col < 8; ++col) {
      const bool on = (h[static_cast<std::size_t>(r)] & (0x80 >> col)) != 0;
      // Only the visible part of each H is checked: 4 columns at x = 636, 4 rows at y = 476,
      // columns from 3 on at x = -3, and rows from 5 on at y = -5.
      if (col < 4) {
        EXPECT_EQ(s.g.GetPixel(636 + col, r), on ? 15 : 0) << r << "," << col;
      }
      if (r < 4) {
        EXPECT_EQ(s.g.GetPixel(100 + col, 476 + r), on ? 15 : 0) << r << "," << col;
      }
      if (col >= 3) {
        EXPECT_EQ(s.g.GetPixel(col - 3, 300 + r), on ? 15 : 0) << r << "," << col;
      }
      if (r >= 5) {
        EXPECT_EQ(s.g.GetPixel(300 + col, r - 5), on ? 15 : 0) << r << "," << col;
      }
    }
  EXPECT_TRUE(GlyphAt(s.g, 'M', 0, 200, 15));
  EXPECT_TRUE(GlyphAt(s.g, 'W', 8, 200, 15));
  EXPECT_EQ(CountPixels(s.g, 15, 16, 200, 639, 207), 0);

  // In a port, cut at the port's edge.
  Surface p;
  p.g.SetViewPort(10, 450, 13, 470, true);
  p.g.OutTextXY(0, 0, "H");
  EXPECT_EQ(CountNonZero(p.g), CountPixels(p.g, 15, 10, 450, 13, 457));
  // The equality above would also hold if nothing had been drawn, so this makes sure part of the H
  // is there.
  EXPECT_GT(CountNonZero(p.g), 0);
}

// ---------------------------------------------------------------------------------------
// Colours and the background

TEST(ColourTest, NumbersAbove15UseTheirLowFourBits) {
  struct Case {
    std::uint16_t colour;
    std::uint8_t drawn;
  };
  for (const Case c : {Case{65535, 15}, {16, 0}, {17, 1}, {31, 15}, {0x1238, 8}, {15, 15}}) {
    Surface s;
    s.g.SetColor(c.colour);
    s.g.Line(0, 0, 9, 0);
    s.g.Rectangle(0, 2, 9, 4);
    s.g.Ellipse(20, 20, 0, 360, 5, 3);
    s.g.OutTextXY(40, 0, "X");
    s.g.SetFillStyle(SolidFill, c.colour);
    s.g.Bar(60, 0, 69, 9);
    EXPECT_EQ(s.g.GetPixel(9, 0), c.drawn) << "line in " << c.colour;
    EXPECT_EQ(s.g.GetPixel(0, 4), c.drawn) << "rectangle in " << c.colour;
    EXPECT_EQ(s.g.GetPixel(25, 20), c.drawn) << "ellipse in " << c.colour;
    EXPECT_TRUE(GlyphAt(s.g, 'X', 40, 0, c.drawn)) << "text in " << c.colour;
    EXPECT_EQ(s.g.GetPixel(65, 5), c.drawn) << "bar in " << c.colour;
    EXPECT_EQ(s.g.GetColor(), c.colour) << "the pen keeps the number it was given";
  }
}

TEST(ColourTest, BackgroundIsPaletteEntryZero) {
  Surface s;
  s.g.SetBkColor(8);
  // The line is stored as number 8 while the background stays number 0. Both show the same grey
  // until the background changes, and then only the pixels numbered 0 follow it.
  s.g.SetColor(s.g.GetBkColor());  // a figure erased in the background colour
  s.g.Line(0, 0, 9, 0);
  // A copy is needed here; a reference would follow the live framebuffer and the comparison would
  // prove nothing.
  const Graph::Framebuffer before = s.g.Pixels();
  s.g.SetBkColor(9);
  EXPECT_EQ(s.g.GetBkColor(), 9);
  EXPECT_EQ(s.g.Pixels(), before) << "the framebuffer is not touched";
  const Palette shown = s.g.ShownPalette();
  EXPECT_EQ(shown[s.g.GetPixel(0, 0)], (Rgb{0x55, 0x55, 0x55})) << "erased pixels stay dark grey";
  EXPECT_EQ(shown[s.g.GetPixel(0, 1)], (Rgb{0x55, 0x55, 0xFF}))
      << "the background shows light blue";
  for (std::size_t i = 1; i < 16; ++i) EXPECT_EQ(shown[i], VgaPalette()[i]) << i;

  // Unlike pen colours, background numbers above 15 are not reduced to four bits: 17 leaves the
  // background at 9 instead of making it 1.
  for (const std::uint16_t ignored : {16, 17, 255, 65535}) {
    s.g.SetBkColor(ignored);
    EXPECT_EQ(s.g.GetBkColor(), 9) << ignored;
  }
  s.g.SetBkColor(0);
  EXPECT_EQ(s.g.ShownPalette(), VgaPalette());
}

// ---------------------------------------------------------------------------------------
// The changed mark

TEST(ChangedTest, SetByVisibleChangesOnly) {
  struct Case {
    const char* name;
    void (*op)(Graph&);
    bool changes;
  };
  // The mark follows pixels and palette, not calls. Changes to drawing state, shapes that miss the
  // screen, blank text and repainting identical pixels must all leave it clear.
  const Case cases[] = {
      {"line", [](Graph& g) { g.Line(1, 1, 5, 9); }, true},
      {"rectangle", [](Graph& g) { g.Rectangle(1, 1, 5, 9); }, true},
      {"circle", [](Graph& g) { g.Circle(50, 50, 9); }, true},
      {"arc", [](Graph& g) { g.Ellipse(50, 50, 0, 90, 9, 4); }, true},
      {"bar", [](Graph& g) { g.Bar(1, 1, 2, 2); }, true},
      {"text", [](Graph& g) { g.OutTextXY(1, 1, "a"); }, true},
      {"new background", [](Graph& g) { g.SetBkColor(3); }, true},
      {"clear a drawn port", [](Graph& g) { g.ClearViewPort(); }, true},
      {"pen", [](Graph& g) { g.SetColor(4); }, false},
      {"fill style", [](Graph& g) { g.SetFillStyle(SolidFill, 4); }, false},
      {"view port", [](Graph& g) { g.SetViewPort(1, 1, 9, 9, true); }, false},
      {"same background", [](Graph& g) { g.SetBkColor(2); }, false},
      {"ignored background", [](Graph& g) { g.SetBkColor(16); }, false},
      {"line off the screen", [](Graph& g) { g.Line(-100, -5, 900, -1); }, false},
      {"circle around the screen", [](Graph& g) { g.Circle(320, 240, 30000); }, false},
      {"blank text", [](Graph& g) { g.OutTextXY(300, 300, "   "); }, false},
      {"the same pixels again", [](Graph& g) { g.Bar(200, 200, 220, 220); }, false},
  };
  for (const Case& c : cases) {
    Surface s;
    // This set-up gives the later cases something to match: background 2 for "same background", a
    // bar for "the same pixels again", and lit pixels for "clear a drawn port".
    s.g.SetBkColor(2);
    s.g.Bar(200, 200, 220, 220);
    EXPECT_TRUE(s.g.TakeChanged()) << c.name;
    EXPECT_FALSE(s.g.TakeChanged()) << c.name << ": reading clears the mark";
    c.op(s.g);
    // Changed only looks, while TakeChanged also clears the mark, so Changed has to be read first.
    EXPECT_EQ(s.g.Changed(), c.changes) << c.name;
    EXPECT_EQ(s.g.TakeChanged(), c.changes) << c.name;
  }
}

TEST(ChangedTest, TheDisplayPresentsOnlyChangedFrames) {
  Surface s;
  std::int16_t driver = 0, mode = 0;
  s.g.InitGraph(driver, mode, " ");
  s.g.ShowFrame();
  s.g.ShowFrame();
  s.g.Line(0, 0, 5, 5);
  s.g.ShowFrame();
  // All three calls reach the display, but only two present a frame: the first, because starting
  // leaves the surface marked as changed, and the third, because of the line. The second finds
  // nothing new.
  EXPECT_EQ(s.display.shows, 3);
  EXPECT_EQ(s.display.presented, 2);
  EXPECT_EQ(s.display.last_frame, s.g.Pixels());
}

}  // namespace
}  // namespace figedit
