// Input that arrives in one burst, as on a busy machine: the window and the page feed one
// ordered input, and the drawing's loop takes undo and redo in their turn among the keys and
// mouse events around them. Each burst must leave the drawing exactly as the same events
// typed one at a time do, and as a session that performed the intended history directly.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "document/drawing_editor.h"
#include "platform/graph.h"
#include "platform/key_codes.h"
#include "platform/ordered_input.h"
#include "replay/history.h"

namespace figedit {
namespace {

// A host such as the window or the page: its events go into an ordered input, which the
// editor and the drawing read.
class BurstHost final : public Display,
                        public Keyboard,
                        public MouseDriverPort,
                        public HistoryKeys {
 public:
  OrderedInput input;

  bool Open() override {
    open_ = true;
    input.Mouse().SetVideoMode(kVideoMode640x480);
    return true;
  }
  void Close() override { open_ = false; }
  void Show(Graph&) override {}
  void WaitForInput(const Graph&) override {}
  bool KeyPressed() override { return input.KeyPressed(); }
  std::uint8_t ReadKey() override { return input.ReadKey(); }
  FarPointer GetIntVec33() override { return kMouseDriverVector; }
  void Int33(MouseRegs& regs) override { input.Int33(regs); }
  std::uint8_t GetVideoMode() override { return open_ ? kVideoMode640x480 : kVideoModeText; }
  HistoryKey TakeHistoryKey() override { return input.TakeHistoryKey(); }

 private:
  bool open_ = false;
};

class QuietConsole final : public Console {
 public:
  void WriteLine(std::string_view) override {}
  void WaitKey() override {}
};

// One event of the host: a key (0 and a scan code for an extended one), the pointer moved,
// a button, an undo or a redo.
struct Ev {
  enum Kind { Key, Move, Down, Up, Undo, Redo } What;
  std::uint8_t Code = 0;
  std::uint8_t Scan = 0;
  int X = 0;
  int Y = 0;
};
Ev K(std::uint8_t code) {
  return {Ev::Key, code};
}
Ev Ext(std::uint8_t scan) {
  return {Ev::Key, 0, scan};
}
Ev MoveTo(int x, int y) {
  return {Ev::Move, 0, 0, x, y};
}
Ev Down(int x, int y) {
  return {Ev::Down, 0, 0, x, y};
}
Ev Up(int x, int y) {
  return {Ev::Up, 0, 0, x, y};
}
const Ev kUndo{Ev::Undo};
const Ev kRedo{Ev::Redo};

struct Shown {
  Graph::Framebuffer Pixels{};
  std::size_t Figures = 0;
  std::int16_t X = 0;
  std::int16_t Y = 0;
  friend bool operator==(const Shown&, const Shown&) = default;
};

class Drawing {
 public:
  explicit Drawing(std::uint32_t seed) : history_(seed) {
    drawing_ =
        std::make_unique<DrawingEditor>(LivePorts{host_, host_, host_, console_, &host_}, history_);
    started_ = drawing_->Start();
  }
  ~Drawing() { drawing_->Finish(); }

  void Push(const Ev& e) {
    switch (e.What) {
      case Ev::Key:
        host_.input.PushKeys(e.Code == 0 ? std::vector<std::uint8_t>{0, e.Scan}
                                         : std::vector<std::uint8_t>{e.Code});
        break;
      case Ev::Move:
        host_.input.Moved(e.X, e.Y);
        break;
      case Ev::Down:
      case Ev::Up:
        host_.input.ButtonChanged(kLeftButton, e.What == Ev::Down, e.X, e.Y);
        break;
      case Ev::Undo:
        host_.input.PushHistory(HistoryKey::Undo);
        break;
      case Ev::Redo:
        host_.input.PushHistory(HistoryKey::Redo);
        break;
    }
  }
  // Turns while input waits, and a few more, as the hosts run them.
  void Drain() {
    for (int guard = 0; host_.input.Waiting() && guard < 100000; ++guard) drawing_->Turn();
    for (int i = 0; i < 3; ++i) drawing_->Turn();
  }
  void Slowly(const std::vector<Ev>& events) {
    for (const Ev& e : events) {
      Push(e);
      Drain();
    }
  }
  void AtOnce(const std::vector<Ev>& events) {
    for (const Ev& e : events) Push(e);
    Drain();
  }
  Shown State() {
    Editor& editor = drawing_->GetEditor();
    return {drawing_->GetGraph().Pixels(), editor.List()->Count(), editor.LastX(), editor.LastY()};
  }
  int Started() const { return started_; }
  std::size_t Rebuilds() const { return drawing_->Rebuilds(); }

 private:
  BurstHost host_;
  QuietConsole console_;
  History history_;
  std::unique_ptr<DrawingEditor> drawing_;
  int started_ = -1;
};

std::vector<Ev> Join(std::vector<Ev> a, const std::vector<Ev>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(DrawingInputTest, ABurstMeansWhatTheSameInputTypedSlowlyMeans) {
  // Figures: a line, a rectangle, a circle, typed one at a time.
  const std::vector<Ev> lrc = {K('l'), K('r'), K('c')};
  const struct {
    std::string Name;
    std::vector<Ev> Before;  // typed slowly
    std::vector<Ev> Burst;   // in one burst
    std::vector<Ev> Meant;   // a session without undo that leaves the same drawing
    std::size_t Figures;
  } cases[] = {
      {"Ctrl+Z e", lrc, {kUndo, K('e')}, {K('l'), K('r'), K('e')}, 3},
      {"Ctrl+Z Ctrl+Z e", lrc, {kUndo, kUndo, K('e')}, {K('l'), K('e')}, 2},
      {"e Right Ctrl+Z", lrc, {K('e'), Ext(kScanRight), kUndo}, Join(lrc, {K('e')}), 4},
      {"c r Ctrl+Z", lrc, {K('c'), K('r'), kUndo}, Join(lrc, {K('c')}), 4},
      {"click Ctrl+Z",
       lrc,
       {Down(600, 400), Up(600, 400), kUndo},
       Join(lrc, {MoveTo(600, 400)}),
       3},
      {"Ctrl+Y e", Join(lrc, {kUndo}), {kRedo, K('e')}, Join(lrc, {K('e')}), 4},
      {"Ctrl+Z during a drag",
       lrc,
       {Down(600, 400), MoveTo(610, 420), kUndo, MoveTo(620, 430), Up(620, 430)},
       // The pointer stays where the undone press began until the hand moves it again.
       Join(lrc, {MoveTo(600, 400)}),
       3},
      {"Ctrl+Z during a drag, then a key",
       lrc,
       {Down(600, 400), kUndo, MoveTo(620, 430), Up(620, 430), K('e')},
       Join(lrc, {MoveTo(600, 400), K('e')}),
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Drawing burst(7);
    ASSERT_EQ(burst.Started(), kExitOk);
    burst.Slowly(c.Before);
    burst.AtOnce(c.Burst);
    Drawing slow(7);
    slow.Slowly(Join(c.Before, c.Burst));
    Drawing meant(7);
    meant.Slowly(c.Meant);
    EXPECT_EQ(burst.State().Figures, c.Figures);
    EXPECT_EQ(burst.State(), slow.State()) << "the burst differs from the same input typed slowly";
    EXPECT_EQ(burst.State(), meant.State()) << "the burst differs from the history meant";
  }
}

// A held Ctrl+Z on a busy machine: the undos that queued up one after another are gone
// through at once, and the editor is built once, where they lead.
TEST(DrawingInputTest, UndosThatQueuedUpAreBuiltOnce) {
  std::vector<Ev> figures;
  for (int i = 0; i < 60; ++i) figures.push_back(K("lrce"[i % 4]));
  Drawing held(3);
  held.Slowly(figures);
  const std::size_t before = held.Rebuilds();
  held.AtOnce(std::vector<Ev>(50, kUndo));
  EXPECT_EQ(held.Rebuilds(), before + 1);
  held.AtOnce({kRedo, kRedo, kUndo, K('e')});
  EXPECT_EQ(held.Rebuilds(), before + 2);
  Drawing meant(3);
  meant.Slowly(Join(std::vector<Ev>(figures.begin(), figures.begin() + 11), {K('e')}));
  EXPECT_EQ(held.State(), meant.State());
}

TEST(OrderedInputTest, WhatComesAfterAnUndoWaitsBehindIt) {
  OrderedInput input;
  input.Mouse().SetVideoMode(kVideoMode640x480);
  input.PushKey('l');
  input.PushHistory(HistoryKey::Undo);
  input.PushKey('r');
  input.Moved(100, 100);
  EXPECT_EQ(input.TakeHistoryKey(), HistoryKey::None) << "the l has not been read";
  ASSERT_TRUE(input.KeyPressed());
  EXPECT_EQ(input.ReadKey(), 'l');
  EXPECT_FALSE(input.KeyPressed()) << "the r came after the undo";
  MouseRegs regs{kMouseFnGetState, 0, 0, 0};
  input.Int33(regs);
  EXPECT_NE(regs.CX, 100) << "the move came after the undo";
  EXPECT_EQ(input.TakeHistoryKey(), HistoryKey::Undo);
  EXPECT_EQ(input.TakeHistoryKey(), HistoryKey::None);
  ASSERT_TRUE(input.KeyPressed());
  EXPECT_EQ(input.ReadKey(), 'r');
  input.Int33(regs);
  EXPECT_EQ(regs.CX, 100);
  EXPECT_FALSE(input.Waiting());
}

}  // namespace
}  // namespace figedit
