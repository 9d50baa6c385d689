// Figures: creation, drawing per kind, the selected look, every modification mode with its
// 16-bit wrap-around, the mode cycle and the status line.
#include "figures/figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/support/surface_helpers.h"

namespace figedit {
namespace {

using test::CountNonZero;
using test::CountPixels;
using test::Picture;

constexpr std::uint8_t kBk = 8;  // the editor's starting background
// Both corners belong to the port, so it is 201 pixels wide and 21 high; the pixel counts of the
// status line tests rest on that.
constexpr int kStatusX1 = 10, kStatusY1 = 450, kStatusX2 = 210, kStatusY2 = 470;

// Each test gets a fresh surface whose untouched pixels are 0 while the background number is 8. An
// erased pixel therefore differs from one never drawn on, and the tests use that to tell erasing
// from not drawing. The display is declared before the Graph because the Graph is built on it.
class FigureTest : public ::testing::Test {
 protected:
  FigureTest() { g.SetBkColor(kBk); }

  // Paints a region in a colour no figure here uses, so writes to it show.
  void Paint(int x1, int y1, int x2, int y2, std::uint16_t colour) {
    g.SetFillStyle(SolidFill, colour);
    g.Bar(x1, y1, x2, y2);
  }

  // The status line as it looks holding the text, drawn on a fresh surface.
  std::string ExpectedStatus(const std::string& text) {
    // A second surface keeps the expected picture apart from whatever the test has drawn. The
    // pixels around the text are compared too, so a match with Status() also needs the rest of the
    // port to be cleared.
    HeadlessDisplay other_display;
    Graph other(other_display);
    other.SetColor(15);
    other.OutTextXY(kStatusX1, kStatusY1, text);
    return Picture(other, kStatusX1, kStatusY1, kStatusX2, kStatusY2);
  }
  std::string Status() { return Picture(g, kStatusX1, kStatusY1, kStatusX2, kStatusY2); }

  HeadlessDisplay display;
  Graph g{display};
};

// A new figure takes its size as both extents, except that the arc's x radius is 20 more: size 12
// gives W = 32 and H = 12. It starts unselected and in Move mode, and the highest mode it may
// cycle to depends on its kind.
TEST_F(FigureTest, InitSetsFieldsAndDrawsNothing) {
  struct Case {
    std::uint8_t kind;
    std::int16_t w;  // expected W for size 12
    std::uint8_t max_mode;
  };
  for (const Case c : {Case{kLineKind, 12, kSizeMode}, Case{kRectKind, 12, kSizeMode},
                       Case{kCircleKind, 12, kSizeMode}, Case{kEllipseKind, 32, kAuxMode}}) {
    SCOPED_TRACE(int{c.kind});
    const std::unique_ptr<Figure> f = MakeFigure(c.kind, 300, -200, 12, 7);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->X, 300);
    EXPECT_EQ(f->Y, -200);
    EXPECT_EQ(f->W, c.w);
    EXPECT_EQ(f->H, 12);
    EXPECT_EQ(f->Color, 7);
    EXPECT_FALSE(f->Selected);
    EXPECT_EQ(f->ModifType, kMoveMode);
    EXPECT_EQ(f->MaxModifType, c.max_mode);
    EXPECT_EQ(f->Kind(), c.kind);
  }
  EXPECT_EQ(CountNonZero(g), 0);
}

// Two figures draw alike exactly when their states are equal: every field drawing reads is
// in it, the kind and an arc's angles included.
TEST(FigureStateTest, ChangesWithEverythingDrawingReads) {
  EllipseFigure arc(10, 20, 5, 3);
  const DrawState base = arc.State();
  // Size 5 gives the x radius 5 + 20 = 25 and the y radius 5; the colour 3 follows, then the
  // angles 0 and 180 of a new arc.
  EXPECT_EQ(base, (DrawState{10, 20, 25, 5, 3, 0, 180, kEllipseKind, kMoveMode, false}));
  const std::vector<std::pair<const char*, std::function<void(EllipseFigure&)>>> changes = {
      {"x", [](EllipseFigure& f) { f.X = 11; }},
      {"y", [](EllipseFigure& f) { f.Y = 21; }},
      {"w", [](EllipseFigure& f) { f.W = 26; }},
      {"h", [](EllipseFigure& f) { f.H = 6; }},
      {"colour", [](EllipseFigure& f) { f.Color = 4; }},
      {"start", [](EllipseFigure& f) { f.StartAngle = 1; }},
      {"end", [](EllipseFigure& f) { f.EndAngle = 181; }},
      {"mode", [](EllipseFigure& f) { f.ModifType = kColorMode; }},
      {"selected", [](EllipseFigure& f) { f.Selected = true; }},
  };
  // Every change is made to a new arc, so a state that differs from the base differs by that one
  // field.
  for (const auto& [name, change] : changes) {
    EllipseFigure other(10, 20, 5, 3);
    change(other);
    EXPECT_NE(other.State(), base) << name;
  }
  // The same fields in figures of other kinds.
  const LineFigure line(10, 20, 5, 3);
  // Built from the same numbers as the line, so the two states can differ in the kind alone. Kinds
  // without angles report 0 for both, as the line's full state below shows.
  const RectFigure rect(10, 20, 5, 3);
  EXPECT_NE(line.State(), rect.State());
  EXPECT_EQ(line.State(), (DrawState{10, 20, 5, 5, 3, 0, 0, kLineKind, kMoveMode, false}));
}

// The temporary figures live to the end of their statement, long enough for the cast to be
// compared with null. The arc is kept in a variable because its angles are read afterwards. Codes
// 0 and 5 lie just outside the valid kinds, 1 to 4.
TEST_F(FigureTest, MakeFigureGivesTheKindsTypeAndNullForOtherCodes) {
  EXPECT_NE(dynamic_cast<LineFigure*>(MakeFigure(kLineKind, 0, 0, 1, 1).get()), nullptr);
  EXPECT_NE(dynamic_cast<RectFigure*>(MakeFigure(kRectKind, 0, 0, 1, 1).get()), nullptr);
  EXPECT_NE(dynamic_cast<CircleFigure*>(MakeFigure(kCircleKind, 0, 0, 1, 1).get()), nullptr);
  const std::unique_ptr<Figure> f = MakeFigure(kEllipseKind, 0, 0, 1, 1);
  const auto* arc = dynamic_cast<const EllipseFigure*>(f.get());
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->StartAngle, 0);
  EXPECT_EQ(arc->EndAngle, 180);
  EXPECT_EQ(MakeFigure(0, 0, 0, 1, 1), nullptr);
  EXPECT_EQ(MakeFigure(5, 0, 0, 1, 1), nullptr);
}

TEST_F(FigureTest, EllipseXRadiusWrapsAtSixteenBits) {
  // 32760 + 20 = 32780 does not fit in 16 signed bits and becomes 32780 - 65536 = -32756.
  EllipseFigure arc(0, 0, 32760, 1);
  EXPECT_EQ(arc.W, -32756);
}

TEST_F(FigureTest, LineIsDrawnFromAnchorToAnchorPlusExtents) {
  LineFigure line(100, 100, 20, 4);
  line.Show(g);
  EXPECT_EQ(g.GetPixel(100, 100), 4);
  EXPECT_EQ(g.GetPixel(110, 110), 4);
  EXPECT_EQ(g.GetPixel(120, 120), 4);
  // A diagonal from 100 to 120 with both ends drawn has 21 pixels. The equal count of non-zero
  // pixels below shows that no other colour was used.
  EXPECT_EQ(CountPixels(g, 4), 21);
  EXPECT_EQ(CountNonZero(g), 21);
}

TEST_F(FigureTest, RectangleOutlineHasItsFourCornersAndAnEmptyInside) {
  RectFigure rect(100, 100, 20, 5);
  rect.Show(g);
  const std::pair<int, int> corners[] = {{100, 100}, {120, 100}, {100, 120}, {120, 120}};
  for (const auto& [x, y] : corners) EXPECT_EQ(g.GetPixel(x, y), 5) << x << ", " << y;
  // The inside runs from 101 to 119 both ways, one pixel in from the outline on each side.
  EXPECT_EQ(CountPixels(g, 0, 101, 101, 119, 119), 19 * 19);
  // Four sides of 21 pixels share their corners: 4 * 21 - 4 = 80.
  EXPECT_EQ(CountPixels(g, 5), 80);
}

TEST_F(FigureTest, CircleReachesItsRadiusInEveryDirection) {
  CircleFigure circle(200, 200, 15, 6);
  circle.Show(g);
  const std::pair<int, int> extremes[] = {{215, 200}, {185, 200}, {200, 185}, {200, 215}};
  for (const auto& [x, y] : extremes) EXPECT_EQ(g.GetPixel(x, y), 6) << x << ", " << y;
  EXPECT_EQ(g.GetPixel(200, 200), 0);
  // The region reaches one pixel beyond the radius on every side. Since it holds as many pixels of
  // colour 6 as the whole screen holds non-zero ones, nothing lies outside it and nothing has
  // another colour.
  EXPECT_EQ(CountPixels(g, 6, 184, 184, 216, 216), CountNonZero(g));
}

TEST_F(FigureTest, NewArcIsTheUpperHalfWithTheWiderXRadius) {
  EllipseFigure arc(300, 200, 10, 9);  // x radius 30, y radius 10
  arc.Show(g);
  EXPECT_EQ(g.GetPixel(330, 200), 9);
  EXPECT_EQ(g.GetPixel(270, 200), 9);
  EXPECT_EQ(g.GetPixel(300, 190), 9);
  EXPECT_EQ(g.GetPixel(300, 210), 0);
  EXPECT_EQ(CountPixels(g, 9, 0, 201, 639, 479), 0) << "nothing below the centre";
  // The counts agree only if every lit pixel lies in the box of the upper half, x from 300 - 30 to
  // 300 + 30 and y from 200 - 10 to 200.
  EXPECT_EQ(CountPixels(g, 9, 270, 190, 330, 200), CountNonZero(g));
}

// A selected figure is drawn white, 15, with two exceptions: in Color mode it shows its own
// colour, so that a colour change can be seen, and a figure whose colour equals the background
// number keeps that colour. Each case is then hidden, which must give the background number
// whatever the selection and mode.
TEST_F(FigureTest, SelectedLook) {
  struct Case {
    const char* name;
    bool selected;
    std::uint8_t mode;
    std::uint16_t bk;
    std::uint16_t colour;
    std::uint8_t pixel;
  };
  const std::vector<Case> cases = {
      {"unselected", false, kMoveMode, 8, 4, 4},
      {"unselected in Color mode", false, kColorMode, 8, 4, 4},
      {"selected in Move", true, kMoveMode, 8, 4, 15},
      {"selected in Size", true, kSizeMode, 8, 4, 15},
      {"selected in Aux", true, kAuxMode, 8, 4, 15},
      {"selected in Color shows its own colour", true, kColorMode, 8, 4, 4},
      {"selected, white on white", true, kMoveMode, 15, 4, 15},
      {"colour of the background, unselected", false, kMoveMode, 8, 8, 8},
      {"colour of the background, selected", true, kMoveMode, 8, 8, 8},
      {"colour of a white background, selected", true, kMoveMode, 15, 15, 15},
  };
  // The cases share one surface and one place. Show overwrites both ends of the line each time, so
  // what the case before left there does not matter.
  for (const Case& c : cases) {
    g.SetBkColor(c.bk);
    LineFigure line(50, 50, 10, c.colour);
    line.Selected = c.selected;
    line.ModifType = c.mode;
    line.Show(g);
    EXPECT_EQ(g.GetPixel(50, 50), c.pixel) << c.name;
    EXPECT_EQ(g.GetPixel(60, 60), c.pixel) << c.name;
    line.Hide(g);
    EXPECT_EQ(g.GetPixel(50, 50), c.bk) << c.name << ": erased in the background colour";
  }
}

TEST_F(FigureTest, HideErasesInTheBackgroundNumberNotZero) {
  RectFigure rect(100, 100, 10, 3);
  rect.Selected = true;
  rect.Show(g);
  // An outline with extents of 10 has 4 * 10 = 40 pixels. The same 40 must turn to 8 on hiding,
  // although the figure is selected and would otherwise be drawn white.
  EXPECT_EQ(CountPixels(g, 15), 40);
  rect.Hide(g);
  EXPECT_EQ(CountPixels(g, kBk), 40);
  EXPECT_EQ(CountPixels(g, 15), 0);
}

TEST_F(FigureTest, MoveModeShiftsTheFigure) {
  LineFigure line(100, 100, 20, 4);
  line.Show(g);
  // Modify has to erase with the old fields before it changes them, then draw with the new ones.
  // The old and new diagonals have no pixel in common, so the 21 pixels counted at the end are the
  // new line alone.
  line.Modify(g, 5, -3);
  EXPECT_EQ(line.X, 105);
  EXPECT_EQ(line.Y, 97);
  EXPECT_EQ(line.W, 20);
  EXPECT_EQ(g.GetPixel(100, 100), kBk) << "old place erased";
  EXPECT_EQ(g.GetPixel(105, 97), 4);
  EXPECT_EQ(g.GetPixel(125, 117), 4);
  EXPECT_EQ(CountPixels(g, 4), 21);
}

TEST_F(FigureTest, SizeModeChangesExtentsAndCanTurnThemNegative) {
  LineFigure line(100, 100, 20, 4);
  line.ModifType = kSizeMode;
  line.Show(g);
  // The extents become 20 - 30 = -10 and 20 - 25 = -5, so the far end moves to 90, 95. The anchor
  // belongs to both the old and the new line: it is erased first and then drawn again.
  line.Modify(g, -30, -25);
  EXPECT_EQ(line.X, 100);
  EXPECT_EQ(line.W, -10);
  EXPECT_EQ(line.H, -5);
  EXPECT_EQ(g.GetPixel(120, 120), kBk);
  EXPECT_EQ(g.GetPixel(100, 100), 4);
  EXPECT_EQ(g.GetPixel(90, 95), 4) << "extends left of and above the anchor";

  RectFigure rect(200, 200, 10, 5);
  rect.ModifType = kSizeMode;
  // This rectangle was never shown; Modify draws it all the same. With extents of -10 it spans 190
  // to 200 both ways, and the two pixels checked are its upper corners.
  rect.Modify(g, -20, -20);
  EXPECT_EQ(g.GetPixel(190, 190), 5);
  EXPECT_EQ(g.GetPixel(200, 190), 5);
}

// The step is one whatever the size of dx, and dy has no say: 5, 0 and 1, -5 both take 4 to 5. The
// number is not held to the 16 screen colours, so 15 goes on to 16, and it wraps between 0 and
// 65535 at either end.
TEST_F(FigureTest, ColorModeStepsByTheSignOfDxOnly) {
  struct Case {
    std::int16_t dx, dy;
    std::uint16_t before, after;
  };
  for (const Case c : {Case{5, 0, 4, 5}, Case{1, -5, 4, 5}, Case{-5, 0, 4, 3}, Case{0, 5, 4, 4},
                       Case{5, 5, 15, 16}, Case{-1, 0, 0, 65535}, Case{1, 0, 65535, 0}}) {
    CircleFigure circle(100, 100, 10, c.before);
    circle.ModifType = kColorMode;
    circle.Modify(g, c.dx, c.dy);
    EXPECT_EQ(circle.Color, c.after) << c.before << " by " << c.dx << ", " << c.dy;
    EXPECT_EQ(circle.X, 100);
    EXPECT_EQ(circle.W, 10);
  }
}

TEST_F(FigureTest, ColorModeWithZeroDxStillErasesAndRedraws) {
  LineFigure line(100, 100, 20, 4);
  line.ModifType = kColorMode;
  line.Show(g);
  // Cover the line as another figure would; a redraw brings it back.
  g.SetColor(12);
  g.Line(100, 100, 120, 120);
  // dx is 0, so the colour stays 4, yet the erase and redraw still run. All 21 pixels of colour 12
  // must be gone, which an early return for "no change" would break.
  line.Modify(g, 0, 5);
  EXPECT_EQ(line.Color, 4);
  EXPECT_EQ(CountPixels(g, 4), 21);
  EXPECT_EQ(CountPixels(g, 12), 0);
}

TEST_F(FigureTest, WrappedColoursDrawWithTheirLowFourBits) {
  LineFigure line(100, 100, 10, 0);
  line.ModifType = kColorMode;
  // From 0 the colour steps down to 65535, whose low four bits are 15. Two steps up go through 0
  // to 1.
  line.Modify(g, -1, 0);
  ASSERT_EQ(line.Color, 65535);
  EXPECT_EQ(g.GetPixel(100, 100), 15);
  line.Modify(g, 1, 0);
  line.Modify(g, 1, 0);
  ASSERT_EQ(line.Color, 1);
  EXPECT_EQ(g.GetPixel(100, 100), 1);
}

TEST_F(FigureTest, MoveAndSizeWrapAtSixteenBits) {
  RectFigure rect(32767, -32768, 32767, 10);
  // 32767 + 5 = 32772 wraps to -32764, and -32768 - 1 wraps to 32767.
  rect.Modify(g, 5, -1);
  EXPECT_EQ(rect.X, -32764);
  EXPECT_EQ(rect.Y, 32767);
  rect.ModifType = kSizeMode;
  // The constructor gave W and H the same 32767. H is set to the other end of the range here, so
  // that one Modify call wraps W upwards and H downwards.
  rect.H = -32768;
  rect.Modify(g, 5, -1);
  EXPECT_EQ(rect.W, -32764);
  EXPECT_EQ(rect.H, 32767);
}

TEST_F(FigureTest, AuxModeChangesNothingOnTheBaseKinds) {
  LineFigure line(100, 100, 20, 4);
  // The mode is set directly because the cycle of a line ends at Size and never reaches Aux.
  line.ModifType = kAuxMode;
  line.Modify(g, 5, 5);
  EXPECT_EQ(line.X, 100);
  EXPECT_EQ(line.Y, 100);
  EXPECT_EQ(line.W, 20);
  EXPECT_EQ(line.H, 20);
  EXPECT_EQ(line.Color, 4);
  EXPECT_EQ(g.GetPixel(100, 100), 4) << "still erased and shown";
}

TEST_F(FigureTest, AuxModeTurnsTheArcsAnglesModulo65536) {
  EllipseFigure arc(300, 200, 10, 9);
  arc.ModifType = kAuxMode;
  // dx turns the start angle and dy the end angle. The angles are unsigned, so 0 - 5 gives 65531
  // rather than a negative number, and 180 + 10 gives 190. Position and radii stay as they were.
  arc.Modify(g, -5, 10);
  EXPECT_EQ(arc.StartAngle, 65531);
  EXPECT_EQ(arc.EndAngle, 190);
  EXPECT_EQ(arc.X, 300);
  EXPECT_EQ(arc.W, 30);
  EXPECT_EQ(arc.H, 10);

  arc.EndAngle = 65535;
  arc.Modify(g, 0, 1);
  EXPECT_EQ(arc.EndAngle, 0);
}

TEST_F(FigureTest, TurningAnArcErasesTheOldArc) {
  EllipseFigure arc(300, 200, 10, 9);
  arc.Show(g);
  ASSERT_EQ(g.GetPixel(330, 200), 9);
  arc.ModifType = kAuxMode;
  arc.Modify(g, 90, 0);  // now 90 to 180: the upper left quarter
  EXPECT_EQ(g.GetPixel(330, 200), kBk);
  // The count starts at column 301 because the top of the arc, at x = 300, still belongs to the
  // quarter that is left. To clear the right side, the erase must use the angles from before the
  // turn.
  EXPECT_EQ(CountPixels(g, 9, 301, 0, 639, 479), 0) << "right quarter erased";
  EXPECT_EQ(g.GetPixel(270, 200), 9);
  EXPECT_EQ(g.GetPixel(300, 190), 9);
}

TEST_F(FigureTest, ArcMovesAndSizesThroughTheBaseModify) {
  EllipseFigure arc(300, 200, 10, 9);
  arc.Modify(g, 5, 6);
  EXPECT_EQ(arc.X, 305);
  EXPECT_EQ(arc.Y, 206);
  EXPECT_EQ(arc.StartAngle, 0);
  EXPECT_EQ(arc.EndAngle, 180);
  arc.ModifType = kSizeMode;
  arc.Modify(g, -2, 3);
  EXPECT_EQ(arc.W, 28);
  EXPECT_EQ(arc.H, 13);
  EXPECT_EQ(arc.StartAngle, 0);
  // The right end of the arc is now at 305 + 28 = 333, level with the moved centre at y = 206.
  EXPECT_EQ(g.GetPixel(333, 206), 9);
}

// The modes run from 1 up to the figure's MaxModifType and then start again at 1. For a line that
// means 3 goes to 1, while an arc goes from 3 to 4 first. Each step must also write the new mode's
// name on the status line.
TEST_F(FigureTest, ModeCycle) {
  struct Case {
    std::uint8_t kind, from, to;
  };
  const std::vector<Case> cases = {
      {kLineKind, 1, 2},    {kLineKind, 2, 3},    {kLineKind, 3, 1},
      {kRectKind, 3, 1},    {kCircleKind, 3, 1},  {kEllipseKind, 1, 2},
      {kEllipseKind, 2, 3}, {kEllipseKind, 3, 4}, {kEllipseKind, 4, 1},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<Figure> f = MakeFigure(c.kind, 100, 100, 10, 4);
    f->ModifType = c.from;
    f->NextModifType(g);
    EXPECT_EQ(f->ModifType, c.to) << "kind " << int{c.kind} << " from " << int{c.from};
    EXPECT_EQ(Status(), ExpectedStatus("ModifType - " + ModifTypeName(c.to)))
        << "kind " << int{c.kind} << " from " << int{c.from};
  }
}

// Unlike SetModifType, NextModifType redraws the figure, which matters because the look of a
// selected figure depends on its mode.
TEST_F(FigureTest, NextModifTypeRedrawsInTheNewModesLook) {
  LineFigure line(100, 100, 10, 4);
  line.Selected = true;
  line.ModifType = kSizeMode;
  line.Show(g);
  ASSERT_EQ(g.GetPixel(100, 100), 15);
  line.NextModifType(g);  // to Color: the selected figure shows its own colour
  EXPECT_EQ(g.GetPixel(100, 100), 4);
  line.NextModifType(g);  // to Move: white again
  EXPECT_EQ(g.GetPixel(100, 100), 15);
}

TEST_F(FigureTest, StatusLineIsClearedAndHoldsTheModeName) {
  for (const std::uint8_t mode : {kColorMode, kMoveMode, kSizeMode, kAuxMode}) {
    const std::string text = "ModifType - " + ModifTypeName(mode);
    // The paint covers the port and a margin around it, so the test sees both that the port is
    // cleared and that the margin is left alone.
    Paint(0, 440, 300, 479, 5);
    LineFigure line(0, 0, 10, 4);
    line.SetModifType(g, mode);
    EXPECT_EQ(line.ModifType, mode);
    EXPECT_EQ(Status(), ExpectedStatus(text)) << text;
    // Guards against a blank match: if no text were drawn at all, the actual and expected pictures
    // could still be equal.
    EXPECT_GT(CountPixels(g, 15, kStatusX1, kStatusY1, kStatusX2, kStatusY2), 0) << text;
    // Only the port is touched.
    EXPECT_EQ(CountPixels(g, 5, 0, 440, 300, 479), 301 * 40 - 201 * 21) << text;
  }
}

// If the status port stayed in force, later figures would be placed relative to its corner and
// clipped to it. The line from 0, 0 shows that screen coordinates are back.
TEST_F(FigureTest, StatusLineRestoresTheFullScreenPort) {
  LineFigure line(0, 0, 10, 4);
  line.SetModifType(g, kSizeMode);
  const ViewPortType port = g.GetViewSettings();
  EXPECT_EQ(port.X1, 0);
  EXPECT_EQ(port.Y1, 0);
  EXPECT_EQ(port.X2, 639);
  EXPECT_EQ(port.Y2, 479);
  EXPECT_TRUE(port.Clip);
  line.Show(g);  // drawn in screen coordinates again
  EXPECT_EQ(g.GetPixel(0, 0), 4);
  EXPECT_EQ(g.GetPixel(10, 10), 4);
}

// The figure's field changes at once but its pixels do not, so a caller that wants the new look
// must redraw it.
TEST_F(FigureTest, SetModifTypeDoesNotRedrawTheFigure) {
  LineFigure line(100, 100, 10, 4);
  line.Selected = true;
  line.Show(g);
  line.SetModifType(g, kColorMode);
  EXPECT_EQ(g.GetPixel(100, 100), 15) << "still drawn white until the next redraw";
}

// Selecting does three things: it puts the figure in Move whatever its mode was, writes that on
// the status line and redraws the figure. The pixel at 110, 100 is the circle's rightmost point.
TEST_F(FigureTest, SelectingPutsTheFigureInMoveAndShowsItWhite) {
  CircleFigure circle(100, 100, 10, 4);
  circle.ModifType = kSizeMode;
  circle.Show(g);
  circle.SetSelected(g, true);
  EXPECT_TRUE(circle.Selected);
  EXPECT_EQ(circle.ModifType, kMoveMode);
  EXPECT_EQ(Status(), ExpectedStatus("ModifType - Move"));
  EXPECT_EQ(g.GetPixel(110, 100), 15);
}

TEST_F(FigureTest, DeselectingKeepsTheModeAndLeavesTheStatusLineAlone) {
  CircleFigure circle(100, 100, 10, 4);
  circle.Selected = true;
  circle.ModifType = kSizeMode;
  circle.Show(g);
  // With the port filled with colour 5, any write to the status line would lower the count of 201
  // * 21 checked below.
  Paint(kStatusX1, kStatusY1, kStatusX2, kStatusY2, 5);
  circle.SetSelected(g, false);
  EXPECT_FALSE(circle.Selected);
  EXPECT_EQ(circle.ModifType, kSizeMode);
  EXPECT_EQ(CountPixels(g, 5, kStatusX1, kStatusY1, kStatusX2, kStatusY2), 201 * 21);
  EXPECT_EQ(g.GetPixel(110, 100), 4);
  EXPECT_EQ(CountPixels(g, 15), 0);
}

// Where the outline test says a figure misses a rectangle, drawing it there lights nothing;
// and it does skip a good part of the figures whose box alone meets the rectangle.
TEST(FigureExtentTest, OutlineTestSkipsOnlyFiguresThatDrawNothingThere) {
  // The seed is fixed, so a failure comes back on the next run of the same build.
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
    // One figure in five is at most 3 wide either way, and the height is treated alike, so zero
    // and near-zero extents come up often. About one in 31 then gets a width from the whole 16-bit
    // range.
    const bool thin = u(0, 4) == 0;
    f->W = static_cast<std::int16_t>(thin ? u(-3, 3) : u(-120, 120));
    f->H = static_cast<std::int16_t>(u(0, 4) == 0 ? u(-3, 3) : u(-90, 90));
    if (u(0, 30) == 0) f->W = static_cast<std::int16_t>(u(-32768, 32767));
    if (auto* e = dynamic_cast<EllipseFigure*>(f.get())) {
      e->StartAngle = static_cast<std::uint16_t>(u(0, 65535));
      e->EndAngle = static_cast<std::uint16_t>(u(0, 65535));
    }
    const int rx = u(0, 639), ry = u(0, 479);
    // The far corner is held to the screen, so every pixel of the rectangle can be read back: 620
    // + 60 becomes 639.
    const ScreenRect r{rx, ry, std::min(639, rx + u(0, 60)), std::min(479, ry + u(0, 40))};
    // Where even the box misses the rectangle the outline test has nothing to add, so such figures
    // are left out of both counts.
    if (!f->Box().Meets(r)) continue;
    ++meeting;
    // MayReach may say yes for a figure that draws nothing there, which costs only a needless
    // draw. A wrong no would leave a hole in the picture, so the noes are the answers checked.
    if (f->MayReach(r)) continue;
    ++skipped;
    g.SetFillStyle(SolidFill, 0);
    // The rectangle starts out as 0 and the figure is drawn in 7, so a non-zero pixel found below
    // came from this Draw.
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
  // A MayReach that always said yes would pass every check in the loop; asking for more than a
  // tenth skipped rules that out.
  EXPECT_GT(skipped, meeting / 10) << skipped << " of " << meeting;
}

// The owning pointer makes a case movable but not copyable, so the cases are pushed one at a time
// instead of being given as an initializer list, which would copy them.
struct BoxCase {
  const char* name;
  std::unique_ptr<Figure> figure;
  ScreenRect box;
};

TEST(FigureExtentTest, BoxesHoldWhatEachKindDraws) {
  // The figure is made with size 0 and its extents are set afterwards, so width and height can
  // differ and be negative.
  const auto corners = [](std::uint8_t kind, int x, int y, int w, int h) {
    std::unique_ptr<Figure> f =
        MakeFigure(kind, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0, 1);
    f->W = static_cast<std::int16_t>(w);
    f->H = static_cast<std::int16_t>(h);
    return f;
  };
  // The magnitude of -32768 is 32768, which 16 signed bits cannot hold, so the box must take it in
  // int.
  auto circle = std::make_unique<CircleFigure>(std::int16_t{100}, std::int16_t{50},
                                               std::int16_t{-32768}, std::uint16_t{1});
  auto arc = std::make_unique<EllipseFigure>(std::int16_t{300}, std::int16_t{200}, std::int16_t{10},
                                             std::uint16_t{1});
  // The box holds the whole ellipse and not just the arc's upper half: with radii 30 and 12 it
  // runs from 188 to 212 in y. The sign of the radius makes no difference.
  arc->H = -12;
  std::vector<BoxCase> cases;
  // The far end is at 50 - 20 = 30 and 60 - 70 = -10. The box puts the smaller coordinate first
  // whichever way the line runs.
  cases.push_back({"line backwards", corners(kLineKind, 50, 60, -20, -70), {30, -10, 50, 60}});
  // The sums are taken in int, as Draw passes them: no 16-bit wrap.
  cases.push_back(
      {"line past 32767", corners(kLineKind, 32000, 0, 32000, 5), {32000, 0, 64000, 5}});
  cases.push_back({"rectangle", corners(kRectKind, 5, 5, 10, -3), {5, 2, 15, 5}});
  cases.push_back({"circle of the most negative radius",
                   std::move(circle),
                   {100 - 32768, 50 - 32768, 100 + 32768, 50 + 32768}});
  cases.push_back({"arc of a negative y radius", std::move(arc), {270, 188, 330, 212}});
  for (const BoxCase& c : cases) {
    EXPECT_EQ(c.figure->Box(), c.box) << c.name;
  }
}

}  // namespace
}  // namespace figedit
