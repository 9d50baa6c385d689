// Running out of memory while adding a figure: the list is left exactly as it was and the
// program goes on. The executable has the failing allocator, which can be told to fail one
// coming allocation and counts the blocks alive, so a leak on the failure path shows too.
#include <gtest/gtest.h>

#include <vector>

#include "figurelist/figure_list.h"
#include "platform/headless/headless.h"
#include "tests/support/editor_harness.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/surface_helpers.h"

namespace figedit {
namespace {

using test::FailAllocationAfter;
using test::FailureWasReached;
using test::LiveBlocks;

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
      EXPECT_EQ(test::CountNonZero(g), 0);
    }
  }

  ASSERT_TRUE(list.Add(kRectKind, 4));
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.Head()->Fig->Color, 4);
  EXPECT_EQ(list.Head()->Next->Prev, list.Head());
  EXPECT_EQ(list.GetPos(), list.Head());
}

// The index beside the list allocates too (its records and buckets grow). Where it cannot, it
// gives up rather than answer wrongly: every query then says so, the list itself is whole,
// and callers walk it. Where it can, it finds exactly the list's figures.
TEST(FigureAllocationTest, AnIndexThatRanOutOfMemoryNeverAnswersWrongly) {
  int gave_up = 0;
  for (int failing = 1; failing <= 12; ++failing) {
    SCOPED_TRACE(::testing::Message() << "allocation " << failing << " of the last Add fails");
    HeadlessDisplay display;
    Graph g(display);
    FixedRandom random;
    FigureList list(g, random);
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(list.Add(static_cast<std::uint8_t>(1 + i % 4), 1));
    FailAllocationAfter(failing);
    list.Add(kRectKind, 2);
    list.Head()->Fig->X = 600;  // into other cells
    list.Reindex(list.Head());
    std::vector<FigureList::Position> found;
    const bool answered = list.Reaching({0, 0, 639, 479}, found);
    FailAllocationAfter(0);
    gave_up += answered ? 0 : 1;
    std::vector<FigureList::Position> walked;
    for (FigureList::Position p = list.Head(); p != nullptr; p = p->Next.get()) walked.push_back(p);
    if (answered) {
      EXPECT_EQ(found, walked);
    } else {
      EXPECT_TRUE(found.empty());
      EXPECT_FALSE(list.Near(320, 240, found));
    }
    EXPECT_EQ(list.Count(), walked.size());
    list.Done();
    EXPECT_EQ(list.Count(), 0u);
    // An emptied list indexes again.
    ASSERT_TRUE(list.Add(kLineKind, 3));
    EXPECT_TRUE(list.Reaching({0, 0, 639, 479}, found));
    EXPECT_EQ(found.size(), 1u);
  }
  EXPECT_GT(gave_up, 0) << "no failure reached the index";
}

}  // namespace
}  // namespace figedit

namespace figedit {
namespace {

// A figure a key asks for that memory cannot be had for is refused, and the editor says so
// once to its host (which puts it in the title) and goes on.
TEST(FigureAllocationTest, AFigureRefusedIsToldToTheHostOnce) {
  test::EditorHarness h;
  ASSERT_EQ(h.Start(), kExitOk);
  h.Key('l');
  EXPECT_FALSE(h.editor.TakeFigureRefused());
  h.keyboard.Type({'r'});
  FailAllocationAfter(1);
  h.Pass();
  const bool hit = FailureWasReached();
  FailAllocationAfter(0);
  ASSERT_TRUE(hit);
  EXPECT_EQ(h.Figures().size(), 1u);
  EXPECT_TRUE(h.editor.TakeFigureRefused());
  EXPECT_FALSE(h.editor.TakeFigureRefused());
  h.Key('c');
  EXPECT_EQ(h.Figures().size(), 2u);
  EXPECT_FALSE(h.editor.TakeFigureRefused());
  h.Stop();
}

}  // namespace
}  // namespace figedit
