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

}  // namespace
}  // namespace figedit
