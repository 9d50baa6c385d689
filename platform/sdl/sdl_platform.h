// The window program's platform over SDL2: the display (a resizable window showing the
// framebuffer with whole-number scaling), the BIOS-style keyboard and the virtual INT 33h
// mouse driver, all fed by one event pump per pass of the editor's loop.
//
// Implements: Display (Open, Close, Show, WaitForInput), Keyboard (KeyPressed, ReadKey),
// MouseDriverPort (GetIntVec33, Int33, GetVideoMode). Window close, SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and the loss of the X display type Esc; Ctrl+Break calls the break handler at the next
// keyboard poll. The window keeps three keys the editor has no use for: F12 saves a screenshot, F11
// and Alt+Enter switch full screen (the desktop's size, whole-number scaling, centred, black
// around) on and off.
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

#include "platform/key_queue.h"
#include "platform/ports.h"
#include "platform/virtual_mouse.h"

namespace figedit {

class SdlPlatform final : public Display, public Keyboard, public MouseDriverPort {
 public:
  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // What Ctrl+Break does at the next keyboard poll. Without a handler it is ignored.
  void SetBreakHandler(std::function<void()> handler) { keys_.SetBreakHandler(std::move(handler)); }
  // Whether the display went away while the window was open. The loss types Esc, so the
  // editor shuts down as usual; nothing is shown after it.
  bool DisplayLost() const { return display_lost_; }

  // What the title says, after "figedit - ", whenever no passing note is shown: a state that
  // lasts (the replay has ended, the recording failed). Empty gives back the plain title.
  void SetStatus(const std::string& text);

  // Why the last Open failed, in English, with SDL's own message where it gave one.
  const std::string& OpenError() const { return open_error_; }

  // The window opens this many times 640 x 480 (from 1).
  void SetScale(int scale) { scale_ = scale < 1 ? 1 : scale; }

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
  int scale_ = 1;
  bool display_lost_ = false;  // set from inside the Xlib call that found the connection dead
  bool loss_typed_ = false;

  KeyQueue keys_;

  VirtualMouse mouse_;
  std::optional<bool> pointing_device_;
  std::uint8_t video_mode_ = kVideoModeText;  // until graphics start

  Clock::duration refresh_period_ = std::chrono::microseconds(16667);
  Clock::time_point next_present_{};
  int copied_width_ = 0;  // the renderer's output size at the last whole copy
  int copied_height_ = 0;
  bool partial_copy_ = false;  // the renderer keeps the last frame: copy changed parts only
  bool repaint_ = false;       // the window needs the last frame shown again

  const Graph* shown_ = nullptr;   // the surface the editor draws on, once it has been shown
  std::string screenshot_folder_;  // where F12 saves, from the start-up's configuration
  bool full_screen_ = false;
  std::optional<Clock::time_point> note_until_;  // when the title goes back to Title()
  std::string status_;
};

}  // namespace figedit
