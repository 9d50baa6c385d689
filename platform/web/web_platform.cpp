#include "platform/web/web_platform.h"

#include <emscripten/emscripten.h>

#include <new>

#include "platform/frame.h"
#include "platform/graph.h"
#include "platform/web/web_keys.h"

// The page's side, in web/page.js: the canvas, its scale and the pointer query.
EM_JS(int, figedit_page_open, (), { return figeditPage.open() ? 1 : 0; });
EM_JS(void, figedit_page_close, (), { figeditPage.close(); });
EM_JS(void, figedit_page_put, (const void* rgba, int x, int y, int w, int h),
      { figeditPage.put(HEAPU8, rgba, x, y, w, h); });
EM_JS(int, figedit_page_pointer, (), { return figeditPage.pointer(); });
EM_JS(void, figedit_page_to_screen, (long client_x, long client_y, int* out, long touch, int start),
      { figeditPage.toScreen(client_x, client_y, HEAP32, out >> 2, touch, start); });

namespace figedit {

namespace {

constexpr const char* kCanvas = "#screen";

// What figeditPage.pointer() answers.
constexpr int kNoPointer = 0;

// The INT 33h bit of a MouseEvent.button (0 left, 1 middle, 2 right); 0 for others.
std::uint16_t ButtonBit(unsigned short button) {
  switch (button) {
    case 0:
      return kLeftButton;
    case 1:
      return kMiddleButton;
    case 2:
      return kRightButton;
    default:
      return 0;
  }
}

}  // namespace

WebPlatform::WebPlatform() : rgba_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 4) {
  // Keys anywhere on the page; presses on the canvas only; moves and releases anywhere, so
  // a drag that leaves the canvas keeps reporting and ends where the button comes up.
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKeyDown);
  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouseDown);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouseUp);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouseMove);
  emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnBlur);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
}

WebPlatform::~WebPlatform() {
  emscripten_html5_remove_all_event_listeners();
}

bool WebPlatform::InputWaiting() const {
  return input_.Waiting() || repaint_;
}

void WebPlatform::Forget() {
  input_.Forget();
}

HistoryKey WebPlatform::TakeHistoryKey() {
  return input_.TakeHistoryKey();
}

bool WebPlatform::Open() {
  if (!open_) open_ = figedit_page_open() != 0;
  if (!open_) return false;
  video_mode_ = kVideoMode640x480;
  input_.Mouse().SetVideoMode(video_mode_);
  repaint_ = true;
  return true;
}

void WebPlatform::Close() {
  if (open_) figedit_page_close();
  open_ = false;
  shown_ = nullptr;
  unput_ = ScreenRect{};
  video_mode_ = kVideoModeText;
  input_.Mouse().SetVideoMode(video_mode_);
}

void WebPlatform::Show(Graph& surface) {
  if (!open_) return;
  // Only what changed is converted and put, once a frame (Flush): with the palette as the
  // frame's last pass left it, which is what converting after each pass would end on too.
  const ScreenRect rect = surface.ChangedRect();
  const bool changed = surface.TakeChanged();
  shown_ = &surface;
  if (repaint_) {
    unput_ = kWholeScreen;
    repaint_ = false;
  } else if (changed && !rect.Empty()) {
    unput_ = Union(unput_, rect);
  }
}

void WebPlatform::Flush() {
  if (!open_ || shown_ == nullptr || unput_.Empty()) return;
  ConvertRect(shown_->Pixels(), shown_->ShownPalette(), PixelFormat::Rgba32, unput_, rgba_.data(),
              kScreenWidth * 4);
  figedit_page_put(rgba_.data(), unput_.X1, unput_.Y1, unput_.X2 - unput_.X1 + 1,
                   unput_.Y2 - unput_.Y1 + 1);
  unput_ = ScreenRect{};
}

void WebPlatform::Arrived() {
  if (input_handler_) input_handler_();
}

EM_BOOL WebPlatform::Dropped() {
  // The input could not be queued: it is lost, and the next frame says that memory ran out.
  Arrived();
  return EM_TRUE;
}

void WebPlatform::MouseArrived() {
  if (input_.Waiting()) Arrived();
}

bool WebPlatform::KeyPressed() {
  return input_.KeyPressed();
}

std::uint8_t WebPlatform::ReadKey() {
  // The page cannot block: a read with nothing queued gives 0. The editor reads only after
  // KeyPressed, and an extended key's two codes are queued together.
  return input_.ReadKey();
}

FarPointer WebPlatform::GetIntVec33() {
  return figedit_page_pointer() != kNoPointer ? kMouseDriverVector : FarPointer{};
}

void WebPlatform::Int33(MouseRegs& regs) {
  input_.Int33(regs);
}

std::uint8_t WebPlatform::GetVideoMode() {
  return video_mode_;
}

void WebPlatform::ToScreen(long client_x, long client_y, int& x, int& y, long touch, bool start) {
  int out[2] = {0, 0};
  figedit_page_to_screen(client_x, client_y, out, touch, start ? 1 : 0);
  x = out[0];
  y = out[1];
}

EM_BOOL WebPlatform::OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* self) {
  try {
    auto& p = *static_cast<WebPlatform*>(self);
    if (!p.open_) return EM_FALSE;
    const WebKeyCodes got = BiosCodesForWebKey(
        e->code, e->key,
        WebKeyModifiers{e->ctrlKey != 0, e->altKey != 0, e->metaKey != 0, e->shiftKey != 0});
    if (got.History != WebHistoryKey::None) {
      p.input_.PushHistory(got.History);
      p.Arrived();
      return EM_TRUE;
    }
    if (got.Break) p.input_.PushBreak();
    p.input_.PushKeys(got.Codes);
    if (got.Break || !got.Codes.empty()) p.Arrived();
    return got.PreventDefault ? EM_TRUE : EM_FALSE;
  } catch (const std::bad_alloc&) {
    return static_cast<WebPlatform*>(self)->Dropped();
  }
}

EM_BOOL WebPlatform::OnMouseDown(int, const EmscriptenMouseEvent* e, void* self) {
  try {
    auto& p = *static_cast<WebPlatform*>(self);
    if (!p.open_) return EM_FALSE;
    const std::uint16_t bit = ButtonBit(e->button);
    if (bit == 0) return EM_FALSE;
    ToScreen(e->clientX, e->clientY, p.last_x_, p.last_y_);
    p.held_ = static_cast<std::uint16_t>(p.held_ | bit);
    p.input_.ButtonChanged(bit, true, p.last_x_, p.last_y_);
    p.MouseArrived();
    // No text selection, no middle-button scrolling.
    return EM_TRUE;
  } catch (const std::bad_alloc&) {
    return static_cast<WebPlatform*>(self)->Dropped();
  }
}

EM_BOOL WebPlatform::OnMouseUp(int, const EmscriptenMouseEvent* e, void* self) {
  try {
    auto& p = *static_cast<WebPlatform*>(self);
    const std::uint16_t bit = ButtonBit(e->button);
    if (!p.open_ || (p.held_ & bit) == 0) return EM_FALSE;
    ToScreen(e->clientX, e->clientY, p.last_x_, p.last_y_);
    p.held_ = static_cast<std::uint16_t>(p.held_ & ~bit);
    p.input_.ButtonChanged(bit, false, p.last_x_, p.last_y_);
    p.MouseArrived();
    return EM_FALSE;
  } catch (const std::bad_alloc&) {
    return static_cast<WebPlatform*>(self)->Dropped();
  }
}

EM_BOOL WebPlatform::OnMouseMove(int, const EmscriptenMouseEvent* e, void* self) {
  try {
    auto& p = *static_cast<WebPlatform*>(self);
    if (!p.open_) return EM_FALSE;
    int x = 0;
    int y = 0;
    ToScreen(e->clientX, e->clientY, x, y);
    // Off the canvas the pointer counts only while it drags, as a window sees it.
    const bool over = x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
    if (!over && p.held_ == 0) return EM_FALSE;
    p.last_x_ = x;
    p.last_y_ = y;
    p.input_.Moved(x, y);
    p.MouseArrived();
    return EM_FALSE;
  } catch (const std::bad_alloc&) {
    return static_cast<WebPlatform*>(self)->Dropped();
  }
}

EM_BOOL WebPlatform::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  try {
    // A touch screen without a mouse: one finger is the left button, where it touches.
    auto& p = *static_cast<WebPlatform*>(self);
    if (!p.open_) return EM_FALSE;
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (t.isChanged == 0) continue;
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART && p.touch_id_ < 0 && (p.held_ & kLeftButton) == 0) {
        p.touch_id_ = t.identifier;
        ToScreen(t.clientX, t.clientY, p.last_x_, p.last_y_, t.identifier, true);
        // The way to the touched place is a poll of its own, so a tap picks and does not drag.
        p.input_.Moved(p.last_x_, p.last_y_);
        p.held_ = static_cast<std::uint16_t>(p.held_ | kLeftButton);
        p.input_.ButtonChanged(kLeftButton, true, p.last_x_, p.last_y_);
      } else if (t.identifier == p.touch_id_) {
        ToScreen(t.clientX, t.clientY, p.last_x_, p.last_y_, t.identifier, false);
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
          p.input_.Moved(p.last_x_, p.last_y_);
        } else {
          p.touch_id_ = -1;
          p.held_ = static_cast<std::uint16_t>(p.held_ & ~kLeftButton);
          p.input_.ButtonChanged(kLeftButton, false, p.last_x_, p.last_y_);
        }
      }
    }
    p.MouseArrived();
    // No scrolling or zooming, and no mouse events made up from the touch.
    return EM_TRUE;
  } catch (const std::bad_alloc&) {
    return static_cast<WebPlatform*>(self)->Dropped();
  }
}

void WebPlatform::ReleaseAll() {
  for (const std::uint16_t bit : {kLeftButton, kRightButton, kMiddleButton}) {
    if ((held_ & bit) != 0) input_.ButtonChanged(bit, false, last_x_, last_y_);
  }
  held_ = 0;
  touch_id_ = -1;
}

EM_BOOL WebPlatform::OnBlur(int, const EmscriptenFocusEvent*, void* self) {
  try {
    // The page will not hear of a button released while it is not focused.
    auto& p = *static_cast<WebPlatform*>(self);
    if (!p.open_ || p.held_ == 0) return EM_FALSE;
    p.ReleaseAll();
    p.MouseArrived();
    return EM_FALSE;
  } catch (const std::bad_alloc&) {
    return static_cast<WebPlatform*>(self)->Dropped();
  }
}

EM_BOOL WebPlatform::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  // A page shown again puts its frame back, in case the browser dropped the canvas's pixels.
  auto& p = *static_cast<WebPlatform*>(self);
  if (!p.open_ || e->hidden != 0) return EM_FALSE;
  p.repaint_ = true;
  p.Arrived();
  return EM_FALSE;
}

}  // namespace figedit
