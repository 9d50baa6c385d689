// The INT 33h mouse driver every host provides: the host's pointer events go in, the DOS
// calls come out. It knows no host, so the window, the browser and the tests share it.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/int33.h"

namespace figedit {

class VirtualMouse {
 public:
  // The number of buttons function 0 reports.
  static constexpr std::uint16_t kButtonCount = 3;

  // The pointer moved to (x, y) in screen pixels; may lie outside the screen.
  void Moved(int x, int y);
  // A button (an INT 33h bit) went down or up at (x, y).
  void ButtonChanged(std::uint16_t bit, bool down, int x, int y);
  // The host's whole state at once, replacing anything queued: for a host that is asked
  // rather than told, such as a scripted test pointer.
  void SetState(std::uint16_t buttons, int x, int y);

  // The video mode, which decides the range and centre a reset gives.
  void SetVideoMode(std::uint8_t mode) { video_mode_ = mode; }

  // Handles one call: 0 reset, 3 buttons and position, 7 and 8 the ranges, 1Dh the page.
  // Other functions leave the registers alone.
  void Int33(MouseRegs& regs);

  // Something happened that the next call of function 3 would report.
  bool HasUnreadInput() const;

  std::uint8_t Page() const { return page_; }
  // The range functions 7 and 8 (or a reset) set.
  int MinX() const { return min_x_; }
  int MaxX() const { return max_x_; }
  int MinY() const { return min_y_; }
  int MaxY() const { return max_y_; }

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
  std::uint8_t video_mode_ = kVideoModeText;
  std::uint8_t page_ = 0;
};

}  // namespace figedit
