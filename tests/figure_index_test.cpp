// The index beside the figure list: the figures it finds for a region or a press must be
// exactly those that testing every figure's box finds, newest first, whatever the boxes
// (huge, off the screen, wrapped) and however often they move.
#include "figurelist/figure_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "figurelist/figure_list.h"
#include "figures/figure.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"

namespace figedit {
namespace {

struct Model {
  std::vector<std::unique_ptr<ListNode>> nodes;  // oldest first
  std::vector<ScreenRect> boxes;
};

std::vector<ListNode*> Expected(const Model& m, const std::function<bool(const ScreenRect&)>& in) {
  std::vector<ListNode*> out;
  for (std::size_t i = m.nodes.size(); i-- > 0;) {
    if (in(m.boxes[i])) out.push_back(m.nodes[i].get());
  }
  return out;
}

TEST(FigureIndexTest, FindsWhatTestingEveryBoxFindsNewestFirst) {
  std::mt19937 rng(99);
  const auto u = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const auto random_box = [&]() {
    const int kind = u(0, 9);
    int x = u(-100, 740), y = u(-100, 580);
    int w = u(0, 80), h = u(0, 80);
    if (kind == 0) {  // huge, reaching over the screen
      x = u(-40000, 600);
      y = u(-40000, 400);
      w = u(1000, 70000);
      h = u(1000, 70000);
    } else if (kind == 1) {  // far off the screen, as wrapped coordinates put it
      x = u(-32768, -2000);
    } else if (kind == 2) {  // a point or a line
      (u(0, 1) == 0 ? w : h) = 0;
    }
    return ScreenRect{x, y, x + w, y + h};
  };

  FigureIndex index;
  Model m;
  std::vector<ListNode*> got;
  for (int step = 0; step < 6000; ++step) {
    const int what = u(0, 9);
    if (what < 4 || m.nodes.empty()) {
      m.nodes.push_back(std::make_unique<ListNode>());
      m.boxes.push_back(random_box());
      index.Insert(*m.nodes.back(), m.boxes.back());
    } else if (what < 7) {
      // Moves, mostly small ones that stay in the same cells.
      const auto i = static_cast<std::size_t>(u(0, static_cast<int>(m.nodes.size()) - 1));
      ScreenRect& b = m.boxes[i];
      if (u(0, 3) == 0) {
        b = random_box();
      } else {
        const int dx = u(-5, 5), dy = u(-5, 5);
        b = {b.X1 + dx, b.Y1 + dy, b.X2 + dx, b.Y2 + dy};
      }
      index.Update(*m.nodes[i], b);
    } else if (what < 8) {
      const auto i = static_cast<std::size_t>(u(0, static_cast<int>(m.nodes.size()) - 1));
      index.Remove(*m.nodes[i]);
      m.nodes.erase(m.nodes.begin() + static_cast<std::ptrdiff_t>(i));
      m.boxes.erase(m.boxes.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (what < 9) {
      const int x1 = u(0, 639), y1 = u(0, 479);
      const ScreenRect r{x1, y1, std::min(639, x1 + u(0, 200)), std::min(479, y1 + u(0, 60))};
      ASSERT_TRUE(index.Reaching(r, got));
      ASSERT_EQ(got, Expected(m, [&](const ScreenRect& b) { return b.Meets(r); }))
          << "step " << step;
    } else {
      const int x = u(0, 639), y = u(0, 479);
      ASSERT_TRUE(index.Near(x, y, got));
      const int k = FigureIndex::kPickMargin;
      ASSERT_EQ(got, Expected(m,
                              [&](const ScreenRect& b) {
                                return b.X1 - k <= x && x <= b.X2 + k && b.Y1 - k <= y &&
                                       y <= b.Y2 + k;
                              }))
          << "step " << step;
    }
    ASSERT_EQ(index.Size(), m.nodes.size());
  }
  // Off the screen a press cannot be answered: the caller walks the list.
  EXPECT_FALSE(index.Near(-1, 10, got));
  EXPECT_FALSE(index.Near(10, 480, got));
  index.Clear();
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_TRUE(index.Reaching({0, 0, 639, 479}, got));
  EXPECT_TRUE(got.empty());
}

// Where the outline test says a figure misses a rectangle, drawing it there lights nothing;
// and it does skip a good part of the figures whose box alone meets the rectangle.
TEST(FigureIndexTest, OutlineTestSkipsOnlyFiguresThatDrawNothingThere) {
  std::mt19937 rng(4);
  const auto u = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  HeadlessDisplay display;
  Graph g(display);
  int skipped = 0, meeting = 0;
  for (int t = 0; t < 20000; ++t) {
    const auto kind = static_cast<std::uint8_t>(u(1, 4));
    const auto x = static_cast<std::int16_t>(u(-50, 690)),
               y = static_cast<std::int16_t>(u(-50, 530));
    std::unique_ptr<Figure> f = MakeFigure(kind, x, y, 10, 1);
    const bool thin = u(0, 4) == 0;
    f->W = static_cast<std::int16_t>(thin ? u(-3, 3) : u(-120, 120));
    f->H = static_cast<std::int16_t>(u(0, 4) == 0 ? u(-3, 3) : u(-90, 90));
    if (u(0, 30) == 0) f->W = static_cast<std::int16_t>(u(-32768, 32767));
    if (auto* e = dynamic_cast<EllipseFigure*>(f.get())) {
      e->StartAngle = static_cast<std::uint16_t>(u(0, 65535));
      e->EndAngle = static_cast<std::uint16_t>(u(0, 65535));
    }
    const int rx = u(0, 639), ry = u(0, 479);
    const ScreenRect r{rx, ry, std::min(639, rx + u(0, 60)), std::min(479, ry + u(0, 40))};
    if (!FigureBox(*f, kind).Meets(r)) continue;
    ++meeting;
    if (OutlineMayReach(*f, kind, r)) continue;
    ++skipped;
    g.SetFillStyle(SolidFill, 0);
    g.Bar(r.X1, r.Y1, r.X2, r.Y2);
    g.BeginRepair(r);
    f->Draw(g, 7);
    g.EndRepair();
    for (int py = r.Y1; py <= r.Y2; ++py) {
      for (int px = r.X1; px <= r.X2; ++px) {
        ASSERT_EQ(g.GetPixel(px, py), 0)
            << "kind " << int{kind} << " at " << f->X << "," << f->Y << " extents " << f->W << ","
            << f->H << " lights " << px << "," << py;
      }
    }
  }
  EXPECT_GT(skipped, meeting / 10) << skipped << " of " << meeting;
}

struct BoxCase {
  const char* name;
  std::unique_ptr<Figure> figure;
  std::uint8_t kind;
  ScreenRect box;
};

TEST(FigureIndexTest, FigureBoxesHoldWhatEachKindDraws) {
  const auto line = [](int x, int y, int w, int h) {
    auto f =
        std::make_unique<LineFigure>(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                     std::int16_t{0}, std::uint16_t{1});
    f->W = static_cast<std::int16_t>(w);
    f->H = static_cast<std::int16_t>(h);
    return f;
  };
  auto circle = std::make_unique<CircleFigure>(std::int16_t{100}, std::int16_t{50},
                                               std::int16_t{-32768}, std::uint16_t{1});
  auto arc = std::make_unique<EllipseFigure>(std::int16_t{300}, std::int16_t{200}, std::int16_t{10},
                                             std::uint16_t{1});
  arc->H = -12;
  std::vector<BoxCase> cases;
  cases.push_back({"line backwards", line(50, 60, -20, -70), kLineKind, {30, -10, 50, 60}});
  // The sums are taken in int, as Draw passes them: no 16-bit wrap.
  cases.push_back({"line past 32767", line(32000, 0, 32000, 5), kLineKind, {32000, 0, 64000, 5}});
  cases.push_back({"rectangle", line(5, 5, 10, -3), kRectKind, {5, 2, 15, 5}});
  cases.push_back({"circle of the most negative radius",
                   std::move(circle),
                   kCircleKind,
                   {100 - 32768, 50 - 32768, 100 + 32768, 50 + 32768}});
  cases.push_back(
      {"arc of a negative y radius", std::move(arc), kEllipseKind, {270, 188, 330, 212}});
  for (const BoxCase& c : cases) {
    EXPECT_EQ(FigureBox(*c.figure, c.kind), c.box) << c.name;
  }
}

}  // namespace
}  // namespace figedit
