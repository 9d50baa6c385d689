/*
 * Keeps one line of inputs with the index where each action starts, and a mark, `applied_`, that
 * undo and redo move over it without erasing anything. Inputs read while undone actions exist wait
 * apart; the next action cuts the undone tail off, joins the waiting inputs to the line and starts
 * there. ReadHistory drives the same Add, Undo and Redo from a recording's lines, so a saved
 * history and a live one take the same path, and FormatHistory and ShownRecording turn the result
 * back into lines or a replay.
 */
#include "replay/history.h"

#include <algorithm>
#include <utility>

#include "editor/key_commands.h"
#include "platform/int33.h"
#include "platform/key_codes.h"

namespace figedit {

namespace {

constexpr std::uint16_t kPressButtons = kLeftButton | kRightButton;

// An extended key has 0 as its first value and its scan code as the second, so both are needed to
// find the binding.
bool ActedOnKey(const RecordedInput& key) {
  const KeyBinding* binding = FindKeyBinding(static_cast<std::uint8_t>(key.Values[0]),
                                             static_cast<std::uint8_t>(key.Values[1]));
  return binding != nullptr && binding->Command != KeyCommand::Quit;
}

}  // namespace

bool StartsAction(const RecordedInput& input, std::uint16_t buttons_before) {
  // Start-up reads only the driver's answers; nothing there can be undone.
  if (input.Pass == 0) return false;
  if (input.Kind == InputKind::Key) return ActedOnKey(input);
  if (input.Kind == InputKind::Mouse) {
    // Only a button going down counts: from 1 to 3 leaves 2, a press, while from 3 to 1 leaves 0,
    // so moves and releases stay in the action under way.
    return (input.Values[0] & ~buttons_before & kPressButtons) != 0;
  }
  return false;
}

History::History(std::uint32_t seed, HistoryStore* store) : seed_(seed), store_(store) {}

std::size_t History::AppliedActions() const {
  // Counts the starts below the mark: with starts 2, 5, 9 and 5 inputs applied, the answer is 1,
  // since the action starting at 5 is itself undone.
  return static_cast<std::size_t>(std::lower_bound(starts_.begin(), starts_.end(), applied_) -
                                  starts_.begin());
}

std::uint16_t History::ShownButtons() const {
  // The waiting inputs came after the applied ones, so they are searched first.
  for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it) {
    if (it->Kind == InputKind::Mouse) return it->Values[0];
  }
  for (std::size_t i = applied_; i > 0; --i) {
    if (inputs_[i - 1].Kind == InputKind::Mouse) return inputs_[i - 1].Values[0];
  }
  return 0;
}

void History::Add(const RecordedInput& input) {
  const std::uint16_t before = buttons_;
  if (input.Kind == InputKind::Mouse) buttons_ = input.Values[0];
  const bool action = StartsAction(input, before);
  if (action) ++actions_added_;
  if (store_ != nullptr) {
    const bool buttons_changed = input.Kind == InputKind::Mouse && input.Values[0] != before;
    store_->Append(input, input.Kind == InputKind::Key || buttons_changed);
  }
  if (applied_ < inputs_.size()) {
    // Redo may still bring the undone actions back, and then these inputs never happened.
    if (!action) {
      waiting_.push_back(input);
      return;
    }
    // Has to run before the start is noted below, because it changes the size of `inputs_` that
    // the new action takes as its index.
    Settle();
  }
  if (action) starts_.push_back(inputs_.size());
  inputs_.push_back(input);
  applied_ = inputs_.size();
}

void History::Settle() {
  // Uses `applied_` while it still marks the cut. With 9 inputs, starts 2 and 5, 5 applied and 3
  // waiting, this leaves start 2, then 5 inputs, then 8 with the waiting ones, and the new action
  // starts at 8.
  starts_.resize(AppliedActions());
  inputs_.resize(applied_);
  lowest_cut_ = std::min(lowest_cut_, applied_);
  inputs_.insert(inputs_.end(), waiting_.begin(), waiting_.end());
  waiting_.clear();
  applied_ = inputs_.size();
}

bool History::Undo(std::uint32_t pass) {
  const std::size_t done = AppliedActions();
  if (done == 0) return false;
  // Kept first, so that a store reads the history as it was before the line.
  if (store_ != nullptr) store_->AppendStep(true, pass);
  // Inputs before the first action are never undone: with a first start of 2, the mark goes no
  // lower than 2.
  applied_ = starts_[done - 1];
  waiting_.clear();
  // Comes after the waiting inputs are cleared, or their buttons would be found; the next mouse
  // state is compared with this to tell a new press.
  buttons_ = ShownButtons();
  ++actions_added_;
  return true;
}

bool History::Redo(std::uint32_t pass) {
  const std::size_t done = AppliedActions();
  if (done == starts_.size()) return false;
  if (store_ != nullptr) store_->AppendStep(false, pass);
  // `done` is the index of the first undone action, which runs up to the next start or the end of
  // the line. With starts 2 and 5 and 9 inputs, redo moves the mark from 2 to 5, then to 9.
  applied_ = done + 1 < starts_.size() ? starts_[done + 1] : inputs_.size();
  waiting_.clear();
  buttons_ = ShownButtons();
  ++actions_added_;
  return true;
}

Recorder::LastAnswers History::LastAnswersAt(std::size_t inputs) const {
  Recorder::LastAnswers last{};
  std::array<bool, kInputKinds> found{};
  for (int k = 0; k < kInputKinds; ++k) last[k] = DefaultAnswer(static_cast<InputKind>(k));
  int left = kInputKinds - 1;  // keys are no answers
  // Walks back from the newest input, so the first one met of each kind is its last answer; kinds
  // never met keep their default.
  for (std::size_t i = std::min(inputs, Shown()); i > 0 && left > 0; --i) {
    const RecordedInput& input = ShownInput(i - 1);
    const auto k = static_cast<std::size_t>(input.Kind);
    if (input.Kind == InputKind::Key || found[k]) continue;
    found[k] = true;
    last[k] = input.Values;
    --left;
  }
  return last;
}

// On a fault `read` stays as it was, but `history` keeps the seed and the inputs added up to then.
bool ReadHistory(RecordingSource& source, History& history, HistoryRead& read,
                 RecordingError& error) {
  RecordingReader reader(source);
  RecordingSummary header;
  if (reader.ReadHeader(header, error) == RecordingReader::Item::Fault) return false;
  history.SetSeed(header.Seed);
  HistoryRead found;
  // From a session's Esc to its end line nothing is replayed: the run had ended.
  bool ended = false;
  RecordedInput input;
  while (true) {
    const RecordingReader::Item item = reader.Next(input, error);
    if (item == RecordingReader::Item::Fault) return false;
    if (item == RecordingReader::Item::Cut) break;
    if (item == RecordingReader::Item::End) {
      found.EndsWithEnd = true;
      found.EndPass = reader.EndPass();
      ended = false;
      if (reader.Version() < 2) break;  // nothing may follow it
      continue;
    }
    // Any further line takes back an earlier end, so only an end with nothing after it counts.
    found.EndsWithEnd = false;
    if (ended) continue;
    if (item == RecordingReader::Item::Undo || item == RecordingReader::Item::Redo) {
      if (item == RecordingReader::Item::Undo) {
        history.Undo(input.Pass);
      } else {
        history.Redo(input.Pass);
      }
      continue;
    }
    if (input.Kind == InputKind::Key && input.Count == 1 && input.Values[0] == kKeyEsc) {
      ended = true;
      found.EndedAt = input.Pass;
      continue;
    }
    // Compared with the last input shown, not the last one kept: after an undo from pass 40 back
    // to pass 25, an input at pass 30 is accepted. Equal passes are fine, as one pass can read
    // several inputs.
    if (input.Pass < history.LastPass()) {
      error.Line = reader.Lines();
      error.Message = "pass " + std::to_string(input.Pass) + " is before pass " +
                      std::to_string(history.LastPass()) +
                      " of the input it follows in the drawing's history; passes never go back";
      return false;
    }
    history.Add(input);
  }
  found.Version = reader.Version();
  found.Ended = ended && !found.EndsWithEnd;
  found.RecordedBy = reader.LatestRecordedBy();
  found.CutLineDropped = reader.CutLineDropped();
  found.LastWholeLine = reader.Lines();
  read = std::move(found);
  return true;
}

std::string FormatHistory(const History& history) {
  std::string text;
  const auto& inputs = history.Inputs();
  for (const RecordedInput& input : inputs) text += FormatInput(input);
  const std::uint32_t last = inputs.empty() ? 0 : inputs.back().Pass;
  // The undo lines must follow the whole line of inputs and precede the waiting ones: with 3
  // actions and 1 applied, two undos move the mark back, and only then does Add put the rest among
  // the waiting.
  for (std::size_t i = history.AppliedActions(); i < history.Actions(); ++i) {
    text += FormatUndo(last);
  }
  for (const RecordedInput& input : history.Waiting()) text += FormatInput(input);
  return text;
}

Recording ShownRecording(const History& history, const HistoryRead& read) {
  Recording recording;
  recording.Seed = history.Seed();
  recording.Inputs.reserve(history.Shown());
  for (std::size_t i = 0; i < history.Shown(); ++i)
    recording.Inputs.push_back(history.ShownInput(i));
  // An end line before the last shown input (a session ended, then undone into) is no end.
  recording.Cut = !read.EndsWithEnd || read.EndPass < history.LastPass();
  recording.EndPass = recording.Cut ? 0 : read.EndPass;
  return recording;
}

}  // namespace figedit
