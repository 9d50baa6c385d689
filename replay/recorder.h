// Recording a run: decorators over the keyboard and the mouse-driver port that pass every
// call through and write what the editor read, with the pass that read it.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/ports.h"
#include "replay/recording.h"

namespace figedit {

// The number of the pass under way: 0 during start-up, n during the n-th pass of the loop.
// The loop that runs the passes advances it; the recorder and the replay adapters read it.
struct PassClock {
  std::uint32_t Pass = 0;
  void BeginPass() { ++Pass; }
};

// Writes a recording as the run goes. Keys are written as read. An answer (mouse state,
// reset, vector, video mode) is written only in passes where some answer of its kind
// differs from the one before, and then every answer of that kind in the pass, so that a
// replay that repeats the last answer gives each call exactly what it got here.
class Recorder {
 public:
  // Writes the header at once.
  Recorder(std::ostream& out, const PassClock& clock, std::uint32_t seed);
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void Key(std::uint8_t code);
  void Answer(InputKind kind, std::array<std::uint16_t, 3> values, std::uint8_t count);
  // Writes what is pending and the end line with the number of passes the run made; nothing
  // is written after it. Safe to call again.
  void Finish(std::uint32_t passes);
  bool Finished() const { return finished_; }

 private:
  // Writes the pending pass once the clock has moved on.
  void Catch();
  void Flush();

  std::ostream& out_;
  const PassClock& clock_;
  std::uint32_t pending_pass_ = 0;
  std::vector<RecordedInput> pending_;
  std::array<std::array<std::uint16_t, 3>, kInputKinds> last_{};
  bool extended_pending_ = false;  // a 0 was read; its scan code comes next
  bool finished_ = false;
};

class RecordingKeyboard final : public Keyboard {
 public:
  RecordingKeyboard(Keyboard& keyboard, Recorder& recorder)
      : keyboard_(keyboard), recorder_(recorder) {}
  bool KeyPressed() override { return keyboard_.KeyPressed(); }
  std::uint8_t ReadKey() override;

 private:
  Keyboard& keyboard_;
  Recorder& recorder_;
};

class RecordingMouse final : public MouseDriverPort {
 public:
  RecordingMouse(MouseDriverPort& port, Recorder& recorder) : port_(port), recorder_(recorder) {}
  FarPointer GetIntVec33() override;
  void Int33(MouseRegs& regs) override;
  std::uint8_t GetVideoMode() override;

 private:
  MouseDriverPort& port_;
  Recorder& recorder_;
};

}  // namespace figedit
