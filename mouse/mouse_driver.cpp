#include "mouse/mouse_driver.h"

namespace figedit {

namespace {

// A driver that answers function 3 changes BX; an empty handler leaves it as preset.
constexpr std::uint16_t kProbeMarker = 0xFFFF;

struct ScreenCorner {
  std::int16_t X2;
  std::int16_t Y2;
};

// The lower-right corner of the pointer range for a BIOS video mode.
ScreenCorner CornerForMode(std::uint8_t mode) {
  switch (mode) {
    case 0x01:
    case 0x04:
    case 0x05:
    case 0x0D:
      return {319, 199};
    case 0x0F:
    case 0x10:
      return {639, 349};
    case 0x11:
    case kVideoMode640x480:
      return {639, 479};
    default:
      return {639, 199};
  }
}

}  // namespace

bool MouseDriver::MousePresent() {
  // Once a reset has reported buttons, its answer stands for the rest of the run.
  if (state_.ButtonCode != 0) return state_.MouseFound;
  if (port_.GetIntVec33().IsNull()) {
    // Calling through a null vector would crash a real machine: no driver call at all.
    state_.MouseFound = false;
  } else {
    MouseRegs regs;
    regs.AX = kMouseFnGetState;
    regs.BX = kProbeMarker;
    port_.Int33(regs);
    state_.MouseFound = regs.BX != kProbeMarker;
  }
  return state_.MouseFound;
}

void MouseDriver::MouseReset() {
  MouseRegs regs;
  regs.AX = kMouseFnReset;
  port_.Int33(regs);
  state_.MouseFound = regs.AX == kMouseInstalled;
  state_.ButtonCode = static_cast<std::uint8_t>(regs.BX & 0xFF);
  MouseSetPage(0);
  MouseSetWindowForMode();
}

void MouseDriver::MouseSetPage(std::uint8_t page) {
  MouseRegs regs;
  regs.AX = kMouseFnSetPage;
  regs.BX = page;  // BH = 0
  port_.Int33(regs);
}

void MouseDriver::MouseGetState(std::uint16_t& buttons, std::int16_t& x, std::int16_t& y) {
  if (!MousePresent()) {
    buttons = 0;
    x = 0;
    y = 0;
    return;
  }
  MouseRegs regs;
  regs.AX = kMouseFnGetState;
  port_.Int33(regs);
  buttons = regs.BX;
  x = static_cast<std::int16_t>(regs.CX);
  y = static_cast<std::int16_t>(regs.DX);
}

void MouseDriver::MouseSetWindow(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                                 std::int16_t y2) {
  if (!MousePresent()) return;
  MouseRegs regs;
  regs.AX = kMouseFnHorizontalRange;
  regs.CX = static_cast<std::uint16_t>(x1);
  regs.DX = static_cast<std::uint16_t>(x2);
  port_.Int33(regs);
  regs = MouseRegs{};
  regs.AX = kMouseFnVerticalRange;
  regs.CX = static_cast<std::uint16_t>(y1);
  regs.DX = static_cast<std::uint16_t>(y2);
  port_.Int33(regs);
}

void MouseDriver::MouseSetWindowForMode() {
  if (!MousePresent()) return;
  const ScreenCorner corner = CornerForMode(port_.GetVideoMode());
  MouseSetWindow(0, 0, corner.X2, corner.Y2);
}

}  // namespace figedit
