// Mouse interaction of the whole editor, run pass by pass on the headless adapters: picking,
// the colour square, the right button, dragging and the pointer square.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/editor_harness.h"
#include "tests/support/surface_helpers.h"

namespace figedit {
namespace {

using test::CountPixels;
using test::EditorHarness;

constexpr std::uint8_t kSpace = 32;

// Empty space, away from the figures and the colour square.
constexpr int kParkX = 600;
constexpr int kParkY = 100;

// How many pixels of the circle's outline do not hold the colour.
int OutlinePixelsNotIn(const Graph& g, int cx, int cy, int r, std::uint8_t colour) {
  HeadlessDisplay scratch_display;
  Graph outline(scratch_display);
  outline.SetColor(15);
  outline.Circle(cx, cy, r);
  int wrong = 0;
  int lit = 0;
  for (int y = cy - r; y <= cy + r; ++y) {
    for (int x = cx - r; x <= cx + r; ++x) {
      if (outline.GetPixel(x, y) == 0) continue;
      ++lit;
      if (g.GetPixel(x, y) != colour) ++wrong;
    }
  }
  return lit == 0 ? -1 : wrong;
}

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.SetMouse(0, kParkX, kParkY);
    ASSERT_EQ(h.Start(), kExitOk);
  }

  EditorHarness h;
};

TEST_F(MouseTest, ClickOnACircleSelectsItAndTheDragMovesItByThePointersMovement) {
  Figure& circle = h.AddFigure('c', 320, 240, 15);
  // Nothing current, and a drawing colour other than the circle's.
  h.Click(kParkX, kParkY);
  h.Click(20, 20);
  ASSERT_EQ(h.CurrentIndex(), -1);
  ASSERT_EQ(h.editor.Color(), 3);

  // A click on the outline, at the circle's right-hand point.
  h.MoveTo(335, 240);
  h.Press(335, 240);

  EXPECT_EQ(h.CurrentIndex(), 0);
  EXPECT_TRUE(circle.Selected);
  EXPECT_EQ(circle.ModifType, kMoveMode);
  EXPECT_EQ(OutlinePixelsNotIn(h.graph, 320, 240, 15, 15), 0) << "drawn white";
  EXPECT_TRUE(h.StatusLineShows("ModifType - Move"));
  EXPECT_EQ(h.editor.Color(), 2);
  EXPECT_TRUE(h.ColourSquareIs(2));

  // The drag that follows: each poll's movement, exactly.
  struct Move {
    int x, y;
  };
  int cx = 320, cy = 240, px = 335, py = 240;
  for (const Move m : {Move{342, 236}, Move{347, 241}, Move{339, 255}, Move{339, 254}}) {
    h.MoveTo(m.x, m.y);
    cx += m.x - px;
    cy += m.y - py;
    px = m.x;
    py = m.y;
    EXPECT_EQ(circle.X, cx) << "after the move to " << m.x << ", " << m.y;
    EXPECT_EQ(circle.Y, cy) << "after the move to " << m.x << ", " << m.y;
  }
  EXPECT_EQ(OutlinePixelsNotIn(h.graph, cx, cy, 15, 15), 0) << "still white where it went";
  EXPECT_EQ(h.editor.Cursor()->X, px - 4) << "the pointer square followed";
  EXPECT_EQ(h.editor.Cursor()->Y, py - 4);

  h.Release(px, py);
  h.MoveTo(kParkX, kParkY);
  EXPECT_EQ(circle.X, cx) << "moving without the button does not drag";
}

TEST_F(MouseTest, WhereOutlinesOverlapTheNewestFigureIsPicked) {
  Figure& circle = h.AddFigure('c', 320, 240, 15);
  // The rectangle's bottom edge, y = 240 from x 330 to 340, crosses the circle at (335, 240).
  Figure& rect = h.AddFigure('r', 330, 230, 10);
  h.Click(kParkX, kParkY);
  ASSERT_EQ(h.CurrentIndex(), -1);

  h.Click(335, 240);
  EXPECT_EQ(h.Current(), &rect);
  EXPECT_TRUE(rect.Selected);
  EXPECT_FALSE(circle.Selected);

  // A point on the circle alone picks it and deselects the rectangle.
  h.Click(305, 240);
  EXPECT_EQ(h.Current(), &circle);
  EXPECT_TRUE(circle.Selected);
  EXPECT_FALSE(rect.Selected);

  // With the older figure current, the overlap still goes to the newest.
  h.Click(335, 240);
  EXPECT_EQ(h.Current(), &rect);
}

// A click selects a figure up to 5 whole pixels from its outline, whichever side, across
// and along either axis; 6 pixels away it misses.
TEST_F(MouseTest, AClickSelectsUpToFivePixelsFromTheOutlineOnBothAxes) {
  // The rectangle's outline runs from (300, 220) to (319, 239).
  Figure& rect = h.AddFigure('r', 300, 220, 19);
  struct Case {
    const char* where;
    int x, y;
    bool selects;
  };
  const Case cases[] = {
      {"5 left of the left edge", 295, 229, true},
      {"6 left of the left edge", 294, 229, false},
      {"5 right of the right edge", 324, 229, true},
      {"6 right of the right edge", 325, 229, false},
      {"5 above the top edge", 310, 215, true},
      {"6 above the top edge", 310, 214, false},
      {"5 below the bottom edge", 310, 244, true},
      {"6 below the bottom edge", 310, 245, false},
      {"5 inside the left edge", 305, 229, true},
      {"6 inside the left edge", 306, 229, false},
      {"5 inside the top edge", 310, 225, true},
      {"6 inside the top edge", 310, 226, false},
      {"5 beyond a corner on both axes", 295, 215, true},
      {"6 beyond a corner on one axis", 294, 215, false},
  };
  for (const Case& c : cases) {
    h.Click(kParkX, kParkY);
    ASSERT_EQ(h.CurrentIndex(), -1);
    h.Click(c.x, c.y);
    EXPECT_EQ(h.Current() == &rect, c.selects) << c.where;
    EXPECT_EQ(rect.Selected, c.selects) << c.where;
  }
}

TEST_F(MouseTest, PressOnEmptySpaceDeselectsAndLeavesNoCurrentFigure) {
  Figure& circle = h.AddFigure('c', 320, 240, 15);
  h.Click(kParkX, kParkY);
  h.Click(335, 240);
  ASSERT_TRUE(circle.Selected);

  h.Click(450, 300);

  EXPECT_EQ(h.CurrentIndex(), -1);
  EXPECT_FALSE(circle.Selected);
  EXPECT_EQ(OutlinePixelsNotIn(h.graph, 320, 240, 15, 2), 0) << "back in its own colour";
  EXPECT_TRUE(h.ColourSquareIs(2));
}

TEST_F(MouseTest, PressesThatChangeNothingDrawNothing) {
  Figure& circle = h.AddFigure('c', 320, 240, 15);

  // On the current figure that was never selected: the position does not change, so it
  // stays unselected and the status line is not written.
  h.MoveTo(335, 240);
  const int presented = h.Presented();
  const Graph::Framebuffer frame = h.Frame();
  // Drawing again what is there changes no pixel, so the drawing itself is counted.
  const std::uint64_t draws = h.graph.DrawCalls();
  h.Press(335, 240);
  h.Release(335, 240);
  EXPECT_EQ(h.graph.DrawCalls(), draws);
  EXPECT_EQ(h.CurrentIndex(), 0);
  EXPECT_FALSE(circle.Selected);
  EXPECT_TRUE(h.StatusLineShows(""));
  EXPECT_EQ(h.Presented(), presented);
  EXPECT_TRUE(h.Frame() == frame);

  // On empty space when nothing is current.
  h.Click(kParkX, kParkY);
  ASSERT_EQ(h.CurrentIndex(), -1);
  const int presented2 = h.Presented();
  const Graph::Framebuffer frame2 = h.Frame();
  const std::uint64_t draws2 = h.graph.DrawCalls();
  h.Click(kParkX, kParkY);
  EXPECT_EQ(h.graph.DrawCalls(), draws2);
  EXPECT_EQ(h.CurrentIndex(), -1);
  EXPECT_EQ(h.Presented(), presented2);
  EXPECT_TRUE(h.Frame() == frame2);
}

TEST_F(MouseTest, PollWithoutMovementOrPressDrawsNothing) {
  // Both ways of redrawing: repairing what was drawn over, and drawing every figure.
  for (const bool full_redraw : {false, true}) {
    SCOPED_TRACE(full_redraw ? "full redraw" : "repairing redraw");
    EditorHarness e;
    e.editor.SetFullRedraw(full_redraw);
    e.SetMouse(0, kParkX, kParkY);
    ASSERT_EQ(e.Start(), kExitOk);
    e.AddFigure('c', 320, 240, 15);
    e.AddFigure('r', 280, 200, 10);
    e.MoveTo(335, 240);  // on the circle's outline
    e.Click(335, 240);   // picks it: now current and selected
    ASSERT_EQ(e.CurrentIndex(), 1);
    const int presented = e.Presented();
    const Graph::Framebuffer frame = e.Frame();
    // Drawing again what is there changes no pixel, so the drawing itself is counted.
    const std::uint64_t draws = e.graph.DrawCalls();

    e.Passes(3);  // nothing happens
    e.SetMouse(kLeftButton, 335, 240);
    e.Passes(3);  // a press on the current figure and a drag that does not move

    EXPECT_EQ(e.graph.DrawCalls(), draws);
    EXPECT_EQ(e.Presented(), presented);
    EXPECT_FALSE(e.graph.Changed());
    EXPECT_TRUE(e.Frame() == frame);
    EXPECT_EQ(e.Fig(1).X, 320);
  }
}

TEST_F(MouseTest, PressAndMoveInOnePollPicksThenDragsThePickedFigure) {
  Figure& circle = h.AddFigure('c', 320, 240, 15);
  h.Click(kParkX, kParkY);
  h.MoveTo(300, 190);  // far from the outline

  // One poll: the button goes down on the outline, 35 right and 50 down of the last poll.
  h.Press(335, 240);

  EXPECT_TRUE(circle.Selected);
  EXPECT_EQ(h.CurrentIndex(), 0);
  EXPECT_EQ(circle.X, 355);
  EXPECT_EQ(circle.Y, 290);
  EXPECT_EQ(OutlinePixelsNotIn(h.graph, 355, 290, 15, 15), 0);
}

TEST_F(MouseTest, ColourSquareStepsTheCurrentFiguresColourAndLeavesItInColourMode) {
  Figure& circle = h.AddFigure('c', 320, 240, 15);
  h.MoveTo(20, 20);
  h.Press(20, 20);

  EXPECT_EQ(circle.ModifType, kColorMode);
  EXPECT_TRUE(h.StatusLineShows("ModifType - Color"));
  EXPECT_EQ(circle.Color, 3);
  EXPECT_EQ(h.editor.Color(), 3);
  EXPECT_TRUE(h.ColourSquareIs(3));
  EXPECT_FALSE(circle.Selected) << "the square changes the figure without selecting it";
  EXPECT_EQ(OutlinePixelsNotIn(h.graph, 320, 240, 15, 3), 0);

  // Dragging on steps the colour by one per poll, by the direction of the x movement.
  struct Step {
    int x, y;
    std::uint16_t colour;
  };
  for (const Step s : {Step{24, 20, 4}, Step{29, 25, 5}, Step{29, 15, 5}, Step{22, 15, 4}}) {
    h.MoveTo(s.x, s.y);
    EXPECT_EQ(circle.Color, s.colour) << "at " << s.x << ", " << s.y;
    EXPECT_EQ(h.editor.Color(), s.colour);
  }
  EXPECT_EQ(circle.X, 320) << "Color mode does not move it";
}

TEST_F(MouseTest, ColourSquareWithoutACurrentFigureCyclesTheDrawingColourSkippingZero) {
  h.Click(kParkX, kParkY);
  ASSERT_EQ(h.CurrentIndex(), -1);
  h.MoveTo(20, 20);

  const std::vector<std::uint16_t> expected = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    h.Click(20, 20);
    EXPECT_EQ(h.editor.Color(), expected[i]) << "after click " << i + 1;
    EXPECT_TRUE(h.ColourSquareIs(static_cast<std::uint8_t>(expected[i])));
  }
  // The colour is what the next figure gets.
  EXPECT_EQ(h.AddFigure('l', 300, 200, 10).Color, 2);
}

TEST_F(MouseTest, RightButtonCyclesTheModeOnlyOfASelectedCurrentFigure) {
  Figure& circle = h.AddFigure('c', 320, 240, 15);
  h.MoveTo(450, 300);

  // Current but not selected: nothing.
  h.Click(450, 300, kRightButton);
  EXPECT_EQ(circle.ModifType, kMoveMode);
  EXPECT_TRUE(h.StatusLineShows(""));

  // Selected: one step per press, however long it is held.
  h.Click(450, 300);  // nothing current, so the next click selects
  h.Click(335, 240);
  ASSERT_TRUE(circle.Selected);
  h.MoveTo(450, 300);
  h.Press(450, 300, kRightButton);
  h.Passes(2);
  EXPECT_EQ(circle.ModifType, kSizeMode);
  EXPECT_TRUE(h.StatusLineShows("ModifType - Size"));
  h.Release(450, 300, kRightButton);
  h.Click(450, 300, kRightButton);
  EXPECT_EQ(circle.ModifType, kColorMode);
  EXPECT_EQ(OutlinePixelsNotIn(h.graph, 320, 240, 15, 2), 0)
      << "a selected figure in Color mode shows its own colour";

  // No current figure: nothing.
  h.Click(450, 300);  // empty space
  ASSERT_EQ(h.CurrentIndex(), -1);
  h.Click(450, 300, kRightButton);
  EXPECT_EQ(circle.ModifType, kColorMode);
  EXPECT_TRUE(h.StatusLineShows("ModifType - Color"));
}

// In one poll the left press is handled before the right: the right button then acts on the
// figure the left one picked or put into Color mode.
TEST_F(MouseTest, LeftPressIsHandledBeforeTheRightInTheSamePoll) {
  struct Case {
    const char* name;
    int x, y;                  // where both buttons go down
    std::uint8_t circle_mode;  // afterwards
    std::uint8_t rect_mode;
    const char* status;
  };
  const std::vector<Case> cases = {
      // The left press picks the circle (Move), then the right steps it on to Size; the
      // rectangle, selected before, keeps Move.
      {"pick", 335, 240, kSizeMode, kMoveMode, "ModifType - Size"},
      // The left press on the colour square puts the selected rectangle into Color mode,
      // then the right steps it on to Move.
      {"colour square", 20, 20, kMoveMode, kMoveMode, "ModifType - Move"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness e;
    e.SetMouse(0, kParkX, kParkY);
    ASSERT_EQ(e.Start(), kExitOk);
    Figure& circle = e.AddFigure('c', 320, 240, 15);
    Figure& rect = e.AddFigure('r', 280, 200, 10);
    e.Click(kParkX, kParkY);  // nothing current
    e.Click(280, 205);        // the rectangle's left edge: current and selected
    ASSERT_TRUE(rect.Selected);
    ASSERT_EQ(e.CurrentIndex(), 0);
    e.MoveTo(c.x, c.y);

    e.Press(c.x, c.y, kLeftButton | kRightButton);

    EXPECT_EQ(circle.ModifType, c.circle_mode);
    EXPECT_EQ(rect.ModifType, c.rect_mode);
    EXPECT_TRUE(e.StatusLineShows(c.status));
  }
}

// The colour square steps the current figure's colour with 16-bit wrap-around, past 15 and
// past 65535; the square and new figures take the stepped number, drawn by its low 4 bits.
TEST_F(MouseTest, ColourSquareStepsAFiguresColourPastFifteenAndPast65535) {
  struct Case {
    std::uint16_t before, after;
  };
  for (const Case c : {Case{15, 16}, Case{65535, 0}, Case{31, 32}}) {
    SCOPED_TRACE(::testing::Message() << c.before << " -> " << c.after);
    EditorHarness e;
    e.SetMouse(0, kParkX, kParkY);
    ASSERT_EQ(e.Start(), kExitOk);
    Figure& circle = e.AddFigure('c', 320, 240, 15);
    circle.Color = c.before;  // where dragging in Color mode can bring it

    e.Click(20, 20);

    EXPECT_EQ(circle.Color, c.after);
    EXPECT_EQ(e.editor.Color(), c.after);
    EXPECT_TRUE(e.ColourSquareIs(static_cast<std::uint8_t>(c.after & 15)));
    EXPECT_EQ(OutlinePixelsNotIn(e.graph, 320, 240, 15, static_cast<std::uint8_t>(c.after & 15)),
              0);
    e.MoveTo(kParkX, kParkY);
    EXPECT_EQ(e.AddFigure('l', 300, 200, 10).Color, c.after) << "the next figure's colour";
  }
}

// A press counts as on the colour square exactly inside the square widened by the tolerance,
// 4 < x < 36 and 4 < y < 36; elsewhere it picks, and with no figure there it deselects.
TEST_F(MouseTest, ColourSquareTakesPressesStrictlyWithinSixPixelsOfIt) {
  struct Case {
    int x, y;
    bool on_square;
  };
  const std::vector<Case> cases = {
      {4, 20, false}, {5, 20, true},  {35, 20, true}, {36, 20, false},
      {20, 4, false}, {20, 5, true},  {20, 35, true}, {20, 36, false},
      {5, 5, true},   {35, 35, true}, {4, 4, false},  {36, 36, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "press at " << c.x << ", " << c.y);
    EditorHarness e;
    e.SetMouse(0, kParkX, kParkY);
    ASSERT_EQ(e.Start(), kExitOk);
    Figure& circle = e.AddFigure('c', 320, 240, 15);

    e.Click(c.x, c.y);

    if (c.on_square) {
      EXPECT_EQ(circle.Color, 3);
      EXPECT_EQ(circle.ModifType, kColorMode);
      EXPECT_EQ(e.CurrentIndex(), 0);
    } else {
      EXPECT_EQ(circle.Color, 2);
      EXPECT_EQ(circle.ModifType, kMoveMode);
      EXPECT_EQ(e.CurrentIndex(), -1) << "a press beside the square picks, and finds nothing";
    }
  }
}

TEST_F(MouseTest, DraggingResizesInSizeModeAndTurnsAnArcInAuxMode) {
  Figure& f = h.AddFigure('e', 320, 240, 15);
  auto& arc = static_cast<EllipseFigure&>(f);
  ASSERT_EQ(arc.W, 35);
  h.Key(kSpace);  // Size
  // Presses on the arc itself, which is current, so it stays current.
  h.MoveTo(320, 226);
  h.Press(320, 226);
  h.MoveTo(326, 223);
  EXPECT_EQ(arc.W, 41);
  EXPECT_EQ(arc.H, 12);
  EXPECT_EQ(arc.X, 320);
  h.Release(326, 223);

  h.Key(kSpace);  // Aux
  ASSERT_EQ(arc.ModifType, kAuxMode);
  h.MoveTo(320, 229);
  h.Press(320, 229);
  ASSERT_EQ(h.CurrentIndex(), 0);
  h.MoveTo(310, 239);
  EXPECT_EQ(arc.StartAngle, 65526);  // 0 - 10, modulo 65536
  EXPECT_EQ(arc.EndAngle, 190);
  EXPECT_EQ(arc.W, 41);
}

TEST_F(MouseTest, PointerSquareFollowsUnderTheFigures) {
  Figure& rect = h.AddFigure('r', 300, 220, 19);

  h.MoveTo(200, 150);
  EXPECT_EQ(h.editor.Cursor()->X, 196);
  EXPECT_EQ(h.editor.Cursor()->Y, 146);
  EXPECT_EQ(CountPixels(h.graph, 15, 196, 146, 204, 154), 32);
  // Where it was is erased in the background colour.
  EXPECT_EQ(CountPixels(h.graph, 15, kParkX - 4, kParkY - 4, kParkX + 4, kParkY + 4), 0);
  EXPECT_EQ(CountPixels(h.graph, 8, kParkX - 4, kParkY - 4, kParkX + 4, kParkY + 4), 32);

  // Over the rectangle's top edge the figure is drawn on top of the pointer square.
  h.MoveTo(310, 220);
  for (int x = 306; x <= 314; ++x) EXPECT_EQ(h.graph.GetPixel(x, 220), 2) << "x = " << x;
  EXPECT_EQ(h.graph.GetPixel(306, 216), 15);
  EXPECT_EQ(rect.X, 300);
}

TEST_F(MouseTest, ColourSquareIsRepaintedOnlyWhileThePointerMovesOverIt) {
  h.MoveTo(20, 20);
  h.MoveTo(23, 20);
  // Repainted, then the old pointer square erased on it in the background colour, then the
  // new one drawn.
  EXPECT_EQ(h.graph.GetPixel(16, 16), 8) << "the old corner, erased on the square";
  EXPECT_EQ(h.graph.GetPixel(19, 16), 15) << "the new corner";
  EXPECT_EQ(h.graph.GetPixel(18, 18), 2) << "inside both squares";

  h.MoveTo(kParkX, kParkY);
  EXPECT_EQ(h.graph.GetPixel(19, 16), 8) << "left behind once the pointer is gone";
  EXPECT_EQ(h.graph.GetPixel(16, 16), 8) << "not repainted after leaving";
}

}  // namespace
}  // namespace figedit
