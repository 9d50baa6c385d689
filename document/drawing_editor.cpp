#include "document/drawing_editor.h"

#include <string>

#include "mouse/mouse_driver.h"
#include "platform/key_codes.h"
#include "replay/replayer.h"

namespace figedit {

DrawingEditor::DrawingEditor(const LivePorts& live, History& history)
    : live_(live), history_(history), display_(live.display) {}

DrawingEditor::~DrawingEditor() {
  // The editor goes before the surface it draws on.
  editor_.reset();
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
  const auto& inputs = history_.Inputs();
  std::string text = FormatHeader(history_.Seed());
  for (std::size_t i = 0; i < history_.Applied(); ++i) text += FormatInput(inputs[i]);
  TextSource source(text);
  RecordingSummary summary;
  summary.Seed = history_.Seed();
  summary.Cut = true;  // no end: the replay ends once nothing more can change
  summary.Inputs = history_.Applied();

  clock_ = PassClock{};
  ReplayInput input(source, clock_);
  ReplayKeyboard replay_keyboard(input);
  ReplayMouse replay_mouse(input);
  keyboard_.to = &replay_keyboard;
  mouse_.to = &replay_mouse;
  MakeEditor(silent_);
  const int rc = editor_->Init();
  if (rc == kExitOk) {
    ReplaySteps steps(input, clock_, summary);
    while (steps.Next() && editor_->Pass()) {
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
  return editor_->Pass();
}

bool DrawingEditor::Undo() {
  // A press is one action through its release: it is undone once it is whole.
  if ((live_buttons_ & (kLeftButton | kRightButton)) != 0) return false;
  if (!history_.Undo()) return false;
  Rebuild();
  KeepPointer();
  graph_->ShowFrame();
  return true;
}

bool DrawingEditor::Redo() {
  if ((live_buttons_ & (kLeftButton | kRightButton)) != 0) return false;
  if (!history_.Redo()) return false;
  Rebuild();
  KeepPointer();
  graph_->ShowFrame();
  return true;
}

void DrawingEditor::Finish() {
  if (finished_) return;
  finished_ = true;
  history_.Settle();
  editor_->Done();
}

}  // namespace figedit
