/*
 * Keeps the inputs in one sequence with a mark, applied_, between what the editor shows and what
 * was undone. starts_ holds the index of each action's first input, so Undo and Redo just move the
 * mark. Add appends directly while nothing is undone; otherwise inputs wait until a new action
 * makes Settle drop the undone tail, in memory and in the store.
 */
#include "document/history.h"

#include <algorithm>
#include <utility>

#include "platform/int33.h"
#include "platform/key_codes.h"

namespace figedit {

namespace {

constexpr std::uint16_t kPressButtons = kLeftButton | kRightButton;

// Expects a key input. An extended key has its scan code in Values[1]; letters count in lower
// case. A key that gives false is still recorded, as part of the action before it.
bool ActedOnKey(const RecordedInput& key) {
  if (key.Values[0] == kKeyExtended) {
    switch (key.Values[1]) {
      case kScanHome:
      case kScanUp:
      case kScanPgUp:
      case kScanLeft:
      case kScanRight:
      case kScanEnd:
      case kScanDown:
      case kScanPgDn:
      case kScanDel:
        return true;
      default:
        return false;
    }
  }
  switch (key.Values[0]) {
    case kKeyTab:
    case kKeySpace:
    case 'l':
    case 'r':
    case 'c':
    case 'e':
    case 'b':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool StartsAction(const RecordedInput& input, std::uint16_t buttons_before) {
  // Start-up reads only the driver's answers; nothing there can be undone.
  if (input.Pass == 0) return false;
  if (input.Kind == InputKind::Key) return ActedOnKey(input);
  if (input.Kind == InputKind::Mouse) {
    // Leaves the buttons that are down now and were up before. With left held and right newly
    // pressed, right remains and an action begins; a release or a move leaves 0.
    return (input.Values[0] & ~buttons_before & kPressButtons) != 0;
  }
  return false;
}

History::History(std::uint32_t seed, std::vector<RecordedInput> inputs, HistoryStore* store)
    : seed_(seed), inputs_(std::move(inputs)), store_(store) {
  std::uint16_t buttons = 0;
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    // Tested before buttons is updated, since a press shows only against the previous mouse state.
    if (StartsAction(inputs_[i], buttons)) starts_.push_back(i);
    if (inputs_[i].Kind == InputKind::Mouse) buttons = inputs_[i].Values[0];
  }
  applied_ = inputs_.size();
}

std::size_t History::AppliedActions() const {
  // Counts the starts below applied_: with starts 3, 8 and 15, a mark at 8 gives 1, because the
  // action beginning at 8 is not applied.
  return static_cast<std::size_t>(std::lower_bound(starts_.begin(), starts_.end(), applied_) -
                                  starts_.begin());
}

std::uint16_t History::ButtonsBefore() const {
  // Waiting inputs came after the applied ones, so they are searched first. Undone inputs, from
  // applied_ on, are passed over.
  for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it) {
    if (it->Kind == InputKind::Mouse) return it->Values[0];
  }
  for (std::size_t i = applied_; i > 0; --i) {
    if (inputs_[i - 1].Kind == InputKind::Mouse) return inputs_[i - 1].Values[0];
  }
  return 0;
}

void History::Keep(const RecordedInput& input) {
  const bool action = StartsAction(input, ButtonsBefore());
  const bool buttons_changed = input.Kind == InputKind::Mouse && input.Values[0] != ButtonsBefore();
  if (action) starts_.push_back(inputs_.size());
  inputs_.push_back(input);
  applied_ = inputs_.size();
  if (store_ != nullptr) store_->Append(input, input.Kind == InputKind::Key || buttons_changed);
}

void History::Add(const RecordedInput& input) {
  if (applied_ == inputs_.size()) {
    Keep(input);
    return;
  }
  if (!StartsAction(input, ButtonsBefore())) {
    // Redo may still bring the undone actions back, and then these inputs never happened.
    waiting_.push_back(input);
    return;
  }
  Settle();
  Keep(input);
}

bool History::Undo() {
  const std::size_t done = AppliedActions();
  if (done == 0) return false;
  // With starts 3, 8 and 15 of 20 inputs, undo goes from 20 to 15. Waiting inputs followed the
  // state being left, so they are dropped.
  applied_ = starts_[done - 1];
  waiting_.clear();
  return true;
}

bool History::Redo() {
  const std::size_t done = AppliedActions();
  if (done == starts_.size()) return false;
  // Goes to where the following action starts, so the moves after the restored one return too:
  // from 8 to 15, and from 15 to the end.
  applied_ = done + 1 < starts_.size() ? starts_[done + 1] : inputs_.size();
  waiting_.clear();
  return true;
}

void History::Settle() {
  if (applied_ < inputs_.size()) {
    starts_.resize(AppliedActions());
    inputs_.resize(applied_);
    lowest_cut_ = std::min(lowest_cut_, applied_);
    if (store_ != nullptr) store_->CutTo(applied_);
  }
  // Emptied before Keep runs, because ButtonsBefore looks into waiting_ first and would compare an
  // older input with the newest waiting state.
  std::vector<RecordedInput> waiting;
  waiting.swap(waiting_);
  for (const RecordedInput& input : waiting) Keep(input);
}

Recorder::LastAnswers History::LastAnswersAt(std::size_t inputs) const {
  Recorder::LastAnswers last{};
  std::array<bool, kInputKinds> found{};
  for (int k = 0; k < kInputKinds; ++k) last[k] = DefaultAnswer(static_cast<InputKind>(k));
  int left = kInputKinds - 1;  // keys are no answers
  // Scans back from the newest input until each kind but keys is found; a kind without input keeps
  // its default. A count past the end means all inputs.
  for (std::size_t i = std::min(inputs, inputs_.size()); i > 0 && left > 0; --i) {
    const RecordedInput& input = inputs_[i - 1];
    const auto k = static_cast<std::size_t>(input.Kind);
    if (input.Kind == InputKind::Key || found[k]) continue;
    found[k] = true;
    last[k] = input.Values;
    --left;
  }
  return last;
}

}  // namespace figedit
