// The program's icon: drawn inside its square only, at every size, with every figure's colour.
#include "packaging/icon/icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "platform/graph.h"
#include "platform/headless/headless.h"

namespace figedit {
namespace {

TEST(IconTest, DrawsInsideItsSquareOnlyAndLeavesTheScreenAsItWas) {
  const int sizes[] = {1, 2, 16, 22, 24, 32, 48, 64, 128, 256, 480};
  for (const int size : sizes) {
    SCOPED_TRACE(testing::Message() << "size " << size);
    HeadlessDisplay display;
    Graph g(display);
    g.SetFillStyle(SolidFill, 5);
    g.Bar(0, 0, g.GetMaxX(), g.GetMaxY());

    DrawIcon(g, size);

    int outside = 0;
    std::set<int> inside;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (x < size && y < size) {
          inside.insert(g.GetPixel(x, y));
        } else {
          outside += g.GetPixel(x, y) != 5 ? 1 : 0;
        }
      }
    }
    EXPECT_EQ(outside, 0) << "pixels changed outside the icon";
    EXPECT_EQ(inside.count(5), 0u) << "the whole square is painted";
    if (size >= 16) {
      // Background, colour square, arc, circle, line, rectangle, pointer square.
      EXPECT_EQ(inside, (std::set<int>{0, 2, 10, 11, 12, 14, 15}));
    }
    EXPECT_EQ(g.ShownPalette()[0], VgaPalette()[8]) << "on the editor's dark grey";

    const ViewPortType port = g.GetViewSettings();
    EXPECT_EQ(port.X1, 0);
    EXPECT_EQ(port.Y1, 0);
    EXPECT_EQ(port.X2, kScreenWidth - 1);
    EXPECT_EQ(port.Y2, kScreenHeight - 1);
  }
}

}  // namespace
}  // namespace figedit
