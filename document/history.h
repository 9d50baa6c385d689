// A drawing's history: the inputs of its recording in the order the editor read them, cut
// into actions for undo and redo. An action is a key the editor acts on, or a press of a
// mouse button through its release (with the pointer's moves up to the next action).
//
// The history is kept where it lives (the drawing's file) as it changes: each input as it
// comes, and after an undo, when the next action comes, the undone inputs are cut off
// first. Until then redo can bring them back, and the inputs read meanwhile (pointer moves)
// wait in memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "replay/recorder.h"
#include "replay/recording.h"

namespace figedit {

// Whether the input, read in a loop pass after a mouse state with these buttons, begins an
// action: a key the editor acts on (Esc aside), or left or right newly down.
bool StartsAction(const RecordedInput& input, std::uint16_t buttons_before);

// Where a history is kept as it changes.
class HistoryStore {
 public:
  virtual ~HistoryStore() = default;
  // An input at the end; `settled` when it ends a step worth keeping through a power loss
  // (a key, a button going down or up).
  virtual void Append(const RecordedInput& input, bool settled) = 0;
  // Keeps only the first `inputs` inputs.
  virtual void CutTo(std::size_t inputs) = 0;
};

class History {
 public:
  // A history already kept in `store` (which may be null: kept nowhere) holding `inputs`.
  History(std::uint32_t seed, std::vector<RecordedInput> inputs, HistoryStore* store);

  std::uint32_t Seed() const { return seed_; }
  // Every input of the line of history, undone ones included.
  const std::vector<RecordedInput>& Inputs() const { return inputs_; }
  // How many of them make the editor's state: the others were undone.
  std::size_t Applied() const { return applied_; }
  // The actions among the applied inputs, and among all.
  std::size_t AppliedActions() const;
  std::size_t Actions() const { return starts_.size(); }

  // An input the editor read, after the applied ones.
  void Add(const RecordedInput& input);
  // Steps back before the last applied action; false when there is none.
  bool Undo();
  // Brings the next undone action back; false when there is none.
  bool Redo();
  // The line of history the editor shows becomes the kept one: the undone inputs are cut,
  // the waiting ones written. For the end of a session.
  void Settle();
  // The fewest inputs the history was cut back to since the last call (none: SIZE_MAX): what
  // states kept beyond it no longer belong to.
  std::size_t TakeLowestCut() {
    const std::size_t cut = lowest_cut_;
    lowest_cut_ = static_cast<std::size_t>(-1);
    return cut;
  }
  // Whether inputs wait for the next action (read after an undo).
  bool Waiting() const { return !waiting_.empty(); }
  // Stops keeping the history anywhere (the store failed); it goes on in memory.
  void Detach() { store_ = nullptr; }

  // The last answer of each kind among the applied inputs, as a replay of them repeats it.
  Recorder::LastAnswers LastAnswers() const { return LastAnswersAt(applied_); }
  // The same among the first `inputs` inputs.
  Recorder::LastAnswers LastAnswersAt(std::size_t inputs) const;

 private:
  void Keep(const RecordedInput& input);
  std::uint16_t ButtonsBefore() const;

  std::uint32_t seed_;
  std::vector<RecordedInput> inputs_;
  std::vector<std::size_t> starts_;  // where each action begins, ascending
  std::size_t applied_ = 0;
  std::vector<RecordedInput> waiting_;  // read after an undo, before the next action
  HistoryStore* store_;
  std::size_t lowest_cut_ = static_cast<std::size_t>(-1);
};

}  // namespace figedit
