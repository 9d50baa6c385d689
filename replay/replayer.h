// Replaying a recording: a keyboard and a mouse-driver port that hand the editor exactly the
// recorded inputs, pass by pass, and a run of the whole editor on them without any display.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graph.h"
#include "platform/ports.h"
#include "replay/recorder.h"
#include "replay/recording.h"

namespace figedit {

// The recording's inputs by kind. A line becomes available in its pass. Keys are read in
// order, and a key waits while a pass reads none. An answer call takes the next available
// line of its kind, or, when there is none, repeats the last answer of that kind.
class ReplayInput {
 public:
  ReplayInput(const Recording& recording, const PassClock& clock);

  bool KeyWaiting() const;
  // The next key code; 0 when none is waiting (a real read would block).
  std::uint8_t ReadKey();
  std::array<std::uint16_t, 3> Answer(InputKind kind);

  // True once every line of the recording has been handed out.
  bool AllRead() const;

 private:
  struct Queue {
    std::vector<RecordedInput> Lines;
    std::size_t Next = 0;
    std::array<std::uint16_t, 3> Last{};
  };

  const PassClock& clock_;
  std::array<Queue, kInputKinds> queues_;
  std::uint8_t key_part_ = 0;  // codes of the next key line already read
};

class ReplayKeyboard final : public Keyboard {
 public:
  explicit ReplayKeyboard(ReplayInput& input) : input_(input) {}
  bool KeyPressed() override { return input_.KeyWaiting(); }
  std::uint8_t ReadKey() override { return input_.ReadKey(); }

 private:
  ReplayInput& input_;
};

class ReplayMouse final : public MouseDriverPort {
 public:
  explicit ReplayMouse(ReplayInput& input) : input_(input) {}
  FarPointer GetIntVec33() override;
  // Functions 0 and 3 answer from the recording; the others answer nothing the editor reads.
  void Int33(MouseRegs& regs) override;
  std::uint8_t GetVideoMode() override;

 private:
  ReplayInput& input_;
};

struct ReplayResult {
  int ExitCode = 0;          // the editor's start-up result; 0 when it ran
  bool Quit = false;         // the user quit before the recording's end
  std::uint32_t Passes = 0;  // passes run; the idle ones after the last input are not
};

// Runs the editor on the recording with no display: start-up, then passes until the user
// quits or the recording ends (passes after the last input, which change nothing, are not
// run). When it ran, `last_frame` sees the surface as the last pass showed it, before the
// shutdown.
ReplayResult ReplayHeadless(const Recording& recording,
                            const std::function<void(const Graph&)>& last_frame);

}  // namespace figedit
