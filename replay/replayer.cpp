/*
 * Runs the editor on recorded input in place of a live keyboard and mouse. ReplayInput keeps a
 * queue for each input kind and releases a line once the shared PassClock has reached its pass;
 * the keyboard and mouse ports draw from those queues. ReplaySteps decides whether another pass is
 * run and moves the same clock over idle stretches, judging by how much input the last pass took.
 * ReplayHeadless builds these parts around one clock, optionally records the run again, and
 * gathers the result.
 */
#include "replay/replayer.h"

#include <memory>

#include "editor/editor.h"
#include "platform/null_ports.h"
#include "platform/std_random.h"

namespace figedit {

namespace {


std::size_t Index(InputKind kind) {
  return static_cast<std::size_t>(kind);
}

}  // namespace

ReplayInput::ReplayInput(RecordingSource& source, const PassClock& clock,
                         const RecordingSummary* summary)
    : clock_(clock) {
  for (int k = 0; k < kInputKinds; ++k) {
    Queue& queue = queues_[k];
    queue.Last = DefaultAnswer(static_cast<InputKind>(k));
    if (summary != nullptr) {
      // The count from the summary lets a kind with no lines do without a reader, and lets Front
      // stop right after the last one.
      queue.Lines = summary->InputsOfKind[k];
      if (queue.Lines == 0) {
        queue.Done = true;  // none to read: no reader
        continue;
      }
    }
    queue.Reader = std::make_unique<RecordingReader>(source);
    queue.Reader->OnlyKind(static_cast<InputKind>(k));
    RecordingSummary header;
    RecordingError error;
    if (queue.Reader->ReadHeader(header, error) == RecordingReader::Item::Fault) {
      queue.Done = true;
      // Only the first fault is kept; later ones from other kinds do not overwrite it.
      if (!faulted_) {
        faulted_ = true;
        fault_ = error;
      }
    }
  }
}

// Uses no readers: each kind searches the shared list by itself, starting from the same index.
ReplayInput::ReplayInput(const InputList& inputs, std::size_t first, const PassClock& clock)
    : clock_(clock), list_(&inputs) {
  for (int k = 0; k < kInputKinds; ++k) {
    queues_[k].Last = DefaultAnswer(static_cast<InputKind>(k));
    queues_[k].Next = first;
  }
}

// Looks without taking: the line stays in the queue until ReadKey or Answer clears HasFront. The
// pointer refers to the queue's own slot, which the next refill overwrites.
bool ReplayInput::Front(InputKind kind, const RecordedInput*& front) {
  Queue& queue = queues_[Index(kind)];
  // Leaves either HasFront or Done set, so the reader loop below is never entered for a list,
  // where Reader is null.
  if (list_ != nullptr && !queue.HasFront && !queue.Done) {
    const std::size_t size = list_->Size();
    while (queue.Next < size && list_->At(queue.Next).Kind != kind) ++queue.Next;
    if (queue.Next < size) {
      queue.Front = list_->At(queue.Next++);
      queue.HasFront = true;
    } else {
      queue.Done = true;
    }
  }
  while (!queue.HasFront && !queue.Done) {
    RecordingError error;
    switch (queue.Reader->Next(queue.Front, error)) {
      case RecordingReader::Item::Input:
        // HasFront and Done can both be set: the last line is still to be handed out although
        // reading is over. When Lines is 0, the count never matches, since Read is at least 1 by
        // then, and reading goes on until the reader reports an end or a fault.
        queue.HasFront = true;
        // After the last line of its kind the reader has nothing more to find.
        if (++queue.Read == queue.Lines) queue.Done = true;
        break;
      case RecordingReader::Item::Fault:
        if (!faulted_) {
          faulted_ = true;
          fault_ = error;
        }
        queue.Done = true;
        break;
      case RecordingReader::Item::End:
      case RecordingReader::Item::Cut:
      // A history is replayed as the recording ReadHistory finds in it, never streamed.
      case RecordingReader::Item::Undo:
      case RecordingReader::Item::Redo:
        queue.Done = true;
        break;
    }
  }
  front = queue.HasFront ? &queue.Front : nullptr;
  return queue.HasFront;
}

bool ReplayInput::KeyWaiting() {
  const RecordedInput* key = nullptr;
  // A line from an earlier pass that was not read then is still waiting, hence the comparison with
  // <=.
  return Front(InputKind::Key, key) && key->Pass <= clock_.Pass;
}

std::uint8_t ReplayInput::ReadKey() {
  if (!KeyWaiting()) return 0;
  Queue& keys = queues_[Index(InputKind::Key)];
  // A key line may carry several codes, given out one per call. With Count 2, the first call
  // returns Values[0] and keeps the line, the second returns Values[1] and drops it; taken_ rises
  // by 2.
  const std::uint8_t code = static_cast<std::uint8_t>(keys.Front.Values[key_part_]);
  ++taken_;
  if (++key_part_ >= keys.Front.Count) {
    key_part_ = 0;
    keys.HasFront = false;
  }
  return code;
}

// Takes at most one line per call. With lines for passes 3 and 7, calls in passes 3, 5 and 7 give
// the first line, the first again, then the second. Before any line is due, Last holds the default
// answer or what RepeatBeforeFirst set.
std::array<std::uint16_t, 3> ReplayInput::Answer(InputKind kind) {
  Queue& queue = queues_[Index(kind)];
  const RecordedInput* line = nullptr;
  if (Front(kind, line) && line->Pass <= clock_.Pass) {
    queue.Last = line->Values;
    queue.HasFront = false;
    ++taken_;
  }
  return queue.Last;
}

// A key line of which only some codes were read still counts as unread.
bool ReplayInput::AllRead() {
  for (int k = 0; k < kInputKinds; ++k) {
    const RecordedInput* front = nullptr;
    if (Front(static_cast<InputKind>(k), front)) return false;
  }
  return true;
}

// Looks only at the front line of each kind. With the clock at 10 and fronts at 8, 15 and 12, it
// gives 12. When it returns false, pass is left as it was.
bool ReplayInput::NextNewInput(std::uint32_t& pass) {
  bool found = false;
  for (int k = 0; k < kInputKinds; ++k) {
    const RecordedInput* front = nullptr;
    // A line available already, but not taken, is behind no call the editor makes now.
    if (!Front(static_cast<InputKind>(k), front) || front->Pass <= clock_.Pass) continue;
    if (!found || front->Pass < pass) pass = front->Pass;
    found = true;
  }
  return found;
}

FarPointer ReplayMouse::GetIntVec33() {
  const auto answer = input_.Answer(InputKind::Vector);
  return FarPointer{answer[0], answer[1]};
}

// Registers not assigned here keep the caller's values, as do all of them for other functions.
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

// A cut recording has no end pass, so the largest value stands in and Next ends the run when input
// runs out.
ReplaySteps::ReplaySteps(ReplayInput& input, PassClock& clock, const RecordingSummary& summary)
    : input_(input),
      clock_(clock),
      end_pass_(summary.Cut ? 0xFFFFFFFFu : summary.EndPass),
      cut_(summary.Cut) {}

bool ReplaySteps::Next() {
  if (input_.Faulted()) return false;
  // taken_ was noted just before the last pass ran, so an equal count means that pass took no key
  // code and no answer line.
  if (ran_ && input_.Taken() == taken_ && (skip_ || cut_)) {
    // The pass just run read nothing: until a line becomes available, every pass would do
    // what it did.
    std::uint32_t next = 0;
    const bool more = input_.NextNewInput(next);
    if (cut_ && !more) return false;
    if (!skip_) {
      // Pass by pass; a cut recording still ends once nothing more can come.
    } else if (!more || next > end_pass_) {
      // The clock is put at the recording's end although the passes up to it were not run, so
      // LastPass comes out as in a full run.
      if (!cut_) clock_.Pass = end_pass_;
      return false;
    } else {
      // One less than the target, because the editor's Pass begins the following pass: for a line
      // due in pass 40 the clock is set to 39. next is greater than the clock's pass, so this
      // cannot go below 0.
      clock_.Pass = next - 1;
    }
  }
  if (clock_.Pass >= end_pass_) return false;
  ran_ = true;
  taken_ = input_.Taken();
  return true;
}

ReplayResult ReplayHeadless(RecordingSource& source, const RecordingSummary& summary,
                            const std::function<void(const Graph&)>& last_frame,
                            const ReplayOptions& options) {
  // The input, the steps, the recorder and the editor all refer to this one clock, so it is
  // declared before them and outlives them.
  PassClock clock;
  ReplayInput input(source, clock, &summary);
  ReplayKeyboard replay_keyboard(input);
  ReplayMouse replay_mouse(input);
  Keyboard* keyboard = &replay_keyboard;
  MouseDriverPort* mouse = &replay_mouse;
  std::unique_ptr<Recorder> recorder;
  std::unique_ptr<RecordingKeyboard> recording_keyboard;
  std::unique_ptr<RecordingMouse> recording_mouse;
  // The recording ports wrap the replay ports, so the new recording notes what the replay hands
  // the editor.
  if (options.Rerecord != nullptr) {
    recorder = std::make_unique<Recorder>(*options.Rerecord, clock, summary.Seed);
    recording_keyboard = std::make_unique<RecordingKeyboard>(replay_keyboard, *recorder);
    recording_mouse = std::make_unique<RecordingMouse>(replay_mouse, *recorder);
    keyboard = recording_keyboard.get();
    mouse = recording_mouse.get();
  }
  NullDisplay display;
  NullConsole console;
  StdRandom random(summary.Seed);
  // The framebuffer is large: off the stack.
  const auto surface = std::make_unique<Graph>(display);
  Graph& graph = *surface;
  Editor editor({graph, *keyboard, *mouse, console, random, &clock});

  ReplayResult result;
  result.ExitCode = editor.Init();
  // If start-up fails, no pass is run and neither callback is called, but Finish and Done below
  // still are.
  if (result.ExitCode == kExitOk) {
    ReplaySteps steps(input, clock, summary);
    steps.SetSkipping(options.SkipIdlePasses);
    while (steps.Next()) {
      ++result.Passes;
      if (!editor.Pass()) {
        result.Quit = true;
        break;
      }
    }
    // Both callbacks must come before Done, while the surface still holds the last pass's picture.
    if (last_frame) last_frame(graph);
    if (options.AtEnd) options.AtEnd(editor, graph);
  }
  result.LastPass = clock.Pass;
  if (recorder) recorder->Finish(clock.Pass);
  editor.Done();
  result.Frames = display.frames;
  // Read only after the run, since a fault can turn up in the middle of it; Next then refuses
  // further passes.
  result.Faulted = input.Faulted();
  if (result.Faulted) result.Fault = input.Fault();
  return result;
}

ReplayResult ReplayHeadless(const Recording& recording,
                            const std::function<void(const Graph&)>& last_frame,
                            const ReplayOptions& options) {
  // Goes through text so that the same check and readers serve both overloads. text and source are
  // locals that last until the replay has returned.
  const std::string text = FormatRecording(recording);
  TextSource source(text);
  RecordingSummary summary;
  RecordingError error;
  if (!CheckRecording(source, summary, error)) {
    ReplayResult result;
    result.Faulted = true;
    result.Fault = error;
    return result;
  }
  return ReplayHeadless(source, summary, last_frame, options);
}

}  // namespace figedit
