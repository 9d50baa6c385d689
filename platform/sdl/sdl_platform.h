// The window program's platform over SDL2: the display (a resizable window showing the
// framebuffer with whole-number scaling), the BIOS-style keyboard and the virtual INT 33h
// mouse driver, all fed by one event pump per pass of the editor's loop.
//
// Implements: Display (Open, Close, Show, WaitForInput), Keyboard (KeyPressed, ReadKey),
// MouseDriverPort (GetIntVec33, Int33, GetVideoMode). Window close, SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and the loss of the X display type Esc; Ctrl+Break calls the break handler at the next
// keyboard poll. The window keeps three keys the editor has no use for: F12 saves a screenshot, F11
// and Alt+Enter switch full screen (the desktop's size, whole-number scaling, centred, black
// around) on and off, with the pointer kept over the same pixel of the picture. Without a
// window manager that does full screen, the window is made the desktop's size itself.
//
// Show presents a changed frame, at most once per refresh, and never waits. WaitForInput,
// between passes, gathers the window's events and sleeps while none brings input, so an
// idle editor uses no CPU; a frame held back by the refresh limit bounds the sleep. The
// polls only read what it gathered.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ordered_input.h"
#include "platform/ports.h"
#include "platform/sdl/pointer_outline.h"

namespace figedit {

class SdlPlatform final : public Display,
                          public Keyboard,
                          public MouseDriverPort,
                          public HistoryKeys {
 public:
  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // What Ctrl+Break does at the next keyboard poll. Without a handler it is ignored.
  void SetBreakHandler(std::function<void()> handler) {
    input_.Keys().SetBreakHandler(std::move(handler));
  }
  // Whether the window takes Ctrl+Z (undo) and Ctrl+Y or Ctrl+Shift+Z (redo) for a drawing,
  // as it takes F12: the editor never reads them, TakeHistoryKey hands them out in their
  // turn among the other input.
  void TakeHistoryKeys(bool take) { history_keys_ = take; }
  // Whether the display went away while the window was open. The loss types Esc, so the
  // editor shuts down as usual; nothing is shown after it.
  bool DisplayLost() const { return display_lost_; }

  // What the title says, after "figedit - ", whenever no passing note is shown: a state that
  // lasts (the replay has ended, the recording failed). Empty gives back the plain title.
  void SetStatus(const std::string& text);
  // Says something in the title for a few seconds (as F12 says where it saved).
  void Say(const std::string& text) { Note(text); }

  // Why the last Open failed, in English, with SDL's own message where it gave one.
  const std::string& OpenError() const { return open_error_; }

  // The window opens this many times 640 x 480, or smaller where that does not fit the
  // screen (said on standard error and in the title); 0 or less: as large as fits two thirds
  // of the screen.
  void SetScale(int scale) { scale_ = scale < 0 ? 0 : scale; }

  // Where the editor's pointer square is, asked at each frame, so the window can draw a rim
  // around it where the picture there is as light as the square (see pointer_outline.h).
  // None, or a function that gives none, draws no rim.
  void SetPointerSquare(std::function<std::optional<PointerSquare>()> where) {
    pointer_square_ = std::move(where);
  }

  // Display
  bool Open() override;
  void Close() override;
  void Show(Graph& surface) override;
  void WaitForInput(const Graph& surface) override;
  // Gathers the window's events without waiting, for a loop that paces itself.
  void PollEvents() { Drain(); }

  // Keyboard
  bool KeyPressed() override;
  std::uint8_t ReadKey() override;

  // MouseDriverPort
  FarPointer GetIntVec33() override;
  void Int33(MouseRegs& regs) override;
  std::uint8_t GetVideoMode() override;

  // HistoryKeys
  HistoryKey TakeHistoryKey() override;

 private:
  using Clock = std::chrono::steady_clock;

  struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  };
  struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  };
  struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  };

  bool OpenWindow();
  // Keeps what failed, with SDL's message, as the reason Open gives; returns false.
  bool Failed(const char* what);
  void Present(Graph& surface);
  // Handles every event SDL has queued, without waiting.
  void Drain();
  void Handle(const SDL_Event& event);
  // Input the editor has not read yet: keys, a break, or a mouse change.
  bool InputWaiting() const;
  // The window's own keys; true when the key was one of them.
  bool WindowKey(const SDL_Keysym& key, bool repeat);
  void ToggleFullScreen();
  // Full screen on or off, the window manager's way or, without one that does it, by sizing
  // the window to the desktop itself. False, with SDL's error, when it could not be asked.
  bool SwitchFullScreen(bool on);
  // Called while a switch is under way: warps the pointer back over its picture pixel once
  // the window has the size the switch asked for.
  void WarpOnceResized();
  // A motion event during a switch: true when it is to be dropped.
  bool HoldMotion(int x, int y);
  void EndSwitch();
  void SaveScreenshot();
  // Says something in the title for a few seconds; RestoreTitle puts it back when due.
  void Note(const std::string& text);
  void RestoreTitle();
  std::string Title() const;

  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
  std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
  bool video_started_ = false;
  std::string open_error_;
  int scale_ = 0;              // as asked; 0: chosen to fit the screen
  bool display_lost_ = false;  // set from inside the Xlib call that found the connection dead
  bool loss_typed_ = false;

  // Keys, mouse events, undo and redo, read in the order they came.
  OrderedInput input_;
  std::optional<bool> pointing_device_;
  std::uint8_t video_mode_ = kVideoModeText;  // until graphics start

  Clock::duration refresh_period_ = std::chrono::microseconds(16667);
  Clock::time_point next_present_{};
  int copied_width_ = 0;  // the renderer's output size at the last whole copy
  int copied_height_ = 0;
  bool partial_copy_ = false;  // the renderer keeps the last frame: copy changed parts only
  bool repaint_ = false;       // the window needs the last frame shown again
  std::function<std::optional<PointerSquare>()> pointer_square_;
  std::optional<PointerSquare> last_square_;  // the square the last frame's rim went around

  const Graph* shown_ = nullptr;   // the surface the editor draws on, once it has been shown
  std::string screenshot_folder_;  // where F12 saves, from the start-up's configuration
  bool full_screen_ = false;
  bool own_full_screen_ = false;  // full screen by sizing the window to the desktop itself
  SDL_Rect windowed_{};           // the window's place and size before full screen
  // A switch of full screen under way. SDL moves the pointer to the same window position,
  // which is another pixel of the picture once the scale changes, and the window's moves
  // report further positions: until the pointer is back over the picture pixel it was on,
  // motion is dropped and the editor's pointer stays where it was.
  struct FullScreenSwitch {
    std::optional<SDL_Point> Keep;  // the pointer's picture pixel, when it was over the window
    int Width = 0;                  // the size the window has once the switch is done
    int Height = 0;
    bool Warped = false;      // the pointer was sent back at that size
    bool SdlWay = false;      // SDL's full screen (the window manager's), not the window's own
    Clock::time_point Until;  // the switch gives up waiting then
  };
  std::optional<FullScreenSwitch> switch_;
  std::optional<Clock::time_point> note_until_;  // when the title goes back to Title()
  std::string status_;
  bool history_keys_ = false;
};

}  // namespace figedit
