#include "replay/recorder.h"

namespace figedit {

namespace {

std::size_t Index(InputKind kind) {
  return static_cast<std::size_t>(kind);
}

}  // namespace

Recorder::Recorder(std::ostream& out, const PassClock& clock, std::uint32_t seed)
    : out_(out), clock_(clock), pending_pass_(clock.Pass) {
  for (int k = 0; k < kInputKinds; ++k) last_[k] = DefaultAnswer(static_cast<InputKind>(k));
  out_ << FormatHeader(seed);
  out_.flush();
}

void Recorder::Catch() {
  if (clock_.Pass == pending_pass_) return;
  Flush();
  pending_pass_ = clock_.Pass;
}

void Recorder::Flush() {
  std::array<bool, kInputKinds> write{};
  std::array<std::array<std::uint16_t, 3>, kInputKinds> final_answer = last_;
  for (const RecordedInput& input : pending_) {
    const std::size_t k = Index(input.Kind);
    if (input.Kind == InputKind::Key) {
      write[k] = true;
      continue;
    }
    if (input.Values != last_[k]) write[k] = true;
    final_answer[k] = input.Values;
  }
  std::string text;
  for (const RecordedInput& input : pending_) {
    if (write[Index(input.Kind)]) text += FormatInput(input);
  }
  last_ = final_answer;
  pending_.clear();
  if (!text.empty()) {
    out_ << text;
    out_.flush();
  }
}

void Recorder::Key(std::uint8_t code) {
  if (finished_) return;
  Catch();
  if (extended_pending_) {
    extended_pending_ = false;
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
      if (it->Kind == InputKind::Key) {
        it->Values[1] = code;
        return;
      }
    }
  }
  RecordedInput input{pending_pass_, InputKind::Key, 1, {code, 0, 0}};
  if (code == 0) {
    input.Count = 2;  // the scan code is filled in by the next read
    extended_pending_ = true;
  }
  pending_.push_back(input);
}

void Recorder::Answer(InputKind kind, std::array<std::uint16_t, 3> values, std::uint8_t count) {
  if (finished_) return;
  Catch();
  for (std::size_t i = count; i < values.size(); ++i) values[i] = 0;
  pending_.push_back(RecordedInput{pending_pass_, kind, count, values});
}

void Recorder::Finish(std::uint32_t passes) {
  if (finished_) return;
  Flush();
  finished_ = true;
  out_ << FormatEnd(passes);
  out_.flush();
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
