// Running out of memory while adding a figure: the list is left exactly as it was and the
// program goes on. This file replaces the global allocation functions, so it is a test
// executable of its own; the replacement can be told to fail one coming allocation and
// counts the blocks alive, so a leak on the failure path shows too.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "figurelist/figure_list.h"
#include "platform/headless/headless.h"
#include "tests/support/surface_helpers.h"

// The replacement hands out malloc blocks and frees them itself; the compiler cannot see that
// the two ends match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

int fail_countdown = 0;  // 0: off; n: the n-th allocation from now fails
long live_blocks = 0;

void* Allocate(std::size_t size) noexcept {
  if (fail_countdown > 0 && --fail_countdown == 0) return nullptr;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr) ++live_blocks;
  return p;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  --live_blocks;
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}

namespace figedit {
namespace {

// A random source that never allocates, so the block count sees only the list.
class FixedRandom final : public RandomSource {
 public:
  void Randomize() override {}
  std::uint16_t Random(std::uint16_t n) override { return n / 2; }
};

TEST(FigureAllocationTest, MakeFigureGivesNullWhenMemoryRunsOut) {
  for (const std::uint8_t kind : {kLineKind, kRectKind, kCircleKind, kEllipseKind}) {
    const long before = live_blocks;
    fail_countdown = 1;
    const std::unique_ptr<Figure> f = MakeFigure(kind, 0, 0, 10, 1);
    fail_countdown = 0;
    EXPECT_EQ(f, nullptr) << int{kind};
    EXPECT_EQ(live_blocks, before) << int{kind};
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
      const long before = live_blocks;

      fail_countdown = failing;
      const bool added = list.Add(kind, 3);
      const bool failure_was_hit = fail_countdown == 0;
      fail_countdown = 0;

      ASSERT_TRUE(failure_was_hit) << "Add made fewer allocations than expected";
      EXPECT_FALSE(added);
      EXPECT_EQ(live_blocks, before) << "nothing leaked";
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
