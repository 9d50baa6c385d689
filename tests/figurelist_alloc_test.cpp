// Running out of memory while adding a figure: the list is left exactly as it was and the
// program goes on. The executable has the failing allocator, which can be told to fail one
// coming allocation and counts the blocks alive, so a leak on the failure path shows too.
#include <gtest/gtest.h>

#include "figurelist/figure_list.h"
#include "platform/headless/headless.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/surface_helpers.h"

namespace figedit {
namespace {

using testing::FailAllocationAfter;
using testing::FailureWasReached;
using testing::LiveBlocks;

// A random source that never allocates, so the block count sees only the list.
class FixedRandom final : public RandomSource {
 public:
  void Randomize() override {}
  std::uint16_t Random(std::uint16_t n) override { return n / 2; }
};

TEST(FigureAllocationTest, MakeFigureGivesNullWhenMemoryRunsOut) {
  for (const std::uint8_t kind : {kLineKind, kRectKind, kCircleKind, kEllipseKind}) {
    const long before = LiveBlocks();
    FailAllocationAfter(1);
    const std::unique_ptr<Figure> f = MakeFigure(kind, 0, 0, 10, 1);
    FailAllocationAfter(0);
    EXPECT_EQ(f, nullptr) << int{kind};
    EXPECT_EQ(LiveBlocks(), before) << int{kind};
  }
}

// Add needs a node and a figure; whichever of them cannot be had, nothing changes.
TEST(FigureAllocationTest, FailedAddLeavesTheListAsItWasAndTheProgramGoesOn) {
  HeadlessDisplay display;
  Graph g(display);
  FixedRandom random;
  FigureList list(g, random);
  ASSERT_TRUE(list.Add(kLineKind, 1));
  ASSERT_TRUE(list.Add(kCircleKind, 2));
  list.SetPos(list.Tail());  // a current entry other than the head

  for (const int failing : {1, 2}) {
    for (const std::uint8_t kind : {kLineKind, kRectKind, kCircleKind, kEllipseKind}) {
      SCOPED_TRACE(::testing::Message() << "allocation " << failing << ", kind " << int{kind});
      const FigureList::Position head = list.Head();
      const FigureList::Position tail = list.Tail();
      const FigureList::Position current = list.GetPos();
      const long before = LiveBlocks();

      FailAllocationAfter(failing);
      const bool added = list.Add(kind, 3);
      const bool failure_was_hit = FailureWasReached();
      FailAllocationAfter(0);

      ASSERT_TRUE(failure_was_hit) << "Add made fewer allocations than expected";
      EXPECT_FALSE(added);
      EXPECT_EQ(LiveBlocks(), before) << "nothing leaked";
      EXPECT_EQ(list.Head(), head);
      EXPECT_EQ(list.Tail(), tail);
      EXPECT_EQ(list.GetPos(), current);
      EXPECT_EQ(list.Head()->Prev, nullptr);
      EXPECT_EQ(list.Count(), 2u);
      EXPECT_EQ(testing::CountNonZero(g), 0);
    }
  }

  ASSERT_TRUE(list.Add(kRectKind, 4));
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.Head()->Fig->Color, 4);
  EXPECT_EQ(list.Head()->Next->Prev, list.Head());
  EXPECT_EQ(list.GetPos(), list.Head());
}

}  // namespace
}  // namespace figedit
