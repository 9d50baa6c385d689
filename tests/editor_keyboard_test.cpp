// Keyboard commands of the whole editor, run pass by pass on the headless adapters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/editor_harness.h"
#include "tests/support/surface_helpers.h"

namespace figedit {
namespace {

using test::CountPixels;
using test::EditorHarness;

constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kSpace = 32;

// The pointer rests away from the figures and the colour square.
constexpr int kParkX = 600;
constexpr int kParkY = 100;

// A started editor with the pointer parked.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.SetMouse(0, kParkX, kParkY);
    ASSERT_EQ(h.Start(), kExitOk);
  }

  // Adds a figure in its own drawing colour: a press on empty space leaves no current
  // figure, so presses on the colour square then step the drawing colour to the one asked.
  Figure& AddInColour(char key, int x, int y, int size, std::uint16_t colour) {
    h.Click(kParkX, kParkY);
    while (h.editor.Color() != colour) h.Click(20, 20);
    h.MoveTo(kParkX, kParkY);
    return h.AddFigure(key, x, y, size);
  }

  EditorHarness h;
};

TEST_F(KeyboardTest, CursorKeysApplyTheirStepToTheCurrentFigure) {
  struct Case {
    const char* name;
    std::uint8_t scan;
    int dx;
    int dy;
  };
  const std::vector<Case> cases = {
      {"Home", 71, -5, -5}, {"Up", 72, 0, -5},  {"PgUp", 73, 5, -5}, {"Left", 75, -5, 0},
      {"Right", 77, 5, 0},  {"End", 79, -5, 5}, {"Down", 80, 0, 5},  {"PgDn", 81, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness e;
    e.SetMouse(0, kParkX, kParkY);
    ASSERT_EQ(e.Start(), kExitOk);
    Figure& rect = e.AddFigure('r', 320, 240, 15);

    e.Extended(c.scan);
    EXPECT_EQ(e.keyboard.Pending(), 0u) << "the scan code is read in the same poll";
    EXPECT_EQ(rect.X, 320 + c.dx);
    EXPECT_EQ(rect.Y, 240 + c.dy);

    // Size mode takes the same step as a change of extent.
    e.Key(kSpace);
    ASSERT_EQ(rect.ModifType, kSizeMode);
    e.Extended(c.scan);
    EXPECT_EQ(rect.W, 15 + c.dx);
    EXPECT_EQ(rect.H, 15 + c.dy);
    // Drawn where it now is: its far corner is lit in its colour.
    EXPECT_EQ(e.graph.GetPixel(rect.X + rect.W, rect.Y + rect.H), 2);
  }
}

TEST_F(KeyboardTest, CursorKeysInColourModeStepTheColourByTheHorizontalStep) {
  Figure& circle = h.AddFigure('c', 320, 240, 15);
  h.Click(20, 20);  // the colour square puts the current figure into Color mode, 2 + 1
  h.MoveTo(kParkX, kParkY);
  ASSERT_EQ(circle.ModifType, kColorMode);
  ASSERT_EQ(circle.Color, 3);

  struct Step {
    const char* name;
    std::uint8_t scan;
    std::uint16_t colour;
  };
  const std::vector<Step> steps = {
      {"Up", 72, 3}, {"Right", 77, 4}, {"PgDn", 81, 5}, {"Down", 80, 5}, {"Left", 75, 4},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    h.Extended(s.scan);
    EXPECT_EQ(circle.Color, s.colour);
    EXPECT_EQ(h.editor.Color(), s.colour);
    EXPECT_TRUE(h.ColourSquareIs(static_cast<std::uint8_t>(s.colour)));
    EXPECT_EQ(h.graph.GetPixel(335, 240), s.colour) << "the circle shows its colour";
  }
}

TEST_F(KeyboardTest, LetterKeysAddTheirKindInTheDrawingColourAsCurrentButUnselected) {
  struct Case {
    char key;
    std::uint8_t kind;
  };
  for (const Case c : {Case{'l', kLineKind}, Case{'r', kRectKind}, Case{'c', kCircleKind},
                       Case{'e', kEllipseKind}}) {
    SCOPED_TRACE(std::string("key ") + c.key);
    EditorHarness e;
    e.SetMouse(0, kParkX, kParkY);
    ASSERT_EQ(e.Start(), kExitOk);
    e.Click(20, 20);  // no current figure: the drawing colour becomes 3
    ASSERT_EQ(e.editor.Color(), 3);

    Figure& f = e.AddFigure(c.key, 300, 230, 12);

    ASSERT_EQ(e.editor.List()->Count(), 1u);
    EXPECT_EQ(e.editor.List()->Head()->Fig->Kind(), c.kind);
    EXPECT_EQ(e.CurrentIndex(), 0);
    EXPECT_FALSE(f.Selected);
    EXPECT_EQ(f.Color, 3);
    EXPECT_EQ(f.X, 300);
    EXPECT_EQ(f.Y, 230);
    EXPECT_GT(CountPixels(e.graph, 3, 100, 100, 500, 400), 0) << "drawn by the redraw";
  }
  // Upper case is not a command.
  h.Key('C');
  EXPECT_EQ(h.editor.List()->Count(), 0u);
}

TEST_F(KeyboardTest, NewFigureBecomesCurrentWhileTheSelectedOneStaysSelected) {
  Figure& old_one = h.AddFigure('c', 300, 220, 12);
  h.Key(kTab);  // past the only entry: no current entry
  h.Key(kTab);  // and round to it, selected
  ASSERT_TRUE(old_one.Selected);

  Figure& new_one = h.AddFigure('r', 340, 260, 10);
  EXPECT_TRUE(old_one.Selected);
  EXPECT_FALSE(new_one.Selected);
  EXPECT_EQ(h.CurrentIndex(), 0);

  h.Extended(77);
  EXPECT_EQ(new_one.X, 345);
  EXPECT_EQ(old_one.X, 300);
}

TEST_F(KeyboardTest, TabWalksTowardsOlderFiguresThenThroughNoCurrentEntry) {
  Figure& a = AddInColour('c', 280, 200, 12, 3);
  Figure& b = AddInColour('r', 320, 240, 12, 4);
  Figure& c = AddInColour('l', 350, 270, 12, 5);
  ASSERT_EQ(h.CurrentIndex(), 0);
  ASSERT_EQ(h.editor.Color(), 5);

  struct Step {
    int current;  // place from the newest, -1 for none
    bool a, b, c;
    std::uint8_t square;
  };
  const std::vector<Step> steps = {
      {1, false, true, false, 4},    // the figure added before the newest
      {2, true, false, false, 3},    // the oldest
      {-1, false, false, false, 3},  // past the oldest: nothing current, the square as it was
      {0, false, false, true, 5},    // round to the newest
      {1, false, true, false, 4},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("Tab " + std::to_string(i + 1));
    const Step& s = steps[i];
    h.Key(kTab);
    EXPECT_EQ(h.CurrentIndex(), s.current);
    EXPECT_EQ(a.Selected, s.a);
    EXPECT_EQ(b.Selected, s.b);
    EXPECT_EQ(c.Selected, s.c);
    EXPECT_TRUE(h.ColourSquareIs(s.square));
  }
}

TEST_F(KeyboardTest, TabOnAnEmptyListChangesNothing) {
  // A state Tab could disturb: a drawing colour other than the first, a mode on the status
  // line, and the marks a deleted figure left.
  h.Click(20, 20);
  h.MoveTo(kParkX, kParkY);
  h.AddFigure('c', 320, 240, 15);
  h.Key(kSpace);
  h.Extended(83);
  ASSERT_EQ(h.editor.List()->Count(), 0u);
  ASSERT_TRUE(h.StatusLineShows("ModifType - Size"));
  const std::uint16_t colour = h.editor.Color();
  ASSERT_EQ(colour, 3);
  const Graph::Framebuffer frame = h.Frame();

  h.Key(kTab);
  h.Key(kTab);

  EXPECT_EQ(h.keyboard.Pending(), 0u);
  EXPECT_EQ(h.CurrentIndex(), -1);
  EXPECT_EQ(h.editor.List()->Count(), 0u);
  EXPECT_EQ(h.editor.Color(), colour);
  EXPECT_TRUE(h.StatusLineShows("ModifType - Size"));
  EXPECT_TRUE(h.Frame() == frame) << "the colour square, the marks or the status line changed";
}

TEST_F(KeyboardTest, TabWithDelInBetweenSelectsFromWhereTheDeletionLeftTheList) {
  h.AddFigure('c', 280, 200, 12);
  h.AddFigure('r', 320, 240, 12);
  h.AddFigure('l', 350, 270, 12);
  Figure* const l = &h.Fig(0);
  Figure* const r = &h.Fig(1);
  Figure* const c = &h.Fig(2);
  struct Step {
    const char* key;
    std::vector<Figure*> list;  // newest first
    Figure* current;
    std::vector<Figure*> selected;
  };
  const std::vector<Step> steps = {
      {"Tab", {l, r, c}, r, {r}},
      {"Del", {l, c}, c, {}},  // the next older of the deleted one,
                               // not selected
      {"Tab", {l, c}, nullptr, {}},
      {"Tab", {l, c}, l, {l}},
      {"Del", {c}, c, {}},
      {"Tab", {c}, nullptr, {}},
      {"Tab", {c}, c, {c}},
      {"Del", {}, nullptr, {}},
      {"Tab", {}, nullptr, {}},
  };
  int index = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "step " << ++index << ", " << s.key);
    if (std::string(s.key) == "Tab") {
      h.Key(kTab);
    } else {
      h.Extended(83);
    }
    ASSERT_EQ(h.Figures(), s.list);
    EXPECT_EQ(h.Current(), s.current);
    std::vector<Figure*> selected;
    for (Figure* f : h.Figures()) {
      if (f->Selected) selected.push_back(f);
    }
    EXPECT_EQ(selected, s.selected);
  }
}

TEST_F(KeyboardTest, DelRemovesTheCurrentAndMakesTheNextOlderOrElseNewerCurrent) {
  struct Case {
    const char* name;
    int tabs;           // from the newest being current
    int next_current;   // place from the newest before the deletion
    bool was_selected;  // Tab selects; no Tab leaves the newest unselected
  };
  const std::vector<Case> cases = {
      {"newest", 0, 1, false},
      {"middle", 1, 2, true},
      {"oldest", 2, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness e;
    e.SetMouse(0, kParkX, kParkY);
    ASSERT_EQ(e.Start(), kExitOk);
    e.AddFigure('c', 280, 200, 12);
    e.AddFigure('r', 320, 240, 12);
    e.AddFigure('l', 350, 270, 12);
    for (int i = 0; i < c.tabs; ++i) e.Key(kTab);
    Figure* doomed = e.Current();
    ASSERT_NE(doomed, nullptr);
    ASSERT_EQ(doomed->Selected, c.was_selected);
    Figure* expected_current = e.Figures()[static_cast<std::size_t>(c.next_current)];

    e.Extended(83);

    EXPECT_EQ(e.editor.List()->Count(), 2u);
    EXPECT_EQ(e.Current(), expected_current);
    EXPECT_FALSE(expected_current->Selected) << "Del selects nothing";
    for (Figure* f : e.Figures()) EXPECT_NE(f, doomed);
    // No white left on the figures' area: the deleted one was erased, none is selected.
    EXPECT_EQ(CountPixels(e.graph, 15, 200, 150, 500, 350), 0);
  }
}

// Del changes no figure's selection: a selected figure that becomes current stays selected
// and shows white.
TEST_F(KeyboardTest, DelKeepsTheSelectionOfTheFigureThatBecomesCurrent) {
  h.AddFigure('c', 280, 200, 12);
  Figure& rect = h.AddFigure('r', 320, 240, 12);
  // Three Tabs: the circle, nothing, then the rectangle, selected.
  h.Key(kTab);
  h.Key(kTab);
  h.Key(kTab);
  ASSERT_EQ(h.Current(), &rect);
  ASSERT_TRUE(rect.Selected);
  h.AddFigure('l', 350, 270, 12);  // current now, unselected; the rectangle stays selected
  ASSERT_TRUE(rect.Selected);

  h.Extended(83);

  EXPECT_EQ(h.Current(), &rect);
  EXPECT_TRUE(rect.Selected);
  // Its whole 13 x 13 outline is white.
  EXPECT_EQ(CountPixels(h.graph, 15, 320, 240, 332, 252), 48);
}

TEST_F(KeyboardTest, DelOnTheOnlyFigureEmptiesTheListAndThenDoesNothing) {
  h.AddFigure('e', 320, 240, 15);
  h.Extended(83);
  EXPECT_EQ(h.editor.List()->Count(), 0u);
  EXPECT_EQ(h.CurrentIndex(), -1);
  EXPECT_EQ(CountPixels(h.graph, 2, 100, 100, 500, 400), 0);

  h.AddFigure('c', 320, 240, 15);
  h.Key(kTab);  // past the only entry: nothing current
  h.Extended(83);
  EXPECT_EQ(h.editor.List()->Count(), 1u);
}

TEST_F(KeyboardTest, SpaceCyclesTheCurrentFiguresModeEvenWhenUnselected) {
  struct Case {
    char key;
    std::vector<std::uint8_t> modes;  // after each Space, from Move
  };
  const std::vector<Case> cases = {
      {'l', {kSizeMode, kColorMode, kMoveMode, kSizeMode}},
      {'r', {kSizeMode, kColorMode, kMoveMode}},
      {'c', {kSizeMode, kColorMode, kMoveMode}},
      {'e', {kSizeMode, kAuxMode, kColorMode, kMoveMode}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("kind key ") + c.key);
    EditorHarness e;
    e.SetMouse(0, kParkX, kParkY);
    ASSERT_EQ(e.Start(), kExitOk);
    Figure& f = e.AddFigure(c.key, 320, 240, 15);
    ASSERT_FALSE(f.Selected);
    for (const std::uint8_t mode : c.modes) {
      e.Key(kSpace);
      EXPECT_EQ(f.ModifType, mode);
      EXPECT_TRUE(e.StatusLineShows("ModifType - " + ModifTypeName(mode)));
    }
    EXPECT_FALSE(f.Selected);
  }
}

TEST_F(KeyboardTest, SpaceWithoutACurrentFigureLeavesTheStatusLineAlone) {
  Figure& f = h.AddFigure('c', 320, 240, 15);
  h.Key(kSpace);
  ASSERT_TRUE(h.StatusLineShows("ModifType - Size"));
  h.Key(kTab);  // nothing current now
  h.Key(kSpace);
  EXPECT_EQ(f.ModifType, kSizeMode);
  EXPECT_TRUE(h.StatusLineShows("ModifType - Size"));
}

TEST_F(KeyboardTest, BCyclesTheBackgroundThroughFifteenBackToZero) {
  const std::vector<std::uint16_t> expected = {9, 10, 11, 12, 13, 14, 15, 0, 1, 2};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    h.Key('b');
    EXPECT_EQ(h.graph.GetBkColor(), expected[i]) << "after 'b' number " << i + 1;
  }
  // The pixels keep their numbers: only how colour 0 shows changes.
  EXPECT_TRUE(h.ColourSquareIs(2));
}

// Every key read repairs what erasing has cut through, even one that is no command.
TEST_F(KeyboardTest, EveryKeyReadRedrawsAllFigures) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> codes;
  };
  const std::vector<Case> cases = {
      {"upper-case L", {'L'}}, {"x", {'x'}},    {"Enter", {13}},
      {"Ins", {0, 82}},        {"F1", {0, 59}}, {"Esc", {kEsc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness e;
    e.SetMouse(0, kParkX, kParkY);
    ASSERT_EQ(e.Start(), kExitOk);
    Figure& circle = e.AddFigure('c', 320, 240, 15);
    const int lit = CountPixels(e.graph, 2, 300, 220, 340, 260);
    ASSERT_GT(lit, 0);

    // Cut through the circle in the background colour, as erasing another figure would.
    e.graph.SetFillStyle(SolidFill, 8);
    e.graph.Bar(300, 235, 340, 245);
    ASSERT_LT(CountPixels(e.graph, 2, 300, 220, 340, 260), lit);

    for (const std::uint8_t code : c.codes) e.keyboard.Type({code});
    e.Pass();

    EXPECT_EQ(e.keyboard.Pending(), 0u);
    EXPECT_EQ(CountPixels(e.graph, 2, 300, 220, 340, 260), lit);
    EXPECT_EQ(e.editor.List()->Count(), 1u);
    EXPECT_EQ(circle.X, 320);
    EXPECT_EQ(e.graph.GetBkColor(), 8);
  }
}

}  // namespace
}  // namespace figedit
