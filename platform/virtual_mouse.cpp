#include "platform/virtual_mouse.h"

#include <algorithm>

namespace figedit {

void VirtualMouse::Moved(int x, int y) {
  live_.X = x;
  live_.Y = y;
}

void VirtualMouse::ButtonChanged(std::uint16_t bit, bool down, int x, int y) {
  const std::uint16_t buttons =
      static_cast<std::uint16_t>(down ? live_.Buttons | bit : live_.Buttons & ~bit);
  if (buttons == live_.Buttons) return;
  // A movement before the change is reported on a poll of its own, with the buttons as they
  // were: otherwise moving onto a figure and clicking it between two polls would count the
  // way there as a drag of the figure just picked.
  const State before = queued_.empty() ? reported_ : queued_.back();
  const State moved = Clamped({live_.Buttons, x, y});
  if (moved.X != before.X || moved.Y != before.Y) queued_.push_back(moved);
  live_ = {buttons, x, y};
  queued_.push_back(Clamped(live_));
}

void VirtualMouse::SetState(std::uint16_t buttons, int x, int y) {
  queued_.clear();
  live_ = {buttons, x, y};
}

VirtualMouse::State VirtualMouse::Clamped(State s) const {
  s.X = std::clamp(s.X, min_x_, max_x_);
  s.Y = std::clamp(s.Y, min_y_, max_y_);
  return s;
}

VirtualMouse::State VirtualMouse::Pending() const {
  return queued_.empty() ? Clamped(live_) : queued_.front();
}

bool VirtualMouse::HasUnreadInput() const {
  return !queued_.empty() || Clamped(live_) != reported_;
}

void VirtualMouse::Reset() {
  // The range covers the screen of the current mode and the pointer goes to its centre; the
  // host's pointer stays where it is until it next moves.
  min_x_ = 0;
  min_y_ = 0;
  max_x_ = 639;
  max_y_ = video_mode_ == 0x11 || video_mode_ == kVideoMode640x480 ? 479 : 199;
  live_.X = (max_x_ + 1) / 2;
  live_.Y = (max_y_ + 1) / 2;
  queued_.clear();
  reported_ = live_;
}

void VirtualMouse::Int33(MouseRegs& regs) {
  switch (regs.AX) {
    case kMouseFnReset:  // reset and status: AX = FFFFh when installed, BX = number of buttons
      Reset();
      regs.AX = kMouseInstalled;
      regs.BX = kButtonCount;
      break;
    case kMouseFnGetState: {  // position and button status
      reported_ = Pending();
      if (!queued_.empty()) queued_.pop_front();
      regs.BX = reported_.Buttons;
      regs.CX = static_cast<std::uint16_t>(reported_.X);
      regs.DX = static_cast<std::uint16_t>(reported_.Y);
      break;
    }
    case kMouseFnSetPosition: {  // pointer position: reported from now on, without a movement
      const State at = Clamped(
          {live_.Buttons, static_cast<std::int16_t>(regs.CX), static_cast<std::int16_t>(regs.DX)});
      live_.X = at.X;
      live_.Y = at.Y;
      if (queued_.empty()) reported_ = Clamped(live_);
      break;
    }
    case kMouseFnHorizontalRange:  // horizontal range: the smaller and the larger of CX and DX
      min_x_ =
          std::min<int>(static_cast<std::int16_t>(regs.CX), static_cast<std::int16_t>(regs.DX));
      max_x_ =
          std::max<int>(static_cast<std::int16_t>(regs.CX), static_cast<std::int16_t>(regs.DX));
      for (State& s : queued_) s = Clamped(s);
      break;
    case kMouseFnVerticalRange:  // vertical range
      min_y_ =
          std::min<int>(static_cast<std::int16_t>(regs.CX), static_cast<std::int16_t>(regs.DX));
      max_y_ =
          std::max<int>(static_cast<std::int16_t>(regs.CX), static_cast<std::int16_t>(regs.DX));
      for (State& s : queued_) s = Clamped(s);
      break;
    case kMouseFnSetPage:  // display page
      page_ = static_cast<std::uint8_t>(regs.BX);
      break;
    default:
      break;
  }
}

}  // namespace figedit
