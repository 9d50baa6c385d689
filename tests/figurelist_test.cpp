// The figure list: creation at a random place, walks from the newest to the oldest, the
// current position, deletion and Done.
#include "figurelist/figure_list.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/std_random.h"
#include "tests/support/surface_helpers.h"

namespace figedit {
namespace {

using test::CountNonZero;
using test::CountPixels;

constexpr std::uint8_t kBk = 8;

class FigureListTest : public ::testing::Test {
 protected:
  FigureListTest() { g.SetBkColor(kBk); }

  // Adds a line whose start lies at x = 269 + offset, y = 189, so the lines of one test
  // are apart from each other.
  void AddLineAt(int offset, std::uint16_t colour) {
    random.Push({static_cast<std::uint16_t>(offset), 0, 0});
    ASSERT_TRUE(list.Add(kLineKind, colour));
  }

  // The colours from the newest to the oldest, walked with First and Next; checks the
  // back links, Head and Tail on the way.
  std::vector<std::uint16_t> Walk() {
    std::vector<std::uint16_t> colours;
    const FigureList::Position saved = list.GetPos();
    ListNode* newer = nullptr;
    list.First();
    EXPECT_EQ(list.GetPos(), list.Head());
    Figure* f = nullptr;
    std::uint8_t kind = 0;
    while (list.GetCurrent(f, kind)) {
      EXPECT_EQ(list.GetPos()->Prev, newer) << "back link of entry " << colours.size();
      newer = list.GetPos();
      colours.push_back(f->Color);
      EXPECT_TRUE(list.Next());
    }
    EXPECT_EQ(list.Tail(), newer);
    EXPECT_EQ(list.Count(), colours.size());
    list.SetPos(saved);
    return colours;
  }

  std::uint16_t CurrentColour() {
    Figure* f = nullptr;
    std::uint8_t kind = 0;
    if (!list.GetCurrent(f, kind)) return 0xDEAD;
    return f->Color;
  }

  HeadlessDisplay display;
  Graph g{display};
  ScriptedRandom random;
  FigureList list{g, random};
};

TEST_F(FigureListTest, StartsEmptyAndSeedsTheGeneratorOnce) {
  EXPECT_EQ(random.randomizes, 1);
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Tail(), nullptr);
  EXPECT_EQ(list.Count(), 0u);
  list.First();
  Figure* f = nullptr;
  std::uint8_t kind = 0;
  EXPECT_FALSE(list.GetCurrent(f, kind));
  EXPECT_FALSE(list.Next());
  EXPECT_TRUE(random.requested.empty());
}

TEST_F(FigureListTest, AddDrawsXThenYThenSizeInTheirRanges) {
  struct Case {
    const char* name;
    std::uint16_t rx, ry, rs;
    std::int16_t x, y, size;
  };
  const std::vector<Case> cases = {
      {"lowest", 0, 0, 0, 269, 189, 10},
      {"highest", 99, 99, 9, 368, 288, 19},
      {"distinct draws", 7, 33, 4, 276, 222, 14},
  };
  for (const Case& c : cases) {
    random.requested.clear();
    random.Push({c.rx, c.ry, c.rs});
    ASSERT_TRUE(list.Add(kRectKind, 3)) << c.name;
    EXPECT_EQ(random.requested, (std::vector<std::uint16_t>{100, 100, 10})) << c.name;
    Figure* f = nullptr;
    std::uint8_t kind = 0;
    ASSERT_TRUE(list.GetCurrent(f, kind)) << c.name;
    EXPECT_EQ(f->X, c.x) << c.name;
    EXPECT_EQ(f->Y, c.y) << c.name;
    EXPECT_EQ(f->W, c.size) << c.name;
    EXPECT_EQ(f->H, c.size) << c.name;
  }
}

TEST_F(FigureListTest, AddMakesTheKindCurrentUndrawnAndUnselected) {
  struct Case {
    std::uint8_t kind;
    std::int16_t w;
  };
  for (const Case c :
       {Case{kLineKind, 12}, Case{kRectKind, 12}, Case{kCircleKind, 12}, Case{kEllipseKind, 32}}) {
    random.Push({50, 50, 2});
    ASSERT_TRUE(list.Add(c.kind, 6));
    Figure* f = nullptr;
    std::uint8_t kind = 0;
    ASSERT_TRUE(list.GetCurrent(f, kind));
    EXPECT_EQ(list.GetPos(), list.Head());
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(f->X, 319);
    EXPECT_EQ(f->Y, 239);
    EXPECT_EQ(f->W, c.w) << int{c.kind};
    EXPECT_EQ(f->H, 12);
    EXPECT_EQ(f->Color, 6);
    EXPECT_FALSE(f->Selected);
    EXPECT_EQ(f->ModifType, kMoveMode);
    EXPECT_EQ(f->MaxModifType, c.kind == kEllipseKind ? kAuxMode : kSizeMode);
  }
  EXPECT_NE(dynamic_cast<EllipseFigure*>(list.Head()->Fig.get()), nullptr);
  EXPECT_NE(dynamic_cast<LineFigure*>(list.Tail()->Fig.get()), nullptr);
  EXPECT_EQ(CountNonZero(g), 0) << "Add draws nothing";
}

TEST_F(FigureListTest, WalkGoesFromTheNewestToTheOldest) {
  for (std::uint16_t c = 1; c <= 4; ++c) AddLineAt(c * 20, c);
  EXPECT_EQ(CurrentColour(), 4) << "the last added is current";
  EXPECT_EQ(Walk(), (std::vector<std::uint16_t>{4, 3, 2, 1}));
}

TEST_F(FigureListTest, NextOnTheOldestLeavesNoCurrentThenFails) {
  AddLineAt(0, 1);
  AddLineAt(30, 2);
  list.First();
  EXPECT_TRUE(list.Next());
  EXPECT_EQ(CurrentColour(), 1);
  EXPECT_TRUE(list.Next()) << "Next of the oldest succeeds";
  EXPECT_EQ(list.GetPos(), nullptr);
  Figure* f = nullptr;
  std::uint8_t kind = 0;
  EXPECT_FALSE(list.GetCurrent(f, kind));
  EXPECT_FALSE(list.Next());
  EXPECT_EQ(list.GetPos(), nullptr);
  list.First();
  EXPECT_EQ(CurrentColour(), 2);
}

TEST_F(FigureListTest, GetPosAndSetPosPutThePositionBack) {
  AddLineAt(0, 1);
  AddLineAt(30, 2);
  AddLineAt(60, 3);
  list.First();
  list.Next();
  const FigureList::Position middle = list.GetPos();
  EXPECT_EQ(CurrentColour(), 2);
  list.First();
  while (list.Next()) {
  }
  list.SetPos(middle);
  EXPECT_EQ(CurrentColour(), 2);
  list.SetPos(nullptr);
  Figure* f = nullptr;
  std::uint8_t kind = 0;
  EXPECT_FALSE(list.GetCurrent(f, kind));
}

TEST_F(FigureListTest, DeletionChoosesTheOlderElseTheNewerAndHidesTheFigure) {
  struct Case {
    const char* name;
    int steps;  // Next calls from the newest to reach the entry to delete
    std::uint16_t deleted;
    std::uint16_t current_after;
    std::vector<std::uint16_t> left;
  };
  const std::vector<Case> cases = {
      {"head", 0, 3, 2, {2, 1}},
      {"middle", 1, 2, 1, {3, 1}},
      {"tail", 2, 1, 2, {3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.Done();
    g.ClearViewPort();
    AddLineAt(0, 1);  // lines start at x = 269, 299 and 329
    AddLineAt(30, 2);
    AddLineAt(60, 3);
    list.First();
    Figure* f = nullptr;
    std::uint8_t kind = 0;
    while (list.GetCurrent(f, kind)) {
      f->Show(g);
      list.Next();
    }
    list.First();
    for (int i = 0; i < c.steps; ++i) list.Next();
    ASSERT_EQ(CurrentColour(), c.deleted);
    ASSERT_TRUE(list.GetCurrent(f, kind));
    const int x = f->X;
    ASSERT_EQ(g.GetPixel(x, 189), c.deleted);

    list.DeleteCurrent();
    EXPECT_EQ(CurrentColour(), c.current_after);
    EXPECT_EQ(Walk(), c.left);
    EXPECT_EQ(g.GetPixel(x, 189), kBk) << "hidden in the background colour";
    EXPECT_EQ(CountPixels(g, kBk), 11) << "the whole line erased, nothing else";
  }
}

TEST_F(FigureListTest, DeletingDownToEmpty) {
  AddLineAt(0, 1);
  AddLineAt(30, 2);
  list.First();
  list.Next();  // the oldest
  list.DeleteCurrent();
  EXPECT_EQ(CurrentColour(), 2) << "the next newer becomes current";
  EXPECT_EQ(list.Head(), list.Tail());
  list.DeleteCurrent();
  EXPECT_EQ(list.GetPos(), nullptr);
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Tail(), nullptr);
  EXPECT_EQ(list.Count(), 0u);
  list.DeleteCurrent();  // nothing to delete
  EXPECT_EQ(list.Count(), 0u);
  AddLineAt(0, 5);
  EXPECT_EQ(Walk(), (std::vector<std::uint16_t>{5}));
}

TEST_F(FigureListTest, DeleteWithNoCurrentEntryChangesNothing) {
  AddLineAt(0, 1);
  AddLineAt(30, 2);
  list.SetPos(nullptr);
  list.DeleteCurrent();
  EXPECT_EQ(Walk(), (std::vector<std::uint16_t>{2, 1}));
  EXPECT_EQ(CountNonZero(g), 0) << "nothing hidden";
}

TEST_F(FigureListTest, DoneHidesAndDestroysEveryFigureForAnyLength) {
  for (const int n : {0, 1, 2, 5}) {
    SCOPED_TRACE(n);
    g.ClearViewPort();
    for (int i = 0; i < n; ++i) AddLineAt(i * 20, static_cast<std::uint16_t>(i + 1));
    list.SetPos(list.Tail());  // Done starts from the newest wherever the position is
    list.Done();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    EXPECT_EQ(list.GetPos(), nullptr);
    EXPECT_EQ(CountPixels(g, kBk), 11 * n) << "each line hidden";
  }
  AddLineAt(0, 4);
  EXPECT_EQ(Walk(), (std::vector<std::uint16_t>{4})) << "usable after Done";
}

TEST(FigureListLifetimeTest, DestructionDrawsNothing) {
  // A list may outlive its surface's use (a kept state being thrown away): only Done draws.
  HeadlessDisplay display;
  Graph g(display);
  g.SetBkColor(kBk);
  ScriptedRandom random{0, 0, 0, 30, 0, 0};
  {
    FigureList list(g, random);
    ASSERT_TRUE(list.Add(kLineKind, 1));
    ASSERT_TRUE(list.Add(kLineKind, 2));
  }
  EXPECT_EQ(test::CountPixels(g, kBk), 0);
}

// Builds a long list and destroys it, with Done and with the destructor, on a thread with a
// small stack: a chain of owners destroyed recursively would overflow it.
void* BuildAndDestroyLongList(void* result) {
  // The surface is far larger than the stack.
  const auto display = std::make_unique<HeadlessDisplay>();
  const auto g = std::make_unique<Graph>(*display);
  ScriptedRandom random;
  constexpr std::size_t kLength = 50000;
  bool ok = true;
  {
    FigureList list(*g, random);
    for (std::size_t i = 0; i < kLength; ++i) ok = ok && list.Add(kLineKind, 1);
    ok = ok && list.Count() == kLength;
    list.Done();
    ok = ok && list.Count() == 0;
    for (std::size_t i = 0; i < kLength; ++i) ok = ok && list.Add(kLineKind, 1);
  }
  *static_cast<bool*>(result) = ok;
  return nullptr;
}

TEST(FigureListLifetimeTest, LongListIsDestroyedWithoutDeepRecursion) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  bool ok = false;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, BuildAndDestroyLongList, &ok), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attr);
  EXPECT_TRUE(ok);
}

// What the list notes for a redraw: every entry that became current, was reindexed, added
// or deleted, each once in a row, and past the limit only that there were more.
TEST_F(FigureListTest, NotesTheEntriesThatMayHaveChanged) {
  for (int i = 0; i < 4; ++i) AddLineAt(i * 10, static_cast<std::uint16_t>(i + 1));
  const ListChanges added = list.TakeChanges();
  ASSERT_EQ(added.Count, 4);
  EXPECT_FALSE(added.Overflow);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(added.Entries[i].Deleted);
    // Serials grow with every Add: the newest has the largest.
    if (i > 0) {
      EXPECT_GT(added.Entries[i].Serial, added.Entries[i - 1].Serial);
    }
  }
  EXPECT_EQ(list.TakeChanges().Count, 0) << "taking them starts afresh";

  // Walking: First, then Next twice; the entries met, in order.
  list.First();
  list.Next();
  list.Next();
  ListChanges walked = list.TakeChanges();
  ASSERT_EQ(walked.Count, 3);
  EXPECT_EQ(walked.Entries[0].Node, list.Head());
  EXPECT_EQ(walked.Entries[2].Node, list.GetPos());

  // The same position again, or a reindex of it, is one entry.
  list.SetPos(list.GetPos());
  list.Reindex(list.GetPos());
  EXPECT_EQ(list.TakeChanges().Count, 1);

  // Deleting the current entry notes it as deleted and its successor as current.
  const std::uint32_t gone = list.GetPos()->Serial;
  list.DeleteCurrent();
  const ListChanges deleted = list.TakeChanges();
  ASSERT_EQ(deleted.Count, 2);
  EXPECT_TRUE(deleted.Entries[0].Deleted);
  EXPECT_EQ(deleted.Entries[0].Serial, gone);
  EXPECT_EQ(deleted.Entries[1].Node, list.GetPos());

  // A walk of more entries than the limit says only that there were more.
  for (int i = 0; i < ListChanges::kMax; ++i) AddLineAt(i, 1);
  list.TakeChanges();
  list.First();
  while (list.Next()) {
  }
  EXPECT_TRUE(list.TakeChanges().Overflow);
  EXPECT_FALSE(list.TakeChanges().Overflow);
}

// The index's copy of each entry's box follows the figure through Add, Reindex and a copy
// of the list; a deleted entry's node is no longer answered for.
TEST_F(FigureListTest, IndexedBoxIsTheFiguresBoxAsLastTold) {
  for (int i = 0; i < 3; ++i) AddLineAt(i * 10, 1);
  for (ListNode* n = list.Head(); n != nullptr; n = n->Next.get()) {
    const ScreenRect* box = list.IndexedBox(n);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(*box, n->Fig->Box());
  }
  Figure& f = *list.GetPos()->Fig;
  f.X = static_cast<std::int16_t>(f.X + 40);
  f.W = static_cast<std::int16_t>(f.W + 7);
  EXPECT_NE(*list.IndexedBox(list.GetPos()), f.Box()) << "not told yet";
  list.Reindex(list.GetPos());
  EXPECT_EQ(*list.IndexedBox(list.GetPos()), f.Box());

  StdRandom other_random(5);
  FigureList copy(g, other_random);
  copy.CopyFrom(list);
  for (ListNode* n = copy.Head(); n != nullptr; n = n->Next.get()) {
    ASSERT_NE(copy.IndexedBox(n), nullptr);
    EXPECT_EQ(*copy.IndexedBox(n), n->Fig->Box());
  }
  // A node of another list is not one of this index's.
  EXPECT_EQ(list.IndexedBox(copy.Head()), nullptr);
}

}  // namespace
}  // namespace figedit
