// Clipping: drawing any figure with any clip lights exactly the pixels of the whole figure
// that lie inside the clip, and nothing else changes. The whole figure comes from the
// rasteriser on a canvas that holds all of it (so no clipping is involved) or from the font;
// the oracle cuts it to the clip itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/raster/raster.h"
#include "tests/support/clip_oracle.h"
#include "tests/support/frame_difference.h"
#include "tests/support/surface_helpers.h"

namespace figedit {
namespace {

using test::DrawScene;
using test::ExpectedFrame;
using test::FrameDifference;
using test::Scene;
using i64 = std::int64_t;

struct Surface {
  HeadlessDisplay display;
  Graph g{display};
};

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  bool OneIn(int n) { return Pick(0, n - 1) == 0; }

  // The full screen, a port that clips, or a port with clipping off; some one pixel wide.
  ViewPortType Port() {
    switch (Pick(0, 3)) {
      case 0:
        return ViewPortType{};
      case 1: {
        const int x = Pick(0, 639), y = Pick(0, 479);
        return ViewPortType{x, y, x, y, true};
      }
      default: {
        const int x1 = Pick(0, 639), y1 = Pick(0, 479);
        return ViewPortType{x1, y1, Pick(x1, 639), Pick(y1, 479), !OneIn(3)};
      }
    }
  }

  // Colours that show on black, some with bits above the low four.
  std::uint16_t Colour() {
    return static_cast<std::uint16_t>(Pick(1, 15) + 16 * (OneIn(4) ? Pick(0, 4095) : 0));
  }

  // Mostly near the screen, some across the 16-bit range and its sums, a few anywhere.
  int Coordinate() {
    switch (Pick(0, 7)) {
      case 0:
        return Pick(-32768, 32767);
      case 1:
        return Pick(-65536, 65534);
      case 2:
        return Pick(INT_MIN, INT_MAX);
      default:
        return Pick(-300, 940);
    }
  }

  int Radius() {
    switch (Pick(0, 9)) {
      case 0:
        return Pick(0, 2);  // flattened and one pixel high
      case 1:
        return Pick(600, 40000);
      case 2:
        return Pick(40000, INT_MAX);
      case 3:
        return -Pick(0, 500);
      case 4:
        return OneIn(2) ? INT_MAX : INT_MIN;
      default:
        return Pick(3, 500);
    }
  }

  std::uint16_t Angle() {
    switch (Pick(0, 3)) {
      case 0:
        return static_cast<std::uint16_t>(90 * Pick(0, 4));
      case 1:
        return static_cast<std::uint16_t>(Pick(0, 65535));
      default:
        return static_cast<std::uint16_t>(Pick(0, 359));
    }
  }

  // An ellipse, arc or circle with one of its tips within two pixels of a clip edge.
  Scene EllipseOnAnEdge() {
    Scene s;
    s.port = Port();
    s.colour = Colour();
    s.kind = OneIn(4) ? Scene::Kind::Circle : Scene::Kind::Ellipse;
    s.X2 = Radius();
    s.Y2 = s.kind == Scene::Kind::Circle ? s.X2 : (OneIn(3) ? Pick(0, 2) : Radius());
    s.start = Angle();
    s.end = OneIn(5) ? s.start : Angle();
    const ViewPortType clip = s.port.Clip ? s.port : ViewPortType{};
    const i64 a = s.X2 < 0 ? -i64{s.X2} : s.X2, b = s.Y2 < 0 ? -i64{s.Y2} : s.Y2;
    const int d = Pick(-2, 2);
    i64 cx = Pick(clip.X1 - 20, clip.X2 + 20), cy = Pick(clip.Y1 - 20, clip.Y2 + 20);
    switch (Pick(0, 3)) {
      case 0:  // a left or right tip on the left or right edge
        cx = (OneIn(2) ? clip.X1 : clip.X2) + d + (OneIn(2) ? a : -a);
        break;
      case 1:  // a top or bottom tip on the top or bottom edge
        cy = (OneIn(2) ? clip.Y1 : clip.Y2) + d + (OneIn(2) ? b : -b);
        break;
      default:  // both
        cx = (OneIn(2) ? clip.X1 : clip.X2) + d + (OneIn(2) ? a : -a);
        cy = (OneIn(2) ? clip.Y1 : clip.Y2) + Pick(-2, 2) + (OneIn(2) ? b : -b);
    }
    s.X1 = static_cast<int>(std::clamp<i64>(cx - s.port.X1, INT_MIN, INT_MAX));
    s.Y1 = static_cast<int>(std::clamp<i64>(cy - s.port.Y1, INT_MIN, INT_MAX));
    return s;
  }

  Scene AnyFigure() {
    if (OneIn(3)) return EllipseOnAnEdge();
    Scene s;
    s.port = Port();
    s.colour = Colour();
    s.kind = static_cast<Scene::Kind>(Pick(0, 5));
    s.X1 = Coordinate();
    s.Y1 = Coordinate();
    s.X2 = Coordinate();
    s.Y2 = Coordinate();
    switch (s.kind) {
      case Scene::Kind::Bar:
        s.fill_pattern = static_cast<std::uint16_t>(OneIn(5) ? 0 : 1);
        break;
      case Scene::Kind::Circle:
        s.X2 = Radius();
        break;
      case Scene::Kind::Ellipse:
        s.X2 = Radius();
        s.Y2 = Radius();
        s.start = Angle();
        s.end = Angle();
        break;
      case Scene::Kind::Text:
        s.X1 = Pick(-100, 700);
        s.Y1 = Pick(-10, 490);
        for (int n = Pick(1, 20); n > 0; --n) s.text += static_cast<char>(Pick(1, 255));
        break;
      default:
        break;
    }
    return s;
  }

 private:
  std::mt19937 random_;
};

// Draws the scene onto what the surface holds and checks the frame and the changed mark.
void ExpectScene(Surface& s, const Scene& scene) {
  const Graph::Framebuffer before = s.g.Pixels();
  s.g.TakeChanged();
  DrawScene(s.g, scene);
  const Graph::Framebuffer expected = ExpectedFrame(before, scene);
  const std::string difference = FrameDifference(expected, s.g.Pixels());
  ASSERT_TRUE(difference.empty()) << scene.Describe() << "\n" << difference;
  ASSERT_EQ(s.g.Changed(), expected != before) << scene.Describe();
}

// Many random figures drawn on top of each other, so a stray store anywhere also shows.
TEST(ClippingTest, AnyFigureWithAnyClipLightsItsPixelsInsideTheClip) {
  Generator random(20261222);
  Surface s;
  for (int n = 0; n < 3000; ++n) {
    if (n % 50 == 0) {
      s.g.SetViewPort(0, 0, 639, 479, true);
      s.g.ClearViewPort();
    }
    ASSERT_NO_FATAL_FAILURE(ExpectScene(s, random.AnyFigure())) << "figure " << n;
  }
}

// The same figures on a surface whose changed mark is already set, as in a redraw after its
// first erasing: the stores that then skip working out the mark light the same pixels, and
// the mark stays set.
TEST(ClippingTest, AnyFigureOnASurfaceAlreadyMarkedChangedLightsTheSamePixels) {
  Generator random(20261222);
  Surface s;
  for (int n = 0; n < 3000; ++n) {
    if (n % 50 == 0) {
      s.g.SetViewPort(0, 0, 639, 479, true);
      s.g.ClearViewPort();
    }
    const Scene scene = random.AnyFigure();
    const Graph::Framebuffer before = s.g.Pixels();
    ASSERT_TRUE(s.g.Changed());
    DrawScene(s.g, scene);
    const std::string difference = FrameDifference(ExpectedFrame(before, scene), s.g.Pixels());
    ASSERT_TRUE(difference.empty()) << "figure " << n << ": " << scene.Describe() << "\n"
                                    << difference;
    ASSERT_TRUE(s.g.Changed()) << scene.Describe();
  }
}

// Where an edge cuts a run of pixels near an ellipse's tip, the visible part of the run is
// drawn: tips within two pixels of each edge, for every kind of radius and angle.
TEST(ClippingTest, EllipseTipsOnTheClipEdges) {
  Generator random(7);
  for (int n = 0; n < 4000; ++n) {
    Surface s;
    ASSERT_NO_FATAL_FAILURE(ExpectScene(s, random.EllipseOnAnEdge())) << "figure " << n;
  }
}

TEST(ClippingTest, WideFlatEllipsesCutByTheScreen) {
  struct Case {
    int cx, cy;
    std::uint16_t start, end;
    int a, b;
  };
  const Case cases[] = {
      {599 - 32767, 240, 0, 360, 32767, 1},  // only a 600-pixel stripe near the right tip shows
      {40 + 32767, 240, 0, 360, 32767, 1},   // and the left tip's
      {320, 240, 0, 360, 32767, 1},          // the middle of the flat part only
      {-32000, 100, 0, 180, 32767, 2},        {700, 300, 90, 270, 600, 1},
      {320, 240 + 479, 0, 180, 1, 479},        // tall and thin, its top on the screen's
      {INT_MAX - 1, 200, 0, 360, INT_MAX, 1},  // the left tip of the widest
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.kind = Scene::Kind::Ellipse;
    scene.X1 = c.cx, scene.Y1 = c.cy, scene.X2 = c.a, scene.Y2 = c.b;
    scene.start = c.start, scene.end = c.end;
    Surface s;
    ASSERT_NO_FATAL_FAILURE(ExpectScene(s, scene));
    EXPECT_GT(test::CountNonZero(s.g), 0) << scene.Describe();
  }
}

// A 600 x 1 upper half arc has one pixel in each of its 1201 columns; moved left across the
// screen's left edge five pixels at a time, it loses exactly five pixels a step.
TEST(ClippingTest, ArcMovedAcrossTheLeftEdgeShrinksByItsStep) {
  for (int cx = 39; cx >= -560; cx -= 5) {
    Surface s;
    s.g.Ellipse(cx, 240, 0, 180, 600, 1);
    ASSERT_EQ(test::CountNonZero(s.g), cx + 601) << "centre at x " << cx;
  }
}

// Figures wholly inside the clip take the surface's shortest way to the screen; they must
// light the very pixels the rasteriser lists for them. Every small ellipse and arc, and
// every short line from a point.
TEST(ClippingTest, FiguresWhollyInsideLightTheListedPixels) {
  Surface s;
  const int cx = 320, cy = 240;
  const auto check = [&](const char* what, int x1, int y1, int x2, int y2, const auto& draw,
                         const auto& list) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) ASSERT_EQ(s.g.GetPixel(x, y), 0);
    draw();
    const int width = x2 - x1 + 1;
    std::vector<std::uint8_t> listed(static_cast<std::size_t>(width * (y2 - y1 + 1)));
    list([&](i64 x, i64 y) { listed[static_cast<std::size_t>((y - y1) * width + x - x1)] = 15; });
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        ASSERT_EQ(s.g.GetPixel(x, y), listed[static_cast<std::size_t>((y - y1) * width + x - x1)])
            << what << " at " << x << "," << y;
    s.g.SetFillStyle(SolidFill, 0);
    s.g.Bar(x1, y1, x2, y2);
  };
  const std::pair<std::uint16_t, std::uint16_t> angles[] = {
      {0, 360}, {0, 180},  {90, 270}, {180, 0},  {270, 90},  {0, 90},
      {90, 0},  {45, 225}, {10, 100}, {300, 60}, {200, 201}, {135, 134}};
  for (int a = 1; a <= 40; ++a)
    for (int b = 1; b <= 40; ++b)
      for (const auto& arc : angles) {
        const std::uint16_t start = arc.first, end = arc.second;
        const std::string what = "Ellipse(" + std::to_string(start) + ", " + std::to_string(end) +
                                 ", " + std::to_string(a) + ", " + std::to_string(b) + ")";
        ASSERT_NO_FATAL_FAILURE(check(
            what.c_str(), cx - a, cy - b, cx + a, cy + b,
            [&] { s.g.Ellipse(cx, cy, start, end, a, b); },
            [&](const raster::Visit& visit) {
              raster::EllipsePixels(cx, cy, start, end, a, b, {cx - a, cy - b, cx + a, cy + b},
                                    visit);
            }));
      }
  for (int dx = -45; dx <= 45; ++dx)
    for (int dy = -45; dy <= 45; ++dy) {
      const std::string what = "Line to " + std::to_string(dx) + "," + std::to_string(dy);
      ASSERT_NO_FATAL_FAILURE(check(
          what.c_str(), cx - 45, cy - 45, cx + 45, cy + 45,
          [&] { s.g.Line(cx, cy, cx + dx, cy + dy); },
          [&](const raster::Visit& visit) {
            raster::LinePixels(cx, cy, cx + dx, cy + dy, {0, 0, 639, 479}, visit);
          }));
    }
}

}  // namespace
}  // namespace figedit
