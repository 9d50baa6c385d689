// The small interfaces through which the editor reaches its platform: the keyboard, the
// INT 33h mouse driver, the display, the text console and the random source. The window
// program and the tests each provide their own adapters behind them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/int33.h"

namespace figedit {

class Graph;

// BIOS-style keyboard: a non-blocking test and a blocking read. An extended key reads as 0
// and then, on the next read, its PC scan code.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool KeyPressed() = 0;
  virtual std::uint8_t ReadKey() = 0;
};

// A real-mode far pointer, as the interrupt-vector query returns it.
struct FarPointer {
  std::uint16_t Segment = 0;
  std::uint16_t Offset = 0;
  bool IsNull() const { return Segment == 0 && Offset == 0; }
};

// The vector the hosts report for their driver: only null or not matters to the program.
inline constexpr FarPointer kMouseDriverVector{0xC800, 0x0010};

// What the mouse module needs of DOS and the BIOS: the vector of interrupt 33h (null when no
// driver is installed), a call of interrupt 33h and the current video mode.
class MouseDriverPort {
 public:
  virtual ~MouseDriverPort() = default;
  virtual FarPointer GetIntVec33() = 0;
  virtual void Int33(MouseRegs& regs) = 0;
  virtual std::uint8_t GetVideoMode() = 0;
};

// The screen the surface is shown on.
class Display {
 public:
  virtual ~Display() = default;
  // Starts graphics; false when no usable display could be had.
  virtual bool Open() = 0;
  // Back to text mode.
  virtual void Close() = 0;
  // Called once per pass of the event loop: shows the surface if it changed since it was
  // last shown. Never waits.
  virtual void Show(Graph& surface) = 0;
  // Called between passes by a loop that may sleep: returns once there is input for the
  // next pass, or a frame held back (the surface still changed) is due. Returns at once
  // when input is already waiting. A host that owns the loop itself never calls it.
  virtual void WaitForInput(const Graph& surface) = 0;
};

// The text console the start-up failures are reported on.
class Console {
 public:
  virtual ~Console() = default;
  // Writes one line of UTF-8 text and a line break.
  virtual void WriteLine(std::string_view text) = 0;
  // Waits for one key, or returns at once where no key can come.
  virtual void WaitKey() = 0;
};

// Undo and redo, asked at the keyboard (Ctrl+Z; Ctrl+Y or Ctrl+Shift+Z) of a host that keeps
// a drawing. They belong to the drawing, not to the editor, which never reads them.
enum class HistoryKey : std::uint8_t { None, Undo, Redo };

// Where the drawing takes them from, in their turn among the keys and mouse events around
// them: an ask is handed out only once the editor has read everything that came before it.
class HistoryKeys {
 public:
  virtual ~HistoryKeys() = default;
  // The next ask whose turn it is, or None.
  virtual HistoryKey TakeHistoryKey() = 0;
};

// The program's pseudo-random generator.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Seeds the generator (from the time of day in the program).
  virtual void Randomize() = 0;
  // A number uniform over 0 to n - 1; 0 when n is 0.
  virtual std::uint16_t Random(std::uint16_t n) = 0;
};

}  // namespace figedit
