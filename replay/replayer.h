// Replaying a recording: a keyboard and a mouse-driver port that hand the editor exactly the
// recorded inputs, pass by pass; which passes a replay runs; and a run of the whole editor
// on them without any display.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/graph.h"
#include "platform/ports.h"
#include "replay/recorder.h"
#include "replay/recording.h"

namespace figedit {

class Editor;

// The recording's inputs by kind, read from its source as the replay goes: one reader for
// each kind, each at its own pace, so that no more than the next line of each kind is held
// however long the recording is. A line becomes available in its pass. Keys are read in
// order, and a key waits while a pass reads none. An answer call takes the next available
// line of its kind, or, when there is none, repeats the last answer of that kind.
// Inputs held in memory in the order the editor read them, for a replay that does not go
// through text (a drawing's history, rebuilt for undo).
class InputList {
 public:
  virtual ~InputList() = default;
  virtual std::size_t Size() const = 0;
  virtual const RecordedInput& At(std::size_t i) const = 0;
};

class ReplayInput {
 public:
  // The source must have been checked (CheckRecording) and must outlive this. With the
  // check's summary, a kind's reader stops at its last line instead of reading on to the
  // file's end.
  ReplayInput(RecordingSource& source, const PassClock& clock,
              const RecordingSummary* summary = nullptr);
  // The inputs of a list from `first` on, which must outlive this; they were checked when
  // they were read.
  ReplayInput(const InputList& inputs, std::size_t first, const PassClock& clock);

  // For a recording that goes on from a kept state: each answer kind repeats these until its
  // first line, as it would have repeated the lines before.
  void RepeatBeforeFirst(const std::array<std::array<std::uint16_t, 3>, kInputKinds>& last) {
    for (int k = 0; k < kInputKinds; ++k) queues_[k].Last = last[k];
  }

  bool KeyWaiting();
  // The next key code; 0 when none is waiting (a real read would block).
  std::uint8_t ReadKey();
  std::array<std::uint16_t, 3> Answer(InputKind kind);

  // True once every line of the recording has been handed out.
  bool AllRead();
  // The first pass after the clock's in which a line that is not available now becomes
  // available; false when no such line is left.
  bool NextNewInput(std::uint32_t& pass);
  // Key codes and answer lines handed out so far.
  std::uint64_t Taken() const { return taken_; }
  // A fault met while reading: the file changed after it was checked. Every call then
  // answers as if the recording had ended there.
  bool Faulted() const { return faulted_; }
  const RecordingError& Fault() const { return fault_; }

 private:
  struct Queue {
    std::unique_ptr<RecordingReader> Reader;
    std::size_t Next = 0;  // in a list: where to look for the kind's next input
    bool HasFront = false;
    bool Done = false;
    std::uint64_t Read = 0;   // lines of the kind read so far
    std::uint64_t Lines = 0;  // lines of the kind in the file; 0: not known
    RecordedInput Front;
    std::array<std::uint16_t, 3> Last{};
  };
  // The next line of the kind, read ahead; false when there is none.
  bool Front(InputKind kind, const RecordedInput*& front);

  const PassClock& clock_;
  const InputList* list_ = nullptr;
  std::array<Queue, kInputKinds> queues_;
  std::uint8_t key_part_ = 0;  // codes of the next key line already read
  std::uint64_t taken_ = 0;
  bool faulted_ = false;
  RecordingError fault_;
};

class ReplayKeyboard final : public Keyboard {
 public:
  explicit ReplayKeyboard(ReplayInput& input) : input_(input) {}
  bool KeyPressed() override { return input_.KeyWaiting(); }
  std::uint8_t ReadKey() override { return input_.ReadKey(); }

 private:
  ReplayInput& input_;
};

class ReplayMouse final : public MouseDriverPort {
 public:
  explicit ReplayMouse(ReplayInput& input) : input_(input) {}
  FarPointer GetIntVec33() override;
  // Functions 0 and 3 answer from the recording; the others answer nothing the editor reads.
  void Int33(MouseRegs& regs) override;
  std::uint8_t GetVideoMode() override;

 private:
  ReplayInput& input_;
};

// Which passes a replay runs: passes 1 to the recording's end, but not those that cannot
// change anything. A pass that has nothing new to read, after a pass that read nothing, gets
// every answer that pass got and finds the editor as that pass left it, so it does nothing
// and shows nothing; the run goes straight on to the next pass in which a line becomes
// available. A recording cut short ends once nothing more can change.
class ReplaySteps {
 public:
  ReplaySteps(ReplayInput& input, PassClock& clock, const RecordingSummary& summary);
  // Moves the clock on to just before the next pass worth running, which the editor's Pass
  // then begins; false when none is left, the clock then standing at the last pass of the
  // recording (of a cut one, at the last pass run).
  bool Next();
  // Every pass, one by one, as the recorded run made them (for tests that compare).
  void SetSkipping(bool skip) { skip_ = skip; }

 private:
  ReplayInput& input_;
  PassClock& clock_;
  std::uint32_t end_pass_;
  bool cut_;
  bool skip_ = true;
  bool ran_ = false;
  std::uint64_t taken_ = 0;
};

struct ReplayResult {
  int ExitCode = 0;            // the editor's start-up result; 0 when it ran
  bool Quit = false;           // the user quit before the recording's end
  std::uint32_t Passes = 0;    // passes run; those skipped as unable to change anything are not
  std::uint32_t LastPass = 0;  // the pass the run ended in
  std::uint64_t Frames = 0;    // frames shown that differed from the one before
  bool Faulted = false;        // the recording changed while it was read; see Fault
  RecordingError Fault;
};

struct ReplayOptions {
  bool SkipIdlePasses = true;
  // Records the replayed run here, as --record would have.
  std::ostream* Rerecord = nullptr;
  // Sees the editor and its surface as the last pass left them, before the shutdown.
  std::function<void(const Editor&, const Graph&)> AtEnd;
};

// Runs the editor on a checked recording with no display: start-up, then the passes of
// ReplaySteps until the user quits or the recording ends. When it ran, `last_frame` sees the
// surface as the last pass showed it, before the shutdown.
ReplayResult ReplayHeadless(RecordingSource& source, const RecordingSummary& summary,
                            const std::function<void(const Graph&)>& last_frame,
                            const ReplayOptions& options = {});
// The same for a recording held whole.
ReplayResult ReplayHeadless(const Recording& recording,
                            const std::function<void(const Graph&)>& last_frame,
                            const ReplayOptions& options = {});

}  // namespace figedit
