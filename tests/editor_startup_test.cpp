// Start-up and shutdown of the whole editor on the headless adapters: the two failures with
// their messages and exit codes, the screen after a good start, buttons held at start, and
// the last pass after Esc.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/editor_harness.h"
#include "tests/support/surface_helpers.h"

namespace figedit {
namespace {

using test::CountPixels;
using test::EditorHarness;
using ::testing::ElementsAre;

TEST(EditorStartupTest, NoMouseReportsItWithoutStartingGraphics) {
  for (const auto kind : {FakeMouseDriver::Kind::Absent, FakeMouseDriver::Kind::ProbeUntouched}) {
    SCOPED_TRACE(kind == FakeMouseDriver::Kind::Absent ? "null vector" : "probe left BX");
    EditorHarness h;
    h.mouse.kind = kind;

    EXPECT_EQ(h.Start(), kExitNoMouse);

    EXPECT_THAT(h.console.lines,
                ElementsAre(std::string(kNoMouseMessage), std::string(kPressAnyKey)));
    EXPECT_EQ(h.console.waits, 1);
    EXPECT_EQ(h.display.opens, 0);
    EXPECT_FALSE(h.display.open);
    // Nothing but the probe reached the driver.
    for (const std::uint16_t f : h.mouse.Functions()) EXPECT_EQ(f, 0x03);
    EXPECT_FALSE(h.editor.Pass()) << "a failed start leaves nothing to run";
  }
}

TEST(EditorStartupTest, GraphicsThatCannotStartAreReportedInTextMode) {
  EditorHarness h;
  h.display.refuse_open = true;

  EXPECT_EQ(h.Start(), kExitNoGraphics);

  EXPECT_THAT(h.console.lines,
              ElementsAre(std::string(kNoGraphicsMessage), std::string(kPressAnyKey)));
  EXPECT_EQ(h.console.waits, 1);
  EXPECT_FALSE(h.display.open);
  // The mouse was found but never reset, and no list was made.
  EXPECT_THAT(h.mouse.Functions(), ElementsAre(0x03));
  EXPECT_EQ(h.random.randomizes, 0);
  EXPECT_EQ(h.editor.List(), nullptr);
  EXPECT_FALSE(h.editor.Pass());
}

TEST(EditorStartupTest, GoodStartShowsThePointerAndColourSquaresOnTheBackground) {
  EditorHarness h;
  h.mouse.x = 100;
  h.mouse.y = 200;

  ASSERT_EQ(h.Start(), kExitOk);

  EXPECT_TRUE(h.console.lines.empty());
  EXPECT_EQ(h.console.waits, 0);
  EXPECT_TRUE(h.display.open);
  EXPECT_EQ(h.graph.GetBkColor(), 8);
  EXPECT_DOUBLE_EQ(h.editor.AspectFactor(), 1.0);
  // Probe, reset, page, range, first state; the reset came after graphics were on, so the
  // range fits the 640 x 480 mode.
  EXPECT_THAT(h.mouse.Functions(), ElementsAre(0x03, 0x00, 0x1D, 0x07, 0x08, 0x03));
  EXPECT_EQ(h.mouse.MaxX(), 639);
  EXPECT_EQ(h.mouse.MaxY(), 479);
  EXPECT_EQ(h.editor.LastX(), 100);
  EXPECT_EQ(h.editor.LastY(), 200);
  EXPECT_EQ(h.random.randomizes, 1);
  ASSERT_NE(h.editor.List(), nullptr);
  EXPECT_EQ(h.editor.List()->Count(), 0u);

  EXPECT_EQ(h.editor.Color(), 2);
  EXPECT_TRUE(h.ColourSquareIs(2));
  // The pointer square: a white 9 x 9 outline centred on the pointer, nothing else white.
  const RectFigure* cursor = h.editor.Cursor();
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->X, 96);
  EXPECT_EQ(cursor->Y, 196);
  EXPECT_EQ(CountPixels(h.graph, 15, 96, 196, 104, 204), 32);
  EXPECT_EQ(CountPixels(h.graph, 15, 97, 197, 103, 203), 0);
  EXPECT_EQ(CountPixels(h.graph, 15), 32);
}

TEST(EditorStartupTest, ButtonsHeldAtStartCountAsAlreadyActedOn) {
  EditorHarness h;
  // The pointer rests on where circle A's outline will be: (360 + 10, 280).
  h.SetMouse(kLeftButton | kRightButton, 370, 280);
  ASSERT_EQ(h.Start(), kExitOk);
  EXPECT_EQ(h.editor.ButtonFlags(), kLeftButton | kRightButton);

  Figure& a = h.AddFigure('c', 360, 280, 10);
  Figure& b = h.AddFigure('r', 270, 190, 10);
  // Three Tabs go A, no current entry, B: B is current and selected, A is not.
  for (int i = 0; i < 3; ++i) h.Key(9);
  ASSERT_EQ(h.CurrentIndex(), 0);
  ASSERT_TRUE(b.Selected);
  ASSERT_FALSE(a.Selected);

  h.Passes(2);
  EXPECT_EQ(h.CurrentIndex(), 0) << "the held left button did not pick A";
  EXPECT_FALSE(a.Selected);
  EXPECT_EQ(b.ModifType, kMoveMode) << "the held right button did not cycle B's mode";

  // Let go and press again: now both buttons act.
  h.Release(370, 280, kLeftButton | kRightButton);
  h.Press(370, 280);
  EXPECT_EQ(h.CurrentIndex(), 1);
  EXPECT_TRUE(a.Selected);
  EXPECT_FALSE(b.Selected);
  h.Press(370, 280, kRightButton);
  EXPECT_EQ(a.ModifType, kSizeMode);
}

TEST(EditorStartupTest, HeldButtonOnTheColourSquareDoesNotCycleTheColour) {
  EditorHarness h;
  h.SetMouse(kLeftButton, 20, 20);
  ASSERT_EQ(h.Start(), kExitOk);

  h.Passes(3);

  EXPECT_EQ(h.editor.Color(), 2);
  h.Release(20, 20);
  h.Press(20, 20);
  EXPECT_EQ(h.editor.Color(), 3);
}

TEST(EditorStartupTest, EscFinishesItsPassIncludingTheMousePoll) {
  EditorHarness h;
  h.SetMouse(0, 100, 100);
  ASSERT_EQ(h.Start(), kExitOk);
  const int shown = h.display.shows;

  h.keyboard.Type({27});
  h.SetMouse(0, 110, 105);
  EXPECT_FALSE(h.editor.Pass());

  EXPECT_EQ(h.editor.LastX(), 110);
  EXPECT_EQ(h.editor.Cursor()->X, 106);
  EXPECT_EQ(h.display.shows, shown + 1) << "the last pass still shows its frame";
}

TEST(EditorStartupTest, RunLoopsUntilEscThenDoneClosesGraphics) {
  EditorHarness h;
  ASSERT_EQ(h.Start(), kExitOk);
  h.random.Push({10, 10, 0, 60, 60, 5});
  h.keyboard.TypeText("cl");
  h.keyboard.Type({27});
  // Keys still waiting after Esc stay unread.
  h.keyboard.TypeText("r");

  h.editor.Run();

  EXPECT_EQ(h.clock.Pass, 3u) << "each pass moves the pass clock on";
  EXPECT_EQ(h.editor.List()->Count(), 2u);
  EXPECT_EQ(h.keyboard.Pending(), 1u);
  EXPECT_EQ(h.display.shows, 3);
  EXPECT_EQ(h.display.waits, 2) << "a wait between two passes, none after the pass that quit";

  h.Stop();
  EXPECT_EQ(h.editor.List(), nullptr);
  EXPECT_EQ(h.editor.Cursor(), nullptr);
  EXPECT_FALSE(h.display.open);
  EXPECT_EQ(h.display.closes, 1);
  EXPECT_FALSE(h.editor.Pass());
}

TEST(EditorStartupTest, OnlyAPassThatRunsMovesThePassClockOn) {
  // The pass under way is what a recording writes beside each input and what a replay hands
  // each input out by: start-up reads in pass 0, the n-th pass in pass n.
  EditorHarness failed;
  failed.display.refuse_open = true;
  ASSERT_EQ(failed.Start(), kExitNoGraphics);
  EXPECT_FALSE(failed.editor.Pass());
  EXPECT_EQ(failed.clock.Pass, 0u) << "no pass ran";

  EditorHarness h;
  ASSERT_EQ(h.Start(), kExitOk);
  EXPECT_EQ(h.clock.Pass, 0u) << "start-up is pass 0";
  std::vector<std::uint32_t> seen;
  h.keyboard.TypeText("l");
  h.keyboard.Type({27});
  while (h.editor.Pass()) seen.push_back(h.clock.Pass);
  seen.push_back(h.clock.Pass);
  EXPECT_THAT(seen, ElementsAre(1u, 2u)) << "the pass that reads Esc is counted too";
  h.Stop();
  EXPECT_FALSE(h.editor.Pass());
  EXPECT_EQ(h.clock.Pass, 2u) << "no pass runs after shutdown";
}

TEST(EditorStartupTest, DoneHidesEveryFigureButLetsThePointerSquareGoUndrawn) {
  EditorHarness h;
  h.SetMouse(0, 50, 400);
  ASSERT_EQ(h.Start(), kExitOk);
  h.AddFigure('r', 300, 220, 15);
  h.AddFigure('c', 330, 250, 12);
  h.Key(9);  // one of them selected, so white
  ASSERT_GT(CountPixels(h.graph, 2, 100, 100, 639, 440), 0);
  ASSERT_GT(CountPixels(h.graph, 15, 100, 100, 639, 440), 0);

  h.Stop();

  // Closing graphics leaves the framebuffer as the last drawing left it.
  EXPECT_EQ(CountPixels(h.graph, 2, 100, 100, 639, 440), 0) << "the figures are erased";
  EXPECT_EQ(CountPixels(h.graph, 15, 100, 100, 639, 440), 0);
  EXPECT_EQ(CountPixels(h.graph, 15, 46, 396, 54, 404), 32) << "the pointer square stays";
  EXPECT_FALSE(h.display.open);
}

TEST(EditorStartupTest, FailedMouseResetLeavesAKeyboardOnlyEditorWithThePointerAtTheOrigin) {
  EditorHarness h;
  h.mouse.kind = FakeMouseDriver::Kind::ResetFails;
  h.SetMouse(kLeftButton, 300, 200);
  ASSERT_EQ(h.Start(), kExitOk) << "the probe found a driver";

  EXPECT_EQ(h.editor.ButtonFlags(), 0);
  EXPECT_EQ(h.editor.LastX(), 0);
  EXPECT_EQ(h.editor.Cursor()->X, -4);
  EXPECT_EQ(CountPixels(h.graph, 15, 0, 0, 4, 4), 9) << "the visible corner of the square";

  const std::size_t calls = h.mouse.calls.size();
  h.AddFigure('c', 320, 240, 15);
  h.Extended(77);
  h.Passes(3);
  EXPECT_EQ(h.Fig(0).X, 325);
  EXPECT_FALSE(h.Fig(0).Selected);
  EXPECT_EQ(h.mouse.calls.size(), calls) << "no more driver calls";
}

}  // namespace
}  // namespace figedit
