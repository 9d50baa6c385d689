// Recording a run: decorators over the keyboard and the mouse-driver port that pass every
// call through and write what the editor read, with the pass that read it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "editor/pass_clock.h"
#include "platform/ports.h"
#include "replay/recording.h"

namespace figedit {

// Writes a recording as the run goes. Each line is written and flushed before the call that
// read it returns, so a run that crashes on an input still leaves that input in the file.
// Keys are written as read (an extended key once its scan code is read too). An answer
// (mouse state, reset, vector, video mode) is written only in passes where some answer of
// its kind differs from the one before, and then every answer of that kind in the pass, so
// that a replay that repeats the last answer gives each call exactly what it got here: the
// answers of a pass that repeat the last one are held back (they change nothing yet) and
// written just before the first one that differs.
//
// When the stream fails, the recorder writes nothing more (a later line would hide the gap)
// and calls the failure handler once; the calls it decorates go on as before.
class Recorder {
 public:
  // Writes the header at once.
  Recorder(std::ostream& out, const PassClock& clock, std::uint32_t seed);
  // Goes on with a recording whose lines so far gave these last answers (by kind): no header,
  // and an answer is written where it differs from what a replay of those lines repeats.
  using LastAnswers = std::array<std::array<std::uint16_t, 3>, kInputKinds>;
  Recorder(std::ostream& out, const PassClock& clock, const LastAnswers& last);
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Called once, at the first write that fails; at once when that was the header's.
  void SetFailureHandler(std::function<void()> handler);

  // Sees each input as its line is written, in the order of the file.
  void SetInputObserver(std::function<void(const RecordedInput&)> observer) {
    on_input_ = std::move(observer);
  }

  void Key(std::uint8_t code);
  void Answer(InputKind kind, std::array<std::uint16_t, 3> values, std::uint8_t count);
  // Writes the end line with the number of passes the run made; nothing is written after
  // it. Safe to call again.
  void Finish(std::uint32_t passes);
  // Whether a write failed: the stream holds the lines before the failing one.
  bool Failed() const { return failed_; }

 private:
  // What an answer kind has had in the pass under way.
  struct PassAnswers {
    std::uint32_t Pass = 0;
    bool Written = false;    // an answer of this pass has been written
    std::uint32_t Held = 0;  // answers equal to Last, not written yet
    std::uint8_t Count = 0;
  };

  void Write(const std::string& text);
  // The line of one input, shown to the observer.
  std::string Line(const RecordedInput& input);

  std::ostream& out_;
  const PassClock& clock_;
  std::array<std::array<std::uint16_t, 3>, kInputKinds> last_{};
  std::array<PassAnswers, kInputKinds> answers_{};
  bool extended_pending_ = false;  // a 0 was read; its scan code comes next
  std::uint32_t extended_pass_ = 0;
  bool finished_ = false;
  bool failed_ = false;
  std::function<void()> on_failure_;
  std::function<void(const RecordedInput&)> on_input_;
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
