// The editor's redraw repairs only what drawing damaged, and presses find figures through the
// list's index; both must show exactly what redrawing and testing every figure shows. Two
// editors take the same random streams of keys and mouse gestures, one with the full redraw,
// and after every pass their screens must be equal byte for byte and their states the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/int33.h"
#include "platform/key_codes.h"
#include "tests/support/editor_harness.h"
#include "tests/support/frame_difference.h"
#include "tests/support/surface_helpers.h"

namespace figedit {
namespace {

using test::EditorHarness;

std::string Describe(const Figure& f) {
  std::ostringstream out;
  out << "(" << f.X << "," << f.Y << "," << f.W << "," << f.H << " colour " << f.Color << " mode "
      << int{f.ModifType} << (f.Selected ? " selected" : "");
  if (const auto* e = dynamic_cast<const EllipseFigure*>(&f)) {
    out << " angles " << e->StartAngle << "," << e->EndAngle;
  }
  return out.str() + ")";
}

// What one editor shows and holds, besides the screen.
std::string State(const EditorHarness& h) {
  std::ostringstream out;
  out << "current " << h.CurrentIndex() << " colour " << h.editor.Color() << " buttons "
      << h.editor.ButtonFlags() << " last " << h.editor.LastX() << "," << h.editor.LastY()
      << " background " << h.graph.GetBkColor() << " pen " << h.graph.GetColor() << " cursor "
      << Describe(*h.editor.Cursor()) << "\nfigures:";
  for (const Figure* f : h.Figures()) out << " " << Describe(*f);
  return out.str();
}

// The same, cheap to compare.
std::vector<int> Fields(const EditorHarness& h) {
  std::vector<int> v = {h.CurrentIndex(),   h.editor.Color(),     h.editor.ButtonFlags(),
                        h.editor.LastX(),   h.editor.LastY(),     h.graph.GetBkColor(),
                        h.graph.GetColor(), h.editor.Cursor()->X, h.editor.Cursor()->Y};
  for (const Figure* f : h.Figures()) {
    v.insert(v.end(), {f->X, f->Y, f->W, f->H, f->Color, f->Selected ? 1 : 0, f->ModifType});
    if (const auto* e = dynamic_cast<const EllipseFigure*>(f)) {
      v.insert(v.end(), {e->StartAngle, e->EndAngle});
    }
  }
  return v;
}

// Two editors on the same script: one repairs the damage, the other redraws every figure.
class Twins {
 public:
  Twins() {
    full_->editor.SetFullRedraw(true);
    EXPECT_EQ(bounded_->Start(), kExitOk);
    EXPECT_EQ(full_->Start(), kExitOk);
  }

  // Does the same to both, then compares them.
  ::testing::AssertionResult Both(const std::function<void(EditorHarness&)>& step) {
    step(*bounded_);
    step(*full_);
    ++passes_;
    return Same();
  }

  ::testing::AssertionResult Same() const {
    // Expected: what the full redraw shows; actual: the bounded one.
    const std::string difference =
        test::FrameDifference(full_->graph.Pixels(), bounded_->graph.Pixels());
    if (!difference.empty()) {
      return ::testing::AssertionFailure()
             << "after step " << passes_ << " the bounded redraw shows other pixels than the full "
             << "one; pictures " << test::SaveArtifact(bounded_->graph, "redraw_bounded") << " and "
             << test::SaveArtifact(full_->graph, "redraw_full") << "\n"
             << difference;
    }
    // The full redraw can present a frame more: a pixel that two overlapping figures of
    // different colours pass through counts as changed though it ends as it was. What the
    // display shows is the same.
    if (bounded_->display.last_frame != full_->display.last_frame) {
      return ::testing::AssertionFailure()
             << "after step " << passes_ << " the shown frames differ";
    }
    if (Fields(*bounded_) != Fields(*full_)) {
      const std::string sa = State(*bounded_), sb = State(*full_);
      return ::testing::AssertionFailure() << "after step " << passes_ << " the states differ:\n"
                                           << sa << "\n"
                                           << sb;
    }
    return ::testing::AssertionSuccess();
  }

  EditorHarness& Bounded() { return *bounded_; }
  EditorHarness& Full() { return *full_; }

 private:
  std::unique_ptr<EditorHarness> bounded_ = std::make_unique<EditorHarness>();
  std::unique_ptr<EditorHarness> full_ = std::make_unique<EditorHarness>();
  int passes_ = 0;
};

// Random gestures, weighted towards what grows, moves and overlaps figures.
class Script {
 public:
  explicit Script(std::uint32_t seed) : rng_(seed) {}

  int U(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  // One step of the stream; some are several passes.
  void Step(Twins& twins, int figures_wanted) {
    const int pick = U(0, 99);
    const int count = static_cast<int>(twins.Bounded().Figures().size());
    if (pick < 20 || count < figures_wanted / 4) {
      Add(twins);
    } else if (pick < 28) {
      Key(twins, kKeyTab);
    } else if (pick < 42) {
      static constexpr std::uint8_t kCursor[] = {kScanHome,  kScanUp,  kScanPgUp, kScanLeft,
                                                 kScanRight, kScanEnd, kScanDown, kScanPgDn};
      Extended(twins, kCursor[U(0, 7)]);
    } else if (pick < 45) {
      Extended(twins, kScanDel);
    } else if (pick < 50) {
      Key(twins, kKeySpace);
    } else if (pick < 52) {
      Key(twins, 'b');
    } else if (pick < 54) {
      static constexpr std::uint8_t kOthers[] = {'x', 'L', 'B', kKeyEnter, kKeyBackspace};
      if (U(0, 1) == 0) {
        Key(twins, kOthers[U(0, 4)]);
      } else {
        Extended(twins, U(0, 1) == 0 ? kScanF1 : kScanIns);
      }
    } else if (pick < 70) {
      // Moves, small or across the screen, with the buttons as they are.
      const auto& m = twins.Bounded().mouse;
      const bool far = U(0, 4) == 0;
      Mouse(twins, m.buttons, far ? U(0, 639) : m.x + U(-12, 12),
            far ? U(0, 479) : m.y + U(-12, 12));
    } else if (pick < 82) {
      // A left press near a figure's anchor, somewhere at random, or on the colour square;
      // sometimes with a movement in the same poll.
      const auto& m = twins.Bounded().mouse;
      int x = U(0, 639), y = U(0, 479);
      const int where = U(0, 9);
      if (where < 6 && count > 0) {
        const Figure& f = twins.Bounded().Fig(static_cast<std::size_t>(U(0, count - 1)));
        x = f.X + U(-8, 8);
        y = f.Y + U(-8, 8);
      } else if (where < 8) {
        x = U(5, 35);
        y = U(5, 35);
      }
      Mouse(twins, static_cast<std::uint16_t>(m.buttons | kLeftButton), x, y);
    } else if (pick < 88) {
      const auto& m = twins.Bounded().mouse;
      Mouse(twins, static_cast<std::uint16_t>(m.buttons & ~kLeftButton), m.x, m.y);
    } else if (pick < 92) {
      const auto& m = twins.Bounded().mouse;
      Mouse(twins, static_cast<std::uint16_t>(m.buttons ^ kRightButton), m.x, m.y);
    } else if (pick < 96) {
      Stretch(twins);
    } else {
      // A long drag with the button held: moves, resizes or turns the current figure far.
      const auto& m = twins.Bounded().mouse;
      Mouse(twins, static_cast<std::uint16_t>(m.buttons | kLeftButton), m.x, m.y);
      for (int i = 0; i < 4; ++i) Mouse(twins, kLeftButton, U(0, 639), U(0, 479));
    }
  }

  // Grows the current figure by most of the screen's width or height: the colour square
  // puts it in Color mode and the button stays held, Space twice gives Size, a drag across
  // the screen resizes; the pointer then goes back with the button up.
  void Stretch(Twins& twins) {
    Mouse(twins, kLeftButton, 20, 20);
    Key(twins, kKeySpace);
    Key(twins, kKeySpace);
    const bool grow = U(0, 1) == 0;
    Mouse(twins, kLeftButton, grow ? 639 : 0, grow ? 479 : 0);
    Mouse(twins, 0, grow ? 639 : 0, grow ? 479 : 0);
    Mouse(twins, 0, 20, 20);
  }

  void Add(Twins& twins) {
    static constexpr char kKinds[] = {'l', 'r', 'c', 'e'};
    const auto x = static_cast<std::uint16_t>(U(0, 99)), y = static_cast<std::uint16_t>(U(0, 99));
    const auto size = static_cast<std::uint16_t>(U(0, 9));
    const char kind = kKinds[U(0, 3)];
    Expect(twins.Both([&](EditorHarness& h) {
      h.random.Push({x, y, size});
      h.Key(static_cast<std::uint8_t>(kind));
    }));
  }

  void Key(Twins& twins, std::uint8_t code) {
    Expect(twins.Both([&](EditorHarness& h) { h.Key(code); }));
  }
  void Extended(Twins& twins, std::uint8_t scan) {
    Expect(twins.Both([&](EditorHarness& h) { h.Extended(scan); }));
  }
  void Mouse(Twins& twins, std::uint16_t buttons, int x, int y) {
    Expect(twins.Both([&](EditorHarness& h) {
      h.SetMouse(buttons, x, y);
      h.Pass();
    }));
  }

  bool failed = false;

 private:
  void Expect(const ::testing::AssertionResult& same) {
    if (!same && !failed) {
      failed = true;
      ADD_FAILURE() << same.message();
    }
  }

  std::mt19937 rng_;
};

struct StreamCase {
  std::uint32_t seed;
  int figures;  // about how many figures the stream keeps
  int steps;
};

class BoundedRedrawStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(BoundedRedrawStreamTest, ShowsWhatTheFullRedrawShows) {
  const StreamCase& c = GetParam();
  Twins twins;
  Script script(c.seed);
  for (int i = 0; i < c.figures / 2; ++i) script.Add(twins);
  for (int i = 0; i < c.steps && !script.failed; ++i) script.Step(twins, c.figures);
  // Esc ends both the same way, after one more redraw and mouse poll.
  if (!script.failed) script.Key(twins, kKeyEsc);
}

INSTANTIATE_TEST_SUITE_P(Streams, BoundedRedrawStreamTest,
                         ::testing::Values(StreamCase{1, 40, 1500}, StreamCase{2, 300, 2500},
                                           StreamCase{3, 600, 2000},
                                           StreamCase{20261222, 200, 2500}),
                         [](const auto& info) {
                           return "seed" + std::to_string(info.param.seed) + "_figures" +
                                  std::to_string(info.param.figures);
                         });

// The damage reaches the status line, the colour square and a figure far from both in one
// pass, and huge or off-screen figures cross all of it.
TEST(BoundedRedrawTest, HugeAndOffScreenFiguresAreRepairedWhereverTheyReach) {
  Twins twins;
  Script script(7);
  for (int i = 0; i < 30; ++i) script.Add(twins);
  // Stretch the newest figures far beyond the screen, and move some off it.
  for (int round = 0; round < 60; ++round) script.Stretch(twins);
  script.Key(twins, kKeyTab);
  for (int round = 0; round < 30; ++round) script.Stretch(twins);
  for (int i = 0; i < 400 && !script.failed; ++i) script.Step(twins, 60);
}

// Many figures across the status line and the colour square, which every Tab and Space
// rewrite: the repairs there store cached layers while those figures stay as they are, and
// must still show what drawing every figure shows when the figures there are selected, change
// mode, are moved through, deleted or added, or the background changes.
TEST(BoundedRedrawTest, StatusLineAndColourSquareCrowdedWithFiguresShowWhatTheFullRedrawShows) {
  struct Crowd {
    std::uint32_t seed;
    std::uint8_t vertical;  // the cursor key that takes the figures there
    int steps_down;         // how many steps of 5 pixels, at most
  };
  for (const Crowd& c : {Crowd{11, kScanDown, 46}, Crowd{12, kScanUp, 46}}) {
    SCOPED_TRACE(c.seed);
    Twins twins;
    Script script(c.seed);
    // Each new figure goes left and down (or up) by a random number of steps, so they pile
    // up over the status line (or the colour square) and around it.
    const auto place = [&] {
      script.Add(twins);
      const int left = script.U(30, 62), vertical = script.U(c.steps_down - 6, c.steps_down);
      for (int k = 0; k < left && !script.failed; ++k) script.Extended(twins, kScanLeft);
      for (int k = 0; k < vertical && !script.failed; ++k) script.Extended(twins, c.vertical);
    };
    for (int i = 0; i < 90 && !script.failed; ++i) place();
    for (int i = 0; i < 1500 && !script.failed; ++i) {
      const int pick = script.U(0, 99);
      if (pick < 30) {
        script.Key(twins, kKeyTab);
      } else if (pick < 45) {
        script.Key(twins, kKeySpace);
      } else if (pick < 48) {
        script.Key(twins, 'b');
      } else if (pick < 52) {
        script.Extended(twins, kScanDel);
      } else if (pick < 55) {
        place();
      } else if (pick < 65) {
        // The current figure moved, resized or recoloured through the crowd a few steps.
        static constexpr std::uint8_t kCursor[] = {kScanUp, kScanDown, kScanLeft, kScanRight};
        const std::uint8_t key = kCursor[script.U(0, 3)];
        for (int k = script.U(1, 6); k > 0 && !script.failed; --k) script.Extended(twins, key);
      } else {
        script.Step(twins, 120);
      }
    }
    // The layers were really used, not only rebuilt or passed over.
    EXPECT_GT(twins.Bounded().editor.LayerStores(), 300u);
  }
}

// Hundreds of figures where Add puts them, all overlapping: the repairs store what every
// figure but the current one draws, kept as figures change, so every way the current figure
// changes hands must leave exactly the full redraw's pixels: Tab through every figure and
// the pass with none, Space on each, the oldest deleted (its newer neighbour becomes
// current), presses on old and new figures and on empty ground, drags, keys and 'b'.
TEST(BoundedRedrawTest, CrowdShowsWhatTheFullRedrawShowsWhicheverFigureIsCurrent) {
  Twins twins;
  Script script(31);
  for (int i = 0; i < 250 && !script.failed; ++i) script.Add(twins);
  const auto count = [&] { return static_cast<int>(twins.Bounded().Figures().size()); };
  // Tab all the way round, twice, with Space and a key step on some.
  for (int i = 0; i < 2 * (count() + 1) && !script.failed; ++i) {
    script.Key(twins, kKeyTab);
    if (i % 3 == 0) script.Key(twins, kKeySpace);
    if (i % 7 == 0) script.Extended(twins, kScanRight);
  }
  // Delete the oldest figures one by one: Tab to the end, then Del.
  for (int round = 0; round < 5 && !script.failed; ++round) {
    while (twins.Bounded().CurrentIndex() != count() - 1 && !script.failed)
      script.Key(twins, kKeyTab);
    script.Extended(twins, kScanDel);
    script.Mouse(twins, 0, 320 + round, 240);
  }
  // Presses on figures from the oldest to the newest, each followed by a short drag.
  for (int i = 0; i < 60 && !script.failed; ++i) {
    const int n = count();
    const Figure& f = twins.Bounded().Fig(static_cast<std::size_t>(n - 1 - (i * 7) % n));
    script.Mouse(twins, kLeftButton, f.X, f.Y);
    for (int k = 0; k < 4 && !script.failed; ++k)
      script.Mouse(twins, kLeftButton, f.X + script.U(-9, 9), f.Y + script.U(-9, 9));
    script.Mouse(twins, 0, twins.Bounded().mouse.x, twins.Bounded().mouse.y);
    if (i % 10 == 0) script.Key(twins, 'b');
  }
  const std::uint64_t stores = twins.Bounded().editor.LayerStores();
  for (int i = 0; i < 1500 && !script.failed; ++i) script.Step(twins, 250);
  // The pointer's moves were repaired from the composite.
  EXPECT_GT(twins.Bounded().editor.LayerStores(), stores + 200);
}

// An editor's state kept apart and gone back to, as undo does.
struct Kept {
  HeadlessDisplay display;
  Graph graph{display};
  ScriptedKeyboard keyboard;
  FakeMouseDriver mouse;
  RecordingConsole console;
  ScriptedRandom random;
  Editor editor{EditorPlatform{graph, keyboard, mouse, console, random}};

  explicit Kept(const EditorHarness& h) {
    graph.CopyStateFrom(h.graph);
    editor.CopyStateFrom(h.editor);
    random = h.random;
  }
  void RestoreInto(EditorHarness& h) const {
    h.graph.CopyStateFrom(graph);
    h.editor.CopyStateFrom(editor);
    h.random = random;
  }
};

// Over 500 crowded figures the redraws after a background change, after a kept state is gone
// back to and of Tab onto the oldest figures repair from what they keep, drawing a few
// figures at most instead of every one that reaches the damage, and show what the full
// redraw shows.
TEST(BoundedRedrawTest, CrowdIsRepairedWithoutDrawingItAfterBackgroundChangesAndKeptStates) {
  constexpr int kFigures = 500;
  Twins twins;
  Script script(41);
  for (int i = 0; i < kFigures && !script.failed; ++i) script.Add(twins);
  const auto wander = [&](int passes) {
    for (int i = 0; i < passes && !script.failed; ++i)
      script.Mouse(twins, 0, 320 + script.U(-40, 40), 240 + script.U(-40, 40));
  };
  // Long enough for anything the redraw keeps to be made.
  wander(200);
  const auto calls_of = [&](const std::function<void()>& step) {
    const std::uint64_t before = twins.Bounded().graph.DrawCalls();
    step();
    return twins.Bounded().graph.DrawCalls() - before;
  };
  for (int round = 0; round < 6 && !script.failed; ++round) {
    SCOPED_TRACE(round);
    // A selected figure among them, whose look the background changes.
    script.Key(twins, kKeyTab);
    script.Key(twins, 'b');
    EXPECT_LT(calls_of([&] { wander(1); }), 40u);
    Kept bounded(twins.Bounded()), full(twins.Full());
    wander(20);
    script.Key(twins, 'b');
    script.Extended(twins, kScanDel);
    script.Add(twins);
    script.Extended(twins, kScanRight);
    script.Key(twins, kKeyTab);
    bounded.RestoreInto(twins.Bounded());
    full.RestoreInto(twins.Full());
    EXPECT_LT(calls_of([&] { wander(1); }), 40u);
    // The whole screen repaired: the figures added after the kept state must be gone.
    script.Key(twins, 'b');
    wander(5);
  }
  // Tab onto the oldest: each pass recolours two figures and draws no other.
  while (twins.Bounded().CurrentIndex() < kFigures - 40 && !script.failed)
    script.Key(twins, kKeyTab);
  for (int i = 0; i < 30 && !script.failed; ++i)
    EXPECT_LT(calls_of([&] { script.Key(twins, kKeyTab); }), 40u);
}

}  // namespace
}  // namespace figedit
