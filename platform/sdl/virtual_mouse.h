// The INT 33h mouse driver the window program provides: the host's pointer events go in,
// the DOS calls come out. It knows nothing of SDL, so it is tested on its own.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/ports.h"

namespace figedit {

// Button bits as INT 33h reports them.
inline constexpr std::uint16_t kInt33Left = 1u << 0;
inline constexpr std::uint16_t kInt33Right = 1u << 1;
inline constexpr std::uint16_t kInt33Middle = 1u << 2;

// The INT 33h bit of a host button numbered as SDL numbers them (1 left, 2 middle,
// 3 right); 0 for any other button.
std::uint16_t Int33ButtonBit(int host_button);

class VirtualMouse {
 public:
  // The number of buttons function 0 reports.
  static constexpr std::uint16_t kButtonCount = 3;

  // The pointer moved to (x, y) in screen pixels; may lie outside the screen.
  void Moved(int x, int y);
  // A button (an INT 33h bit) went down or up at (x, y).
  void ButtonChanged(std::uint16_t bit, bool down, int x, int y);

  // The video mode, which decides the range and centre a reset gives.
  void SetVideoMode(std::uint8_t mode) { video_mode_ = mode; }

  // Handles one call: 0 reset, 3 buttons and position, 7 and 8 the ranges, 1Dh the page.
  // Other functions leave the registers alone.
  void Int33(MouseRegs& regs);

  // Something happened that the next call of function 3 would report.
  bool HasUnreadInput() const;

  std::uint8_t Page() const { return page_; }

 private:
  struct State {
    std::uint16_t Buttons = 0;
    int X = 0;
    int Y = 0;
    friend bool operator==(const State&, const State&) = default;
  };

  State Clamped(State s) const;
  // What the next poll would report if nothing more were queued.
  State Pending() const;
  void Reset();

  // Button changes wait here, one per poll, so a click between two polls is never lost.
  std::deque<State> queued_;
  State live_{0, 320, 100};  // the host's pointer as of the last event
  State reported_{0, 320, 100};
  int min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
  std::uint8_t video_mode_ = 3;
  std::uint8_t page_ = 0;
};

}  // namespace figedit
