// Headless adapters: the platform the tests run the whole editor on. Each is scripted from
// the test and records what the editor did with it.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/ports.h"
#include "platform/virtual_mouse.h"

namespace figedit {

// A display that can refuse to start and counts the frames it was shown.
class HeadlessDisplay final : public Display {
 public:
  bool refuse_open = false;  // Open fails, as with no usable screen
  bool open = false;
  int opens = 0;
  int closes = 0;
  int shows = 0;      // calls of Show
  int presented = 0;  // calls that found a changed surface
  int waits = 0;      // calls of WaitForInput; a test's input is always there
  Graph::Framebuffer last_frame{};

  bool Open() override;
  void Close() override;
  void Show(Graph& surface) override;
  void WaitForInput(const Graph&) override { ++waits; }
};

// Key codes typed in advance, read in order. Extended keys are queued as 0 and the scan code.
class ScriptedKeyboard final : public Keyboard {
 public:
  void Type(std::initializer_list<std::uint8_t> codes);
  void TypeText(const std::string& text);
  void TypeExtended(std::uint8_t scan_code);
  std::size_t Pending() const { return queue_.size(); }

  bool KeyPressed() override { return !queue_.empty(); }
  // Reading with nothing queued gives 0; a real read would block.
  std::uint8_t ReadKey() override;

 private:
  std::deque<std::uint8_t> queue_;
};

// The virtual INT 33h driver with a pointer under the test's control: function 3 reports the
// buttons and position the test set, clamped to the range. It can also be absent (null
// vector), answer the probe without touching BX, or fail its reset; it records every call.
class FakeMouseDriver final : public MouseDriverPort {
 public:
  enum class Kind {
    Installed,       // a working driver
    Absent,          // the vector of interrupt 33h is null
    ProbeUntouched,  // the vector is set but function 3 leaves BX at FFFFh
    ResetFails,      // function 0 answers AX = 0
  };

  Kind kind = Kind::Installed;
  std::uint16_t buttons_reported_by_reset = 2;  // BX after function 0
  std::uint8_t video_mode = kVideoMode640x480;

  // The state function 3 reports: buttons and the position (clamped to the range).
  std::uint16_t buttons = 0;
  int x = 320;
  int y = 240;

  // Every call, in order.
  std::vector<MouseRegs> calls;
  int vector_reads = 0;
  int video_mode_reads = 0;

  // The range functions 7 and 8 set, and the page of function 1Dh.
  int MinX() const { return driver_.MinX(); }
  int MaxX() const { return driver_.MaxX(); }
  int MinY() const { return driver_.MinY(); }
  int MaxY() const { return driver_.MaxY(); }
  std::uint8_t Page() const { return driver_.Page(); }

  FarPointer GetIntVec33() override;
  void Int33(MouseRegs& regs) override;
  std::uint8_t GetVideoMode() override;

  // Function numbers of the recorded calls, for tests that check the sequence.
  std::vector<std::uint16_t> Functions() const;

 private:
  VirtualMouse driver_;
};

// A console that keeps what was written and counts the waits for a key.
class RecordingConsole final : public Console {
 public:
  std::vector<std::string> lines;
  int waits = 0;

  void WriteLine(std::string_view text) override { lines.emplace_back(text); }
  void WaitKey() override { ++waits; }
};

// A random source that hands out given numbers in order (each reduced below n), then 0.
class ScriptedRandom final : public RandomSource {
 public:
  ScriptedRandom() = default;
  ScriptedRandom(std::initializer_list<std::uint16_t> values) : values_(values) {}
  void Push(std::initializer_list<std::uint16_t> values);

  int randomizes = 0;
  std::vector<std::uint16_t> requested;  // the n of every call, in order

  void Randomize() override { ++randomizes; }
  std::uint16_t Random(std::uint16_t n) override;

 private:
  std::deque<std::uint16_t> values_;
};

}  // namespace figedit
