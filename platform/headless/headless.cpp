#include "platform/headless/headless.h"

#include <algorithm>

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
  return {0xC800, 0x0010};
}

void FakeMouseDriver::Int33(MouseRegs& regs) {
  calls.push_back(regs);
  if (kind == Kind::Absent) return;
  switch (regs.AX) {
    case 0x00:  // reset: AX = FFFFh when installed, BX = number of buttons
      regs.AX = kind == Kind::ResetFails ? 0x0000 : 0xFFFF;
      regs.BX = buttons_reported_by_reset;
      break;
    case 0x03:  // position and buttons
      if (kind == Kind::ProbeUntouched) break;
      regs.BX = buttons;
      regs.CX = static_cast<std::uint16_t>(std::clamp<int>(x, min_x, max_x));
      regs.DX = static_cast<std::uint16_t>(std::clamp<int>(y, min_y, max_y));
      break;
    case 0x07: {  // horizontal range
      const auto a = static_cast<std::int16_t>(regs.CX);
      const auto b = static_cast<std::int16_t>(regs.DX);
      min_x = std::min(a, b);
      max_x = std::max(a, b);
      break;
    }
    case 0x08: {  // vertical range
      const auto a = static_cast<std::int16_t>(regs.CX);
      const auto b = static_cast<std::int16_t>(regs.DX);
      min_y = std::min(a, b);
      max_y = std::max(a, b);
      break;
    }
    case 0x1D:  // display page
      page = static_cast<std::uint8_t>(regs.BX & 0xFF);
      break;
    default:
      break;
  }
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
  if (values_.empty() || n == 0) return 0;
  const std::uint16_t v = values_.front();
  values_.pop_front();
  return static_cast<std::uint16_t>(v % n);
}

}  // namespace figedit
