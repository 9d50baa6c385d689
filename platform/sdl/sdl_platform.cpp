#include "platform/sdl/sdl_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/cp866.h"
#include "platform/frame.h"
#include "platform/graph.h"
#include "platform/key_codes.h"
#include "platform/quoted.h"
#include "platform/screenshot.h"
#include "platform/sdl/display_loss.h"
#include "platform/sdl/host.h"
#include "platform/sdl/pointing_device.h"
#include "platform/sdl/quit_signals.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/window_manager.h"
#include "platform/sdl/window_scale.h"

namespace figedit {

namespace {

// True when SDL_VIDEODRIVER (a comma-separated list) names the driver.
bool UserAskedForDriver(std::string_view driver) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked == nullptr) return false;
  std::string_view list = asked;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (list.substr(0, comma) == driver) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

bool Nonempty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// A value from the environment as a message shows it: in single quotes, with anything but
// printable ASCII as '?', so it cannot steer the terminal.
std::string Printable(std::string_view text) {
  std::string shown = "'";
  for (const char c : text) shown += c >= ' ' && c <= '~' ? c : '?';
  return shown + "'";
}

// How long a switch of full screen waits for the window to take its new size before the
// pointer is let go wherever it is.
constexpr auto kSwitchTimeout = std::chrono::seconds(1);

}  // namespace

// The screenshot folder is looked up once, here, never while the window waits on it.
SdlPlatform::SdlPlatform() : screenshot_folder_(ScreenshotFolder()) {}

SdlPlatform::~SdlPlatform() {
  Close();
  // SDL_Quit would destroy the windows left after the display was lost.
  if (!display_lost_) SDL_Quit();
}

bool SdlPlatform::Open() {
  if (window_) return true;
  // SDL_VIDEODRIVER in the environment still decides.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, VideoDriversToTry().c_str());
  SetSystemHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Failed("SDL could not start a video driver");
    // The usual cause: a display that is not there, or does not let the program in.
    if (Nonempty("DISPLAY"))
      open_error_ += " (DISPLAY is " + Printable(std::getenv("DISPLAY")) + ")";
    return false;
  }
  video_started_ = true;
  // SDL has made SIGINT and SIGTERM close the window; SIGHUP and SIGQUIT follow them.
  ForwardQuitSignals();
  if (!OpenWindow()) {
    Close();
    return false;
  }
  video_mode_ = kVideoMode640x480;
  input_.Mouse().SetVideoMode(video_mode_);
  return true;
}

bool SdlPlatform::Failed(const char* what) {
  const char* detail = SDL_GetError();
  open_error_ = what;
  if (detail != nullptr && *detail != '\0') open_error_ += std::string(": ") + detail;
  return false;
}

bool SdlPlatform::OpenWindow() {
  // With no display SDL falls back to a window nobody can see; that is no start unless the
  // user asked for such a driver.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return Failed("SDL started no video driver");
  const std::string_view name = driver;
  if ((name == "offscreen" || name == "dummy") && !UserAskedForDriver(name)) {
    open_error_ = "only SDL's invisible video driver '" + std::string(name) +
                  "' is here, and SDL_VIDEODRIVER does not ask for it";
    return false;
  }

  // The plain software path: SDL's renderer draws into the window's own framebuffer (MIT-SHM
  // on X11). Without a GPU the OpenGL renderer, or a software framebuffer uploaded through
  // OpenGL as SDL does by default, runs on a software GL that costs several times as much per
  // frame and adds over 100 ms to start-up. SDL_RENDER_DRIVER and
  // SDL_FRAMEBUFFER_ACCELERATION in the environment still choose otherwise.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // A click that brings the window forward also acts in it.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

  // A window larger than the screen would show only part of the picture, or none of it.
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{};
  const StartScale start = ChooseStartScale(scale_, usable.w, usable.h);
  window_.reset(SDL_CreateWindow(Title().c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 kScreenWidth * start.Scale, kScreenHeight * start.Scale,
                                 SDL_WINDOW_RESIZABLE));
  if (!window_) return Failed("SDL could not create the window");
  if (start.Clamped) {
    const std::string why = "--scale " + std::to_string(scale_) + " does not fit the screen (" +
                            std::to_string(usable.w) + " x " + std::to_string(usable.h) +
                            " usable): the window opens at scale " + std::to_string(start.Scale);
    std::cerr << "figedit: " << why << "\n";
    Note(why);
  }
  SDL_SetWindowMinimumSize(window_.get(), kScreenWidth, kScreenHeight);
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (!renderer_) return Failed("SDL could not create a renderer");
  if (SDL_RenderSetLogicalSize(renderer_.get(), kScreenWidth, kScreenHeight) != 0) {
    return Failed("SDL could not scale the picture");
  }
  SDL_RenderSetIntegerScale(renderer_.get(), SDL_TRUE);
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight));
  if (!texture_) return Failed("SDL could not create the picture's texture");
  SDL_RendererInfo info;
  partial_copy_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 && info.name != nullptr &&
                  std::string_view(info.name) == "software";

  WatchForDisplayLoss(window_.get(), display_lost_);

  // The editor draws its own pointer.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();

  // Frames are shown at most at the refresh rate of the display the window is on.
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_.get());
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    refresh_period_ = std::chrono::microseconds(1'000'000 / mode.refresh_rate);
  }
  next_present_ = Clock::now();
  repaint_ = true;
  return true;
}

void SdlPlatform::Close() {
  last_square_.reset();
  RestoreQuitSignals();
  shown_ = nullptr;
  full_screen_ = false;
  own_full_screen_ = false;
  switch_.reset();
  note_until_.reset();
  if (display_lost_) {
    // Destroying a window waits for the server's answer, which will never come now. The
    // objects stay, reachable from SDL, until the process ends.
    static_cast<void>(texture_.release());
    static_cast<void>(renderer_.release());
    static_cast<void>(window_.release());
    video_started_ = false;
  }
  texture_.reset();
  renderer_.reset();
  window_.reset();
  if (video_started_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_started_ = false;
  }
  video_mode_ = kVideoModeText;
  input_.Mouse().SetVideoMode(video_mode_);
}

void SdlPlatform::Show(Graph& surface) {
  if (!window_ || display_lost_) return;
  shown_ = &surface;
  RestoreTitle();
  if ((surface.Changed() || repaint_) && Clock::now() >= next_present_) Present(surface);
}

void SdlPlatform::Drain() {
  SDL_Event event;
  while (!display_lost_ && SDL_PollEvent(&event) != 0) Handle(event);
  // Without its display the window is gone for good: the editor ends as after Esc.
  if (display_lost_ && !loss_typed_) {
    input_.PushKey(kKeyEsc);
    loss_typed_ = true;
  }
}

void SdlPlatform::WaitForInput(const Graph& surface) {
  if (!window_) return;
  Drain();
  if (InputWaiting()) return;
  SDL_Event event;
  // A frame held back by the refresh limit bounds the wait, so it still shows within one
  // refresh, and so does a note in the title that is due to go; otherwise nothing in the
  // editor changes until the next event.
  std::optional<Clock::time_point> until = note_until_;
  if (switch_) until = until ? std::min(*until, switch_->Until) : switch_->Until;
  if (surface.Changed() || repaint_) {
    until = until ? std::min(*until, next_present_) : next_present_;
  }
  int timeout_ms = -1;
  if (until) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now());
    timeout_ms = static_cast<int>(wait.count());
  }
  // On X11 the wait is on the display connection itself, which ends at once when the
  // connection dies (SDL's own would try again for ever); the events are read after it.
  if ((!until || timeout_ms > 0) && !WaitOnDisplay(window_.get(), timeout_ms)) {
    const int got =
        timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
    if (got != 0) Handle(event);
  }
  Drain();
  if (switch_ && Clock::now() >= switch_->Until) EndSwitch();
  RestoreTitle();
}

void SdlPlatform::Present(Graph& surface) {
  // Only the rectangle that changed since the last frame is converted and uploaded; a new
  // background colour makes it the whole screen. The pointer's rim goes over the converted
  // pixels; where it was before, the picture's own come back.
  ScreenRect changed = surface.ChangedRect();
  if (!surface.TakeChanged()) changed = ScreenRect{};
  const std::optional<PointerSquare> square =
      pointer_square_ ? pointer_square_() : std::optional<PointerSquare>();
  if (square != last_square_) {
    if (square) changed = Union(changed, OutlineRect(*square));
    if (last_square_) changed = Union(changed, OutlineRect(*last_square_));
    last_square_ = square;
  }
  const bool had_changes = !changed.Empty();
  const SDL_Rect rect{changed.X1, changed.Y1, changed.X2 - changed.X1 + 1,
                      changed.Y2 - changed.Y1 + 1};
  if (had_changes) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), &rect, &pixels, &pitch) == 0) {
      const Palette palette = surface.ShownPalette();
      ConvertRectInto(surface.Pixels(), palette, PixelFormat::Argb8888, changed, pixels, pitch);
      if (square) DrawPointerRim(surface.Pixels(), palette, *square, changed, pixels, pitch);
      SDL_UnlockTexture(texture_.get());
    }
  }
  // SDL's software renderer draws straight into the window's surface, which keeps the last
  // frame, so copying the changed rectangle is enough there. Other renderers, a window
  // that was exposed or resized, and the first frame copy everything.
  // A window whose size changed since the last whole copy gets a new surface, whatever
  // events said so far.
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  if (width != copied_width_ || height != copied_height_) repaint_ = true;
  if (repaint_ || !partial_copy_) {
    copied_width_ = width;
    copied_height_ = height;
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
  } else if (had_changes) {
    SDL_RenderCopy(renderer_.get(), texture_.get(), &rect, &rect);
  }
  SDL_RenderPresent(renderer_.get());
  repaint_ = false;
  next_present_ = Clock::now() + refresh_period_;
}

void SdlPlatform::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:  // the window was closed, or SIGINT, SIGTERM, SIGHUP or SIGQUIT arrived
      input_.PushKey(kKeyEsc);
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (WindowKey(key, event.key.repeat != 0)) break;
      if (IsBreakKey(key.scancode, key.mod)) {
        input_.PushBreak();
        break;
      }
      input_.PushKeys(BiosCodesForKey(key.sym, key.scancode, key.mod));
      break;
    }
    case SDL_TEXTINPUT:
      input_.PushKeys(BiosCodesForText(event.text.text));
      break;
    case SDL_MOUSEMOTION:
      if (HoldMotion(event.motion.x, event.motion.y)) break;
      input_.Moved(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // During a switch of full screen the pointer is still where the editor last saw it.
      const bool held = switch_ && switch_->Keep;
      input_.ButtonChanged(Int33ButtonBit(event.button.button), event.type == SDL_MOUSEBUTTONDOWN,
                           held ? switch_->Keep->x : event.button.x,
                           held ? switch_->Keep->y : event.button.y);
      break;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MOVED:
          if (switch_) WarpOnceResized();
          repaint_ = repaint_ || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          repaint_ = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

bool SdlPlatform::WindowKey(const SDL_Keysym& key, bool repeat) {
  const bool alt_enter =
      (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0 && (key.mod & KMOD_ALT) == 0;
  if (history_keys_ && ctrl && (key.sym == SDLK_z || key.sym == SDLK_y)) {
    // Held down, it goes on undoing or redoing, as in other editors.
    const bool redo = key.sym == SDLK_y || (key.mod & KMOD_SHIFT) != 0;
    input_.PushHistory(redo ? HistoryKey::Redo : HistoryKey::Undo);
    return true;
  }
  if (key.sym != SDLK_F12 && key.sym != SDLK_F11 && !alt_enter) return false;
  // Holding the key does not repeat it.
  if (repeat) return true;
  if (key.sym == SDLK_F12) {
    SaveScreenshot();
  } else {
    ToggleFullScreen();
  }
  return true;
}

void SdlPlatform::ToggleFullScreen() {
  if (!window_) return;
  const bool on = !full_screen_;
  // The picture pixel under the pointer, kept from a switch still under way. Wayland lets no
  // program move the pointer: there it goes where the compositor puts it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool can_warp = driver == nullptr || std::string_view(driver) != "wayland";
  std::optional<SDL_Point> keep;
  if (switch_) {
    keep = switch_->Keep;
  } else if (can_warp && SDL_GetMouseFocus() == window_.get()) {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    float px = 0, py = 0;
    SDL_RenderWindowToLogical(renderer_.get(), x, y, &px, &py);
    keep = SDL_Point{std::clamp(static_cast<int>(px), 0, kScreenWidth - 1),
                     std::clamp(static_cast<int>(py), 0, kScreenHeight - 1)};
  }
  if (on && !switch_) {
    SDL_GetWindowPosition(window_.get(), &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_.get(), &windowed_.w, &windowed_.h);
  }
  if (!SwitchFullScreen(on)) {
    Note(std::string("full screen failed: ") + SDL_GetError());
    switch_.reset();
    return;
  }
  full_screen_ = on;
  repaint_ = true;
  if (switch_) switch_->Keep = keep;
  // SDL may have waited for the window manager already.
  WarpOnceResized();
}

bool SdlPlatform::SwitchFullScreen(bool on) {
  SDL_Window* const window = window_.get();
  FullScreenSwitch next;
  next.Until = Clock::now() + kSwitchTimeout;
  if (on) {
    SDL_Rect desktop;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayBounds(display, &desktop) != 0) return false;
    next.Width = desktop.w;
    next.Height = desktop.h;
    next.SdlWay = WindowManagerDoesFullScreen(window);
    if (next.SdlWay) {
      if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    } else {
      // No window manager to ask: the window covers the desktop itself, as SDL's own size
      // and the server's then agree.
      SDL_SetWindowBordered(window, SDL_FALSE);
      SDL_SetWindowPosition(window, desktop.x, desktop.y);
      SDL_SetWindowSize(window, desktop.w, desktop.h);
      SDL_RaiseWindow(window);
    }
    own_full_screen_ = !next.SdlWay;
  } else {
    next.Width = windowed_.w;
    next.Height = windowed_.h;
    next.SdlWay = !own_full_screen_;
    if (next.SdlWay) {
      if (SDL_SetWindowFullscreen(window, 0) != 0) return false;
    } else {
      SDL_SetWindowSize(window, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
      SDL_SetWindowBordered(window, SDL_TRUE);
    }
    own_full_screen_ = false;
  }
  switch_ = next;
  return true;
}

void SdlPlatform::WarpOnceResized() {
  if (!switch_) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_.get(), &width, &height);
  if (width != switch_->Width || height != switch_->Height) return;
  if (!switch_->Keep) {
    EndSwitch();
    return;
  }
  // Sent again after each move or resize the switch still brings, so the last one counts.
  const PictureView view = ViewInWindow(width, height);
  SDL_WarpMouseInWindow(window_.get(), view.X + view.Scale * switch_->Keep->x,
                        view.Y + view.Scale * switch_->Keep->y);
  switch_->Warped = true;
}

bool SdlPlatform::HoldMotion(int x, int y) {
  if (!switch_) return false;
  if (!switch_->Keep) return false;
  // The first motion back over the kept pixel, once the window has its size, is the warp's.
  if (switch_->Warped && x == switch_->Keep->x && y == switch_->Keep->y) {
    EndSwitch();
    return false;
  }
  return true;
}

void SdlPlatform::EndSwitch() {
  if (!switch_) return;
  const FullScreenSwitch ended = *switch_;
  switch_.reset();
  // Asked for full screen without a window manager that does it, SDL takes the desktop's
  // size for the window's and draws the picture for a window the server does not have. The
  // size the server has decides; a switch that did not happen is undone.
  const std::optional<WindowSize> real = RealWindowSize(window_.get());
  WindowSize believed;
  SDL_GetWindowSize(window_.get(), &believed.Width, &believed.Height);
  if (!ended.SdlWay || !real || *real == believed) return;
  SDL_SetWindowFullscreen(window_.get(), 0);
  // Leaving full screen, SDL keeps the size it took: it is given the server's again.
  SDL_SetWindowSize(window_.get(), real->Width, real->Height);
  full_screen_ = false;
  repaint_ = true;
  // The pointer goes back over its pixel as after any switch, before the title says why.
  FullScreenSwitch back;
  back.Keep = ended.Keep;
  back.Width = real->Width;
  back.Height = real->Height;
  back.Until = Clock::now() + kSwitchTimeout;
  switch_ = back;
  WarpOnceResized();
  Note("full screen failed: the window manager did not make the window full screen");
}

void SdlPlatform::SaveScreenshot() {
  if (shown_ == nullptr) return;
  std::string error;
  const std::optional<std::string> path =
      figedit::SaveScreenshot(*shown_, screenshot_folder_, error);
  Note(path ? "screenshot saved to " + Escaped(*path) : "screenshot not saved: " + error);
}

void SdlPlatform::Note(const std::string& text) {
  if (!window_) return;
  SDL_SetWindowTitle(window_.get(), ("figedit - " + text).c_str());
  note_until_ = Clock::now() + std::chrono::seconds(4);
}

void SdlPlatform::RestoreTitle() {
  if (!note_until_ || Clock::now() < *note_until_) return;
  note_until_.reset();
  if (window_) SDL_SetWindowTitle(window_.get(), Title().c_str());
}

std::string SdlPlatform::Title() const {
  return status_.empty() ? "figedit" : "figedit - " + status_;
}

void SdlPlatform::SetStatus(const std::string& text) {
  status_ = text;
  // A passing note stays its few seconds; the status follows it.
  if (window_ && !note_until_ && !display_lost_) {
    SDL_SetWindowTitle(window_.get(), Title().c_str());
  }
}

bool SdlPlatform::InputWaiting() const {
  return input_.Waiting();
}

bool SdlPlatform::KeyPressed() {
  return input_.KeyPressed();
}

std::uint8_t SdlPlatform::ReadKey() {
  // A blocking read: wait for the window to deliver a key. Without a window none can come.
  while (!input_.KeyQueued() && window_ && !display_lost_) {
    input_.Keys().CheckBreak();
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) break;
    Handle(event);
    Drain();  // types Esc once the display is lost
  }
  return input_.ReadKey();
}

FarPointer SdlPlatform::GetIntVec33() {
  if (!pointing_device_) pointing_device_ = PointingDevicePresent();
  return *pointing_device_ ? kMouseDriverVector : FarPointer{};
}

void SdlPlatform::Int33(MouseRegs& regs) {
  input_.Int33(regs);
}

HistoryKey SdlPlatform::TakeHistoryKey() {
  return input_.TakeHistoryKey();
}

std::uint8_t SdlPlatform::GetVideoMode() {
  return video_mode_;
}

}  // namespace figedit
