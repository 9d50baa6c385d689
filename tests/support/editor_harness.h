// Runs a whole editor on the headless adapters, pass by pass: keys and mouse states in; the
// figures, the list's position, the status line and the framebuffer out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"

namespace figedit::test {

// The scripted driver, except that the video mode follows the display as the BIOS would:
// 3 in text mode, 12h once graphics are on. A mouse reset before graphics start would then
// fit the pointer range to the wrong mode.
class VideoModeFollowsDisplay final : public MouseDriverPort {
 public:
  VideoModeFollowsDisplay(FakeMouseDriver& driver, const HeadlessDisplay& display)
      : driver_(driver), display_(display) {}
  FarPointer GetIntVec33() override { return driver_.GetIntVec33(); }
  void Int33(MouseRegs& regs) override { driver_.Int33(regs); }
  std::uint8_t GetVideoMode() override;

 private:
  FakeMouseDriver& driver_;
  const HeadlessDisplay& display_;
};

// One mouse state, as function 3 reports it.
struct MouseState {
  std::uint16_t buttons = 0;
  int x = 0;
  int y = 0;
};

class EditorHarness {
 public:
  // The adapters are ready to script; the editor is made but not started.
  EditorHarness();
  ~EditorHarness();
  EditorHarness(const EditorHarness&) = delete;
  EditorHarness& operator=(const EditorHarness&) = delete;

  // Init; the exit code it reports (kExitOk when running).
  int Start();
  // Done, when started and not yet done.
  void Stop();

  // One pass of the event loop, after applying the next queued mouse state if there is
  // one. False once the editor has been asked to quit.
  bool Pass();
  // n passes, stopping early at quit; false when the editor quit.
  bool Passes(int n);

  // Mouse states handed to the driver one per pass, before that pass's poll.
  void QueueMouse(std::uint16_t buttons, int x, int y);
  // The state the driver reports from now on.
  void SetMouse(std::uint16_t buttons, int x, int y);

  // Gestures, one pass each: a key (or an extended key) typed; the pointer moved with the
  // buttons as they are; buttons pressed or released at a position.
  bool Key(std::uint8_t code);
  bool Extended(std::uint8_t scan_code);
  void MoveTo(int x, int y);
  void Press(int x, int y, std::uint16_t buttons = kLeftButton);
  void Release(int x, int y, std::uint16_t buttons = kLeftButton);
  // Moves there if the pointer is elsewhere, then presses and releases without moving:
  // up to three passes.
  void Click(int x, int y, std::uint16_t buttons = kLeftButton);

  // Adds a figure with its key ('l', 'r', 'c' or 'e'), placed by the random draws at
  // (x, y) with the size: x in 269 to 368, y in 189 to 288, size in 10 to 19.
  Figure& AddFigure(char key, int x, int y, int size);

  // The list's figures, newest first.
  std::vector<Figure*> Figures() const;
  // The figure at that place from the newest (0).
  Figure& Fig(std::size_t index_from_newest) const;
  // The current entry's place from the newest, or -1 for none.
  int CurrentIndex() const;
  Figure* Current() const;

  // Whether the status line shows exactly what writing the text there draws.
  ::testing::AssertionResult StatusLineShows(std::string_view text) const;
  // The colour numbers of the colour square's 21 x 21 pixels when all are one colour.
  ::testing::AssertionResult ColourSquareIs(std::uint8_t colour) const;

  Graph::Framebuffer Frame() const { return graph.Pixels(); }
  // Frames the display was shown that had changed.
  int Presented() const { return display.presented; }

  HeadlessDisplay display;
  Graph graph{display};
  ScriptedKeyboard keyboard;
  FakeMouseDriver mouse;
  RecordingConsole console;
  ScriptedRandom random;
  VideoModeFollowsDisplay mouse_port{mouse, display};
  PassClock clock;
  Editor editor{EditorPlatform{graph, keyboard, mouse_port, console, random, &clock}};

 private:
  std::deque<MouseState> queued_;
  bool started_ = false;
};

}  // namespace figedit::test
