/*
 * Stands in for the screen, keyboard, mouse and random source with state a test sets beforehand.
 * Keys and random numbers leave their queues in the order they were added, and an empty queue
 * yields 0. Mouse calls are logged, then answered by a virtual driver unless the chosen kind cuts
 * them short. Counters and logs build up across calls, since nothing here resets them.
 */
#include "platform/headless/headless.h"

namespace figedit {

bool HeadlessDisplay::Open() {
  ++opens;
  open = !refuse_open;
  return open;
}

void HeadlessDisplay::Close() {
  ++closes;
  open = false;
}

void HeadlessDisplay::Show(Graph& surface) {
  ++shows;
  // An unchanged surface leaves last_frame at the earlier picture, so shows can exceed presented.
  if (surface.TakeChanged()) {
    ++presented;
    last_frame = surface.Pixels();
  }
}

void ScriptedKeyboard::Type(std::initializer_list<std::uint8_t> codes) {
  queue_.insert(queue_.end(), codes.begin(), codes.end());
}

void ScriptedKeyboard::TypeText(const std::string& text) {
  for (const char c : text) queue_.push_back(static_cast<std::uint8_t>(c));
}

void ScriptedKeyboard::TypeExtended(std::uint8_t scan_code) {
  queue_.push_back(0);
  queue_.push_back(scan_code);
}

std::uint8_t ScriptedKeyboard::ReadKey() {
  if (queue_.empty()) return 0;
  const std::uint8_t code = queue_.front();
  queue_.pop_front();
  return code;
}

FarPointer FakeMouseDriver::GetIntVec33() {
  ++vector_reads;
  if (kind == Kind::Absent) return {};
  return kMouseDriverVector;
}

void FakeMouseDriver::Int33(MouseRegs& regs) {
  // Logged before any answer is written, so Functions sees the AX the caller passed.
  calls.push_back(regs);
  switch (kind) {
    case Kind::Absent:
      return;
    case Kind::ResetFails:
      if (regs.AX == kMouseFnReset) {
        regs.AX = 0x0000;
        regs.BX = buttons_reported_by_reset;
        return;
      }
      break;
    case Kind::ProbeUntouched:
      if (regs.AX == kMouseFnGetState) return;
      break;
    case Kind::Installed:
      break;
  }
  // A reset puts its answer in AX, so the function number is kept for the check after the call.
  const std::uint16_t function = regs.AX;
  if (function == kMouseFnReset) driver_.SetVideoMode(video_mode);
  // The scripted pointer is asked, not told: it is where the test put it at every poll.
  if (function == kMouseFnGetState) driver_.SetState(buttons, x, y);
  driver_.Int33(regs);
  if (function == kMouseFnReset) regs.BX = buttons_reported_by_reset;
}

std::uint8_t FakeMouseDriver::GetVideoMode() {
  ++video_mode_reads;
  return video_mode;
}

std::vector<std::uint16_t> FakeMouseDriver::Functions() const {
  std::vector<std::uint16_t> functions;
  functions.reserve(calls.size());
  for (const MouseRegs& r : calls) functions.push_back(r.AX);
  return functions;
}

void ScriptedRandom::Push(std::initializer_list<std::uint16_t> values) {
  values_.insert(values_.end(), values.begin(), values.end());
}

std::uint16_t ScriptedRandom::Random(std::uint16_t n) {
  requested.push_back(n);
  // An n of 0 takes nothing from the queue and must not reach the modulo; a queued 7 with n of 5
  // gives 2.
  if (values_.empty() || n == 0) return 0;
  const std::uint16_t v = values_.front();
  values_.pop_front();
  return static_cast<std::uint16_t>(v % n);
}

}  // namespace figedit
