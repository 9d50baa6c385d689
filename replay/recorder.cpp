#include "replay/recorder.h"

#include <utility>

namespace figedit {

namespace {

std::size_t Index(InputKind kind) {
  return static_cast<std::size_t>(kind);
}

}  // namespace

Recorder::Recorder(std::ostream& out, const PassClock& clock, std::uint32_t seed)
    : out_(out), clock_(clock) {
  for (int k = 0; k < kInputKinds; ++k) last_[k] = DefaultAnswer(static_cast<InputKind>(k));
  Write(FormatHeader(seed));
}

Recorder::Recorder(std::ostream& out, const PassClock& clock, const LastAnswers& last)
    : out_(out), clock_(clock), last_(last) {}

std::string Recorder::Line(const RecordedInput& input) {
  if (on_input_) on_input_(input);
  return FormatInput(input);
}

void Recorder::SetFailureHandler(std::function<void()> handler) {
  on_failure_ = std::move(handler);
  if (failed_ && on_failure_) on_failure_();
}

void Recorder::Write(const std::string& text) {
  if (failed_) return;
  // One write and flush for the whole text, so that a stream over a file descriptor hands
  // it to the system in one piece, before the editor acts on what it says.
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  out_.flush();
  if (out_) return;
  failed_ = true;
  if (on_failure_) on_failure_();
}

void Recorder::Key(std::uint8_t code) {
  if (finished_) return;
  if (extended_pending_) {
    extended_pending_ = false;
    Write(Line(RecordedInput{extended_pass_, InputKind::Key, 2, {0, code, 0}}));
    return;
  }
  if (code == 0) {
    // The scan code is read next, at once: the line waits for it.
    extended_pending_ = true;
    extended_pass_ = clock_.Pass;
    return;
  }
  Write(Line(RecordedInput{clock_.Pass, InputKind::Key, 1, {code, 0, 0}}));
}

void Recorder::Answer(InputKind kind, std::array<std::uint16_t, 3> values, std::uint8_t count) {
  if (finished_) return;
  for (std::size_t i = count; i < values.size(); ++i) values[i] = 0;
  const std::size_t k = Index(kind);
  PassAnswers& pass = answers_[k];
  if (pass.Pass != clock_.Pass) pass = PassAnswers{clock_.Pass, false, 0, count};
  if (!pass.Written && values == last_[k]) {
    // The same as before: a replay gives it without a line, unless a later answer of this
    // pass differs, which then writes it first.
    ++pass.Held;
    pass.Count = count;
    return;
  }
  std::string text;
  const RecordedInput held{clock_.Pass, kind, pass.Count, last_[k]};
  for (; pass.Held > 0; --pass.Held) text += Line(held);
  text += Line(RecordedInput{clock_.Pass, kind, count, values});
  pass.Written = true;
  last_[k] = values;
  Write(text);
}

void Recorder::Finish(std::uint32_t passes) {
  if (finished_) return;
  finished_ = true;
  std::string text;
  // A 0 read at the very end, whose scan code never came.
  if (extended_pending_) {
    text += Line(RecordedInput{extended_pass_, InputKind::Key, 2, {0, 0, 0}});
    extended_pending_ = false;
  }
  text += FormatEnd(passes);
  Write(text);
}

std::uint8_t RecordingKeyboard::ReadKey() {
  const std::uint8_t code = keyboard_.ReadKey();
  recorder_.Key(code);
  return code;
}

FarPointer RecordingMouse::GetIntVec33() {
  const FarPointer vector = port_.GetIntVec33();
  recorder_.Answer(InputKind::Vector, {vector.Segment, vector.Offset, 0}, 2);
  return vector;
}

void RecordingMouse::Int33(MouseRegs& regs) {
  const std::uint16_t function = regs.AX;
  port_.Int33(regs);
  // Only the reset and the state query answer anything the editor reads.
  if (function == kMouseFnReset) {
    recorder_.Answer(InputKind::Reset, {regs.AX, regs.BX, 0}, 2);
  } else if (function == kMouseFnGetState) {
    recorder_.Answer(InputKind::Mouse, {regs.BX, regs.CX, regs.DX}, 3);
  }
}

std::uint8_t RecordingMouse::GetVideoMode() {
  const std::uint8_t mode = port_.GetVideoMode();
  recorder_.Answer(InputKind::Mode, {mode, 0, 0}, 1);
  return mode;
}

}  // namespace figedit
