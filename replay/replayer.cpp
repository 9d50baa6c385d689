#include "replay/replayer.h"

#include <memory>

#include "editor/editor.h"
#include "platform/std_random.h"

namespace figedit {

namespace {

// A display nobody sees: the frame stays in the surface, where the caller reads it.
class NoDisplay final : public Display {
 public:
  bool Open() override { return true; }
  void Close() override {}
  void Show(Graph& surface) override { surface.TakeChanged(); }
  void WaitForInput(const Graph&) override {}
};

// Start-up failures of a replayed run go nowhere: the caller reports the exit code.
class NoConsole final : public Console {
 public:
  void WriteLine(std::string_view) override {}
  void WaitKey() override {}
};

}  // namespace

ReplayInput::ReplayInput(const Recording& recording, const PassClock& clock) : clock_(clock) {
  for (int k = 0; k < kInputKinds; ++k) {
    queues_[k].Last = DefaultAnswer(static_cast<InputKind>(k));
  }
  for (const RecordedInput& input : recording.Inputs) {
    queues_[static_cast<std::size_t>(input.Kind)].Lines.push_back(input);
  }
}

bool ReplayInput::KeyWaiting() const {
  const Queue& keys = queues_[static_cast<std::size_t>(InputKind::Key)];
  return keys.Next < keys.Lines.size() && keys.Lines[keys.Next].Pass <= clock_.Pass;
}

std::uint8_t ReplayInput::ReadKey() {
  if (!KeyWaiting()) return 0;
  Queue& keys = queues_[static_cast<std::size_t>(InputKind::Key)];
  const RecordedInput& line = keys.Lines[keys.Next];
  const std::uint8_t code = static_cast<std::uint8_t>(line.Values[key_part_]);
  if (++key_part_ >= line.Count) {
    key_part_ = 0;
    ++keys.Next;
  }
  return code;
}

std::array<std::uint16_t, 3> ReplayInput::Answer(InputKind kind) {
  Queue& queue = queues_[static_cast<std::size_t>(kind)];
  if (queue.Next < queue.Lines.size() && queue.Lines[queue.Next].Pass <= clock_.Pass) {
    queue.Last = queue.Lines[queue.Next++].Values;
  }
  return queue.Last;
}

bool ReplayInput::AllRead() const {
  for (const Queue& queue : queues_) {
    if (queue.Next < queue.Lines.size()) return false;
  }
  return true;
}

FarPointer ReplayMouse::GetIntVec33() {
  const auto answer = input_.Answer(InputKind::Vector);
  return FarPointer{answer[0], answer[1]};
}

void ReplayMouse::Int33(MouseRegs& regs) {
  if (regs.AX == kMouseFnReset) {
    const auto answer = input_.Answer(InputKind::Reset);
    regs.AX = answer[0];
    regs.BX = answer[1];
  } else if (regs.AX == kMouseFnGetState) {
    const auto answer = input_.Answer(InputKind::Mouse);
    regs.BX = answer[0];
    regs.CX = answer[1];
    regs.DX = answer[2];
  }
}

std::uint8_t ReplayMouse::GetVideoMode() {
  return static_cast<std::uint8_t>(input_.Answer(InputKind::Mode)[0]);
}

ReplayResult ReplayHeadless(const Recording& recording,
                            const std::function<void(const Graph&)>& last_frame) {
  PassClock clock;
  ReplayInput input(recording, clock);
  ReplayKeyboard keyboard(input);
  ReplayMouse mouse(input);
  NoDisplay display;
  NoConsole console;
  StdRandom random(recording.Seed);
  // The framebuffer is large: off the stack.
  const auto surface = std::make_unique<Graph>(display);
  Graph& graph = *surface;
  Editor editor({graph, keyboard, mouse, console, random});

  ReplayResult result;
  result.ExitCode = editor.Init();
  if (result.ExitCode != kExitOk) return result;
  while (clock.Pass < recording.EndPass) {
    // Once every line has been read, a pass reads no key and the same mouse answer as the
    // one before: it changes nothing, and neither would any pass after it. The rest are
    // skipped, so that "end 4000000000" does not hold a replay for hours.
    const bool idle = input.AllRead();
    clock.BeginPass();
    ++result.Passes;
    if (!editor.Pass()) {
      result.Quit = true;
      break;
    }
    if (idle) break;
  }
  if (last_frame) last_frame(graph);
  editor.Done();
  return result;
}

}  // namespace figedit
