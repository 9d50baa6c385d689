// The surface's record of where it was drawn on: the damage a redraw repairs, the rectangle a
// display uploads, and repairs cut to a rectangle.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/damage.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "tests/support/frame_difference.h"

namespace figedit {
namespace {

constexpr ScreenRect kScreen{0, 0, 639, 479};

struct Surface {
  HeadlessDisplay display;
  Graph g{display};
  Surface() {
    g.TakeChanged();
    g.ClearDamage();
  }
};

bool InDamage(const DamageRegion& d, int x, int y) {
  for (const ScreenRect& r : d) {
    if (r.Holds(ScreenRect{x, y, x, y})) return true;
  }
  return false;
}

ScreenRect Bounds(const DamageRegion& d) {
  ScreenRect u;
  for (const ScreenRect& r : d) u = Union(u, r);
  return u;
}

// Where the frames differ outside the damage or the changed rectangle, or "": the pixels
// both cover are compared as equal.
std::string UncoveredChange(const Graph::Framebuffer& before, const Graph& g) {
  Graph::Framebuffer after = g.Pixels();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::size_t i =
          static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
      if (InDamage(g.Damage(), x, y) && g.ChangedRect().Holds(ScreenRect{x, y, x, y})) {
        after[i] = before[i];
      }
    }
  }
  return test::FrameDifference(before, after);
}

struct PrimitiveCase {
  const char* name;
  std::function<void(Graph&)> draw;
  ScreenRect bounds;  // the call's bounds cut to the clip rectangle: what damage must be
};

TEST(DamageTest, EachCallDamagesItsClippedBoundsAndHoldsEveryChangedPixel) {
  const std::vector<PrimitiveCase> cases = {
      {"line", [](Graph& g) { g.Line(100, 50, 20, 90); }, {20, 50, 100, 90}},
      {"line cut by the screen", [](Graph& g) { g.Line(-300, -10, 700, 300); }, {0, 0, 639, 300}},
      {"line off the screen", [](Graph& g) { g.Line(-30, -10, -5, -90); }, {}},
      {"rectangle", [](Graph& g) { g.Rectangle(300, 200, 250, 180); }, {250, 180, 300, 200}},
      {"bar", [](Graph& g) { g.Bar(10, 10, 30, 30); }, {10, 10, 30, 30}},
      {"circle", [](Graph& g) { g.Circle(320, 240, -19); }, {301, 221, 339, 259}},
      {"huge circle", [](Graph& g) { g.Circle(320, 240 + 32767, 32767); }, {0, 240, 639, 479}},
      {"arc", [](Graph& g) { g.Ellipse(600, 470, 0, 180, 60, 30); }, {540, 440, 639, 479}},
      {"arc of wrapped angles",
       [](Graph& g) { g.Ellipse(50, 50, 65531, 7, 20, 70); },
       {30, 0, 70, 120}},
      {"text", [](Graph& g) { g.OutTextXY(630, 100, "Move"); }, {630, 100, 639, 107}},
      {"status line port",
       [](Graph& g) {
         g.SetViewPort(10, 450, 210, 470, true);
         g.ClearViewPort();
         g.OutTextXY(0, 0, "ModifType - Size");
         g.SetViewPort(0, 0, 639, 479, true);
       },
       {10, 450, 210, 470}},
      {"port without clipping",
       [](Graph& g) {
         g.SetViewPort(600, 400, 639, 479, false);
         g.Line(0, 0, -100, 100);
         g.SetViewPort(0, 0, 639, 479, true);
       },
       {500, 400, 600, 479}},
  };
  for (const PrimitiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s;
    const Graph::Framebuffer before = s.g.Pixels();
    s.g.SetColor(5);
    s.g.SetFillStyle(SolidFill, 6);
    c.draw(s.g);
    EXPECT_EQ(UncoveredChange(before, s.g), "");
    EXPECT_EQ(Bounds(s.g.Damage()), c.bounds);
    EXPECT_TRUE(s.g.ChangedRect().Holds(c.bounds));
  }
}

TEST(DamageTest, StartAndBackgroundDamageTheWholeScreenAndTakeChangedEmptiesTheRectangle) {
  HeadlessDisplay display;
  Graph g{display};
  EXPECT_TRUE(g.Damage().Covers(kScreen)) << "before anything is drawn";
  g.ClearDamage();
  EXPECT_TRUE(g.TakeChanged());
  EXPECT_TRUE(g.ChangedRect().Empty());

  g.SetBkColor(3);
  EXPECT_TRUE(g.Damage().Covers(kScreen));
  EXPECT_EQ(g.ChangedRect(), kScreen);
  g.ClearDamage();
  g.TakeChanged();
  g.SetBkColor(3);  // no change, no damage
  g.SetBkColor(16);
  EXPECT_TRUE(g.Damage().Empty());
  EXPECT_TRUE(g.ChangedRect().Empty());

  std::int16_t driver = 0, mode = 0;
  g.InitGraph(driver, mode, " ");
  EXPECT_TRUE(g.Damage().Covers(kScreen));
  EXPECT_EQ(g.ChangedRect(), kScreen);
}

TEST(DamageTest, ExplicitDamageIsCutToTheScreen) {
  Surface s;
  s.g.AddDamage({-50, 470, 20, 900});
  EXPECT_EQ(Bounds(s.g.Damage()), (ScreenRect{0, 470, 20, 479}));
  s.g.ClearDamage();
  s.g.AddDamage({700, 0, 800, 10});
  EXPECT_TRUE(s.g.Damage().Empty());
}

TEST(DamageTest, ARepairWritesOnlyInsideItsRectangleAndAddsNoDamage) {
  Surface s;
  const ScreenRect repair{300, 220, 340, 250};
  s.g.SetColor(9);
  s.g.BeginRepair(repair);
  s.g.Circle(320, 240, 25);
  s.g.Line(0, 0, 639, 479);
  s.g.Rectangle(310, 200, 400, 245);
  s.g.EndRepair();
  EXPECT_TRUE(s.g.Damage().Empty());
  EXPECT_TRUE(s.g.ChangedRect().Holds(repair));
  int inside = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (s.g.GetPixel(x, y) == 0) continue;
      ASSERT_TRUE(repair.Holds({x, y, x, y})) << x << "," << y;
      ++inside;
    }
  }
  EXPECT_GT(inside, 40);
  // After the repair drawing reaches the whole screen again.
  s.g.Line(0, 0, 639, 0);
  EXPECT_EQ(s.g.GetPixel(0, 0), 9);
  EXPECT_EQ(Bounds(s.g.Damage()), (ScreenRect{0, 0, 639, 0}));
}

// A masked store writes its pixels as drawing their colours would: kept pixels stay, the
// others take the low four bits, and the changed mark is set where a number changes.
TEST(DamageTest, AMaskedStoreWritesItsPixelsAndMarksChangesAsDrawingWould) {
  constexpr std::uint8_t U = kKeepPixel;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> layer;  // 3 x 2, row by row
    std::vector<std::uint8_t> shows;  // afterwards, over a ground of 5
    bool changed;
  };
  const std::vector<Case> cases = {
      {"all kept", {U, U, U, U, U, U}, {5, 5, 5, 5, 5, 5}, false},
      {"the ground's colour again", {5, U, 5, U, 5, 5}, {5, 5, 5, 5, 5, 5}, false},
      {"new colours, above 15 by their low four bits",
       {0, U, 15, U, 7 | 0x10, U},
       {0, 5, 15, 5, 7, 5},
       true},
  };
  const ScreenRect r{100, 200, 102, 201};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s;
    s.g.SetFillStyle(SolidFill, 5);
    s.g.Bar(90, 190, 110, 210);
    s.g.TakeChanged();
    s.g.ClearDamage();
    const std::uint64_t calls = s.g.DrawCalls();
    s.g.StoreMasked(r, c.layer.data(), 3);
    EXPECT_EQ(s.g.DrawCalls(), calls + 1);
    EXPECT_EQ(s.g.Changed(), c.changed);
    std::vector<std::uint8_t> shows;
    for (int y = r.Y1; y <= r.Y2; ++y) {
      for (int x = r.X1; x <= r.X2; ++x) shows.push_back(s.g.GetPixel(x, y));
    }
    EXPECT_EQ(shows, c.shows);
    EXPECT_EQ(Bounds(s.g.Damage()), r);
    EXPECT_EQ(s.g.GetPixel(99, 200), 5);
    EXPECT_EQ(s.g.GetPixel(103, 201), 5);
  }
}

// Stored inside a repair, a masked store is cut to the repair rectangle and the port like
// drawing, reads its rows with the given stride and adds no damage.
TEST(DamageTest, AMaskedStoreIsCutToTheRepairAndThePort) {
  Surface s;
  std::vector<std::uint8_t> layer(10 * 4, kKeepPixel);
  for (std::size_t i = 0; i < layer.size(); ++i) layer[i] = static_cast<std::uint8_t>(i % 16);
  const ScreenRect r{20, 30, 27, 33};  // 8 wide, rows 10 apart
  s.g.SetViewPort(0, 0, 25, 479, true);
  s.g.BeginRepair({22, 31, 639, 32});
  s.g.StoreMasked(r, layer.data(), 10);
  s.g.EndRepair();
  s.g.SetViewPort(0, 0, 639, 479, true);
  EXPECT_TRUE(s.g.Damage().Empty());
  for (int y = 28; y <= 35; ++y) {
    for (int x = 18; x <= 30; ++x) {
      const bool inside = x >= 22 && x <= 25 && y >= 31 && y <= 32;
      const int want = inside ? (10 * (y - r.Y1) + (x - r.X1)) % 16 : 0;
      EXPECT_EQ(s.g.GetPixel(x, y), want) << x << "," << y;
    }
  }
}

// Many calls of every kind, in random ports: however the rectangles merge, every changed
// pixel stays inside the damage and the changed rectangle.
TEST(DamageTest, RandomCallsNeverChangeAPixelOutsideTheDamage) {
  std::mt19937 rng(20261222);
  const auto u = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 40; ++round) {
    Surface s;
    s.g.SetFillStyle(SolidFill, 3);
    s.g.Bar(0, 0, 639, 479);
    s.g.TakeChanged();
    s.g.ClearDamage();
    const Graph::Framebuffer before = s.g.Pixels();
    const int calls = u(1, 25);
    for (int i = 0; i < calls; ++i) {
      s.g.SetColor(static_cast<std::uint16_t>(u(0, 20)));
      if (u(0, 5) == 0) {
        const int x1 = u(0, 600), y1 = u(0, 440);
        s.g.SetViewPort(x1, y1, u(x1, 639), u(y1, 479), u(0, 1) == 1);
      }
      const int x = u(-100, 740), y = u(-100, 580);
      switch (u(0, 5)) {
        case 0:
          s.g.Line(x, y, x + u(-200, 200), y + u(-200, 200));
          break;
        case 1:
          s.g.Rectangle(x, y, x + u(-90, 90), y + u(-90, 90));
          break;
        case 2:
          s.g.Circle(x, y, u(-60, 60));
          break;
        case 3:
          s.g.Ellipse(x, y, static_cast<std::uint16_t>(u(0, 65535)),
                      static_cast<std::uint16_t>(u(0, 65535)), u(-80, 80), u(-80, 80));
          break;
        case 4:
          s.g.SetFillStyle(SolidFill, static_cast<std::uint16_t>(u(0, 15)));
          s.g.Bar(x, y, x + u(-40, 40), y + u(-40, 40));
          break;
        default:
          s.g.OutTextXY(x, y, "ModifType - Aux");
          break;
      }
    }
    ASSERT_EQ(UncoveredChange(before, s.g), "") << "round " << round;
    EXPECT_LE(s.g.Damage().Count(), DamageRegion::kMaxRects);
  }
}

TEST(DamageRegionTest, MergesWhatOverlapsKeepsApartWhatDoesNotAndStaysSmall) {
  DamageRegion d;
  d.Add({10, 10, 30, 30});
  d.Add({15, 15, 35, 35});  // mostly overlapping: the union costs less than the two apart
  ASSERT_EQ(d.Count(), 1);
  EXPECT_EQ(*d.begin(), (ScreenRect{10, 10, 35, 35}));
  d.Add({30, 30, 50, 50});  // a corner's overlap: kept apart
  EXPECT_EQ(d.Count(), 2);
  d.Clear();
  d.Add({10, 10, 35, 35});
  d.Add({15, 15, 20, 20});  // held already
  d.Add({});                // empty
  EXPECT_EQ(d.Count(), 1);
  d.Add({10, 450, 210, 470});  // far away: kept apart
  EXPECT_EQ(d.Count(), 2);
  for (int i = 0; i < 20; ++i) d.Add({100 + 25 * i, 200, 110 + 25 * i, 210});
  EXPECT_LE(d.Count(), DamageRegion::kMaxRects);
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(d.Covers({100 + 25 * i, 200, 110 + 25 * i, 210})) << i;
  }
  EXPECT_TRUE(d.Covers({10, 450, 210, 470}));
  EXPECT_TRUE(d.Covers({10, 10, 35, 35}));
}

}  // namespace
}  // namespace figedit
