#include "document/drawing_editor.h"

#include <algorithm>
#include <string>

#include "mouse/mouse_driver.h"
#include "platform/key_codes.h"
#include "replay/replayer.h"

namespace figedit {

namespace {

// How often the editor's state is kept at the end of the history as it grows: every this
// many inputs, or, for a long list (whose copy takes longer), every list-size / 64 inputs, so
// keeping costs about as much again as the drawing. Undo and redo replay about that much from
// the nearest kept state. A replay keeps states at distances from its end that halve each
// time: as many as the bound keeps anyway, dense where undo goes first.
constexpr std::size_t kSnapshotEvery = 32;
constexpr std::size_t kFiguresPerSpacing = 64;
// And how much the kept states may take together.
constexpr std::size_t kSnapshotBytes = std::size_t{48} << 20;
// About what one figure of a kept state takes: its node, the figure and its index record.
constexpr std::size_t kBytesPerFigure = 160;

std::uint64_t CodesOf(const RecordedInput& input) {
  return input.Kind == InputKind::Key ? input.Count : 1;
}

}  // namespace

DrawingEditor::DrawingEditor(const LivePorts& live, History& history)
    : live_(live), history_(history), display_(live.display) {}

DrawingEditor::~DrawingEditor() {
  snapshots_.clear();
  // The editor goes before the surface it draws on.
  editor_.reset();
}

std::size_t DrawingEditor::KeepEvery() const {
  return std::max(kSnapshotEvery, editor_->List()->Count() / kFiguresPerSpacing);
}

void DrawingEditor::TakeSnapshot(std::size_t inputs) {
  auto kept = std::make_unique<Snapshot>();
  Snapshot& s = *kept;
  s.Inputs = inputs;
  s.Pass = clock_.Pass;
  s.graph = std::make_unique<Graph>(no_display_);
  s.graph->CopyStateFrom(*graph_);
  s.random = std::make_unique<StdRandom>();
  s.editor = std::make_unique<Editor>(
      EditorPlatform{*s.graph, no_keyboard_, no_mouse_, silent_, *s.random, nullptr});
  s.editor->CopyStateFrom(*editor_);
  // After the editor's copy, whose new list seeds the generator it is given.
  *s.random = *random_;
  s.Bytes = sizeof(Graph) + sizeof(Editor) + kBytesPerFigure * editor_->List()->Count();
  snapshot_bytes_ += s.Bytes;
  // In order of their inputs; one a replay passes again replaces the one there.
  auto at = std::lower_bound(snapshots_.begin(), snapshots_.end(), inputs,
                             [](const auto& k, std::size_t n) { return k->Inputs < n; });
  if (at != snapshots_.end() && (*at)->Inputs == inputs) {
    snapshot_bytes_ -= (*at)->Bytes;
    *at = std::move(kept);
  } else {
    snapshots_.insert(at, std::move(kept));
  }
  // Over the bound, a kept state goes: the one whose loss leaves the shortest stretch
  // without one for its age, so they stay dense near the end, where undo goes first, and
  // thin out further back. The newest always stays.
  while (snapshot_bytes_ > kSnapshotBytes && snapshots_.size() > 1) {
    const std::size_t newest = snapshots_.back()->Inputs;
    std::size_t drop = 0;
    double lowest = 0;
    for (std::size_t i = 0; i + 1 < snapshots_.size(); ++i) {
      const std::size_t before = i == 0 ? 0 : snapshots_[i - 1]->Inputs;
      const double stretch = static_cast<double>(snapshots_[i + 1]->Inputs - before);
      const double age = static_cast<double>(newest - snapshots_[i]->Inputs + kSnapshotEvery);
      if (i == 0 || stretch / age < lowest) {
        lowest = stretch / age;
        drop = i;
      }
    }
    snapshot_bytes_ -= snapshots_[drop]->Bytes;
    snapshots_.erase(snapshots_.begin() + static_cast<std::ptrdiff_t>(drop));
  }
}

const DrawingEditor::Snapshot* DrawingEditor::SnapshotBefore(std::size_t inputs) const {
  const Snapshot* found = nullptr;
  for (const auto& s : snapshots_) {
    if (s->Inputs > inputs) break;
    found = s.get();
  }
  return found;
}

void DrawingEditor::DropSnapshotsAfter(std::size_t inputs) {
  while (!snapshots_.empty() && snapshots_.back()->Inputs > inputs) {
    snapshot_bytes_ -= snapshots_.back()->Bytes;
    snapshots_.pop_back();
  }
}

void DrawingEditor::MakeEditor(Console& console) {
  editor_.reset();
  graph_.reset();
  random_ = std::make_unique<StdRandom>(history_.Seed());
  graph_ = std::make_unique<Graph>(display_);
  editor_ = std::make_unique<Editor>(
      EditorPlatform{*graph_, keyboard_, mouse_, console, *random_, &clock_});
}

void DrawingEditor::Record(const RecordedInput& input) {
  // Esc ends the session, not the drawing: a replay of the file goes on to its last input.
  if (input.Kind == InputKind::Mouse) live_buttons_ = input.Values[0];
  if (input.Kind == InputKind::Key && input.Count == 1 && input.Values[0] == kKeyEsc) return;
  history_.Add(input);
}

void DrawingEditor::GoLive() {
  recorder_ = std::make_unique<Recorder>(discarded_, clock_, history_.LastAnswers());
  recorder_->SetInputObserver([this](const RecordedInput& input) { Record(input); });
  recording_keyboard_ = std::make_unique<RecordingKeyboard>(live_.keyboard, *recorder_);
  recording_mouse_ = std::make_unique<RecordingMouse>(live_.mouse, *recorder_);
  keyboard_.to = recording_keyboard_.get();
  mouse_.to = recording_mouse_.get();
}

int DrawingEditor::Rebuild() {
  display_.quiet = true;
  // What the editor shows: the applied inputs and those read after an undo. States are kept
  // only along the applied ones, which undo and redo come back to.
  const std::size_t target = history_.Shown();
  const std::size_t applied = history_.Applied();
  // From the nearest kept state, or else from the start.
  const Snapshot* from = editor_ != nullptr ? SnapshotBefore(applied) : nullptr;
  const std::size_t first = from != nullptr ? from->Inputs : 0;
  // Replayed from the history in memory.
  class Shown final : public InputList {
   public:
    explicit Shown(const History& history) : history_(history) {}
    std::size_t Size() const override { return history_.Shown(); }
    const RecordedInput& At(std::size_t i) const override { return history_.ShownInput(i); }

   private:
    const History& history_;
  } shown(history_);
  RecordingSummary summary;
  summary.Seed = history_.Seed();
  summary.Cut = true;  // no end: the replay ends once nothing more can change
  summary.Inputs = target - first;

  clock_ = PassClock{};
  ReplayInput input(shown, first, clock_);
  ReplayKeyboard replay_keyboard(input);
  ReplayMouse replay_mouse(input);
  keyboard_.to = &replay_keyboard;
  mouse_.to = &replay_mouse;
  int rc = kExitOk;
  if (from != nullptr) {
    graph_->CopyStateFrom(*from->graph);
    editor_->CopyStateFrom(*from->editor);
    *random_ = *from->random;
    clock_.Pass = from->Pass;
    input.RepeatBeforeFirst(history_.LastAnswersAt(first));
  } else {
    MakeEditor(silent_);
    rc = editor_->Init();
  }
  if (rc == kExitOk) {
    ReplaySteps steps(input, clock_, summary);
    // The inputs of the passes run so far, and their key codes and answers: where all of
    // them have been read (and no key waits), the state can be kept.
    std::size_t done = first;
    std::size_t last = first;  // the state kept last along the way
    std::uint64_t codes = 0;
    while (steps.Next() && editor_->Pass()) {
      while (done < target && history_.ShownInput(done).Pass <= clock_.Pass) {
        codes += CodesOf(history_.ShownInput(done++));
      }
      // Dense near the end, where undo goes first; far from it, sparse, as the bound would
      // leave them anyway.
      const std::size_t left = applied - std::min(done, applied);
      const std::size_t gap = std::max(KeepEvery(), left / 2);
      if (done <= applied && done >= last + gap && input.Taken() == codes) {
        TakeSnapshot(done);
        last = done;
      }
    }
  }
  GoLive();
  display_.quiet = false;
  return rc;
}

int DrawingEditor::Start() {
  if (history_.Inputs().empty()) {
    // A new drawing starts as any run does, its start-up read from the live ports.
    clock_ = PassClock{};
    GoLive();
    MakeEditor(live_.console);
    return editor_->Init();
  }
  const int rc = Rebuild();
  if (rc != kExitOk) return rc;
  if (!live_.display.Open()) {
    live_.console.WriteLine(kNoGraphicsMessage);
    live_.console.WriteLine(kPressAnyKey);
    live_.console.WaitKey();
    return kExitNoGraphics;
  }
  // The live driver is reset as the editor's start-up would have (its range fits the screen).
  MouseDriver driver(live_.mouse);
  if (driver.MousePresent()) driver.MouseReset();
  KeepPointer();
  graph_->ShowFrame();
  return kExitOk;
}

void DrawingEditor::KeepPointer() {
  // The driver reports the pointer where the drawing left it until the host pointer moves,
  // so the picture stays as it was rebuilt, without a jump of the pointer square.
  MouseRegs regs{kMouseFnSetPosition, 0, static_cast<std::uint16_t>(editor_->LastX()),
                 static_cast<std::uint16_t>(editor_->LastY())};
  live_.mouse.Int33(regs);
}

bool DrawingEditor::Pass() {
  const bool going = editor_->Pass();
  // States kept beyond a cut belong to a history that is gone.
  const std::size_t cut = history_.TakeLowestCut();
  if (cut != static_cast<std::size_t>(-1)) DropSnapshotsAfter(cut);
  const std::size_t applied = history_.Applied();
  const std::size_t kept = snapshots_.empty() ? 0 : snapshots_.back()->Inputs;
  if (going && history_.Waiting().empty() && applied == history_.Inputs().size() &&
      applied >= kept + KeepEvery()) {
    TakeSnapshot(applied);
  }
  return going;
}

bool DrawingEditor::Turn() {
  if (!used_up_ && PassesUsedUp()) {
    used_up_ = true;
    history_.Detach();
    if (on_used_up_) on_used_up_();
  }
  if (asked_ == HistoryKey::None && live_.history != nullptr) {
    asked_ = live_.history->TakeHistoryKey();
  }
  // A press is one action through its release: an undo or redo asked during it waits.
  if (asked_ != HistoryKey::None && !PressHeld()) {
    // Those asked one after another with nothing between (a held Ctrl+Z on a busy machine)
    // are gone through at once, and only where they lead is built and shown.
    bool moved = false;
    for (HistoryKey key = asked_; key != HistoryKey::None; key = live_.history->TakeHistoryKey()) {
      moved = (key == HistoryKey::Undo ? history_.Undo(clock_.Pass) : history_.Redo(clock_.Pass)) ||
              moved;
    }
    asked_ = HistoryKey::None;
    if (moved) Show();
    return true;
  }
  return Pass();
}

bool DrawingEditor::Undo() {
  return Step(&History::Undo);
}

bool DrawingEditor::Redo() {
  return Step(&History::Redo);
}

bool DrawingEditor::Step(bool (History::*move)(std::uint32_t)) {
  // A press is one action through its release: it is undone once it is whole.
  if (PressHeld()) return false;
  if (!(history_.*move)(clock_.Pass)) return false;
  Show();
  return true;
}

void DrawingEditor::Show() {
  ++rebuilds_;
  Rebuild();
  KeepPointer();
  graph_->ShowFrame();
}

void DrawingEditor::Finish() {
  if (finished_) return;
  finished_ = true;
  editor_->Done();
}

}  // namespace figedit
