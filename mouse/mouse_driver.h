// A thin module over the INT 33h mouse driver: whether one is installed, reset, and the
// buttons and position. Its state is held once, in this object.
#pragma once

#include <cstdint>

#include "platform/ports.h"

namespace figedit {

class MouseDriver {
 public:
  explicit MouseDriver(MouseDriverPort& port) : port_(port) {}

  // Probes the driver while no reset has reported buttons; answers from the last result
  // afterwards.
  bool MousePresent();
  void MouseReset();
  void MouseSetPage(std::uint8_t page);
  // Buttons 0 at (0, 0) without a mouse.
  void MouseGetState(std::uint16_t& buttons, std::int16_t& x, std::int16_t& y);
  void MouseSetWindow(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
  void MouseSetWindowForMode();

  // Takes other's module state (not its port).
  void CopyStateFrom(const MouseDriver& other) { state_ = other.state_; }

  bool MouseFound() const { return state_.MouseFound; }
  std::uint8_t ButtonCode() const { return state_.ButtonCode; }

 private:
  // What a kept state copies: everything but the port.
  struct State {
    bool MouseFound = false;
    std::uint8_t ButtonCode = 0;
  };
  MouseDriverPort& port_;
  State state_;
};

}  // namespace figedit
