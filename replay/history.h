// A drawing's history: the inputs of its recording in the order the editor read them, cut
// into actions for undo and redo. An action is a key the editor acts on, or a press of a
// mouse button through its release (with the pointer's moves up to the next action).
//
// Where the history is kept (the drawing's file, the page's storage) it only grows: each
// input as it comes, and each undo and redo as a line of its own. Nothing kept is ever
// taken back, so an undo survives a kill at once, undone actions can be redone after the
// drawing is opened again, and an action after an undo starts a new line of history while
// the old one stays in the file. Reading the lines back through the same steps gives the
// same history (ReadHistory).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "replay/recorder.h"
#include "replay/recording.h"

namespace figedit {

// Whether the input, read in a loop pass after a mouse state with these buttons, begins an
// action: a key the editor acts on (Esc aside), or left or right newly down.
bool StartsAction(const RecordedInput& input, std::uint16_t buttons_before);

// Where a history is kept as it changes: every line appended, none ever taken back.
class HistoryStore {
 public:
  virtual ~HistoryStore() = default;
  // Each line is handed over before the history takes it in. An input at the end;
  // `settled` when it ends a step worth keeping through a power loss (a key, a button going
  // down or up).
  virtual void Append(const RecordedInput& input, bool settled) = 0;
  // An undo or a redo, at the pass it was asked in.
  virtual void AppendStep(bool undo, std::uint32_t pass) = 0;
};

class History {
 public:
  // A history kept in `store` (which may be null: kept nowhere), holding nothing yet.
  explicit History(std::uint32_t seed = 0, HistoryStore* store = nullptr);

  std::uint32_t Seed() const { return seed_; }
  void SetSeed(std::uint32_t seed) { seed_ = seed; }
  // Every input of the line of history, undone ones included.
  const std::vector<RecordedInput>& Inputs() const { return inputs_; }
  // How many of them make the editor's state: the others were undone.
  std::size_t Applied() const { return applied_; }
  // The inputs read after an undo, before the next action: they are shown (the pointer
  // moved), but a redo drops them.
  const std::vector<RecordedInput>& Waiting() const { return waiting_; }
  // What the editor shows: the applied inputs, then the waiting ones.
  std::size_t Shown() const { return applied_ + waiting_.size(); }
  const RecordedInput& ShownInput(std::size_t i) const {
    return i < applied_ ? inputs_[i] : waiting_[i - applied_];
  }
  // The pass of the last input shown; 0 for none. Inputs that come later are not before it.
  std::uint32_t LastPass() const { return Shown() == 0 ? 0 : ShownInput(Shown() - 1).Pass; }
  // The actions among the applied inputs, and among all.
  std::size_t AppliedActions() const;
  std::size_t Actions() const { return starts_.size(); }

  // An input the editor read, after the shown ones.
  void Add(const RecordedInput& input);
  // The actions added since the history was made (read or live), and undo and redo done.
  std::size_t ActionsAdded() const { return actions_added_; }
  // Steps back before the last applied action, or forward over the next undone one, asked
  // in the pass given; false (and nothing kept) when there is none.
  bool Undo(std::uint32_t pass);
  bool Redo(std::uint32_t pass);
  // The fewest inputs the line of history was cut back to since the last call (none:
  // SIZE_MAX): what states kept beyond it no longer belong to.
  std::size_t TakeLowestCut() {
    const std::size_t cut = lowest_cut_;
    lowest_cut_ = static_cast<std::size_t>(-1);
    return cut;
  }
  // Starts or stops keeping the history somewhere (null: the store failed, or the history
  // was read from it); it goes on in memory.
  void Attach(HistoryStore* store) { store_ = store; }
  void Detach() { store_ = nullptr; }

  // The last answer of each kind among the shown inputs, as a replay of them repeats it.
  Recorder::LastAnswers LastAnswers() const { return LastAnswersAt(Shown()); }
  // The same among the first `inputs` shown inputs.
  Recorder::LastAnswers LastAnswersAt(std::size_t inputs) const;

 private:
  // The buttons of the last mouse state shown, looked for from the end (after an undo or a
  // redo; Add keeps them as it goes).
  std::uint16_t ShownButtons() const;
  // An action after an undo: the undone inputs leave the line, the waiting ones join it.
  void Settle();

  std::uint32_t seed_;
  std::vector<RecordedInput> inputs_;
  std::vector<std::size_t> starts_;  // where each action begins, ascending
  std::size_t applied_ = 0;
  std::vector<RecordedInput> waiting_;  // read after an undo, before the next action
  HistoryStore* store_;
  std::size_t lowest_cut_ = static_cast<std::size_t>(-1);
  std::size_t actions_added_ = 0;
  std::uint16_t buttons_ = 0;  // the buttons of the last mouse state shown
};

// What reading a history from a recording found besides the history itself.
struct HistoryRead {
  int Version = 0;
  std::string RecordedBy;       // the last program its "# recorded by" comments name
  bool EndsWithEnd = false;     // its last line (but comments) is an end line
  std::uint32_t EndPass = 0;    // that line's passes
  bool CutLineDropped = false;  // it ends in a line cut in half, which was left out
  std::uint64_t LastWholeLine = 0;
  bool Ended = false;         // its last session ended with an Esc and has no end line
  std::uint32_t EndedAt = 0;  // that Esc's pass
};

// Reads a recording of either version into `history` (which must be new), every line
// through the steps a live session took: inputs, undo and redo; the inputs from each
// session's Esc to its end line are left out, as a replay never reaches them. False with the
// fault and its line for a file that is not a recording, or whose history goes back in its
// passes.
bool ReadHistory(RecordingSource& source, History& history, HistoryRead& read,
                 RecordingError& error);

// Lines that read back (ReadHistory) as this history: its whole line of inputs, an undo
// for each undone action, then the inputs read since. No header, no end.
std::string FormatHistory(const History& history);

// The recording a replay of the history gives the shown picture with: its seed, the shown
// inputs, and the end pass (none: cut) when the history's file ended with one that fits.
Recording ShownRecording(const History& history, const HistoryRead& read);

}  // namespace figedit
