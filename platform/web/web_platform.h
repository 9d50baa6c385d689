// The browser page's platform over emscripten's html5.h: the display (the framebuffer on a
// 640 x 480 canvas), the BIOS-style keyboard and the virtual INT 33h mouse driver, fed by
// the page's keyboard, mouse, touch, focus and visibility events.
//
// Implements: Display (Open, Close, Show; WaitForInput is never needed, the page's events
// start the passes), Keyboard (KeyPressed, ReadKey), MouseDriverPort (GetIntVec33, Int33,
// GetVideoMode). Ctrl+Break calls the break handler at the next keyboard poll.
//
// The page owns the loop: an event that brings input asks for an animation frame, and the
// frame runs passes of the editor while input waits, within a time budget, then puts what
// they showed on the canvas (see web/main.cpp). Nothing runs while nothing happens.
#pragma once

#include <emscripten/html5.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/ordered_input.h"
#include "platform/ports.h"
#include "platform/screen_rect.h"
#include "platform/web/web_keys.h"

namespace figedit {

class WebPlatform final : public Display,
                          public Keyboard,
                          public MouseDriverPort,
                          public HistoryKeys {
 public:
  WebPlatform();
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  // What Ctrl+Break does at the next keyboard poll.
  void SetBreakHandler(std::function<void()> handler) {
    input_.Keys().SetBreakHandler(std::move(handler));
  }
  // Called whenever an event brought input for the next pass.
  void SetInputHandler(std::function<void()> handler) { input_handler_ = std::move(handler); }
  // Whether the next pass has anything to read.
  bool InputWaiting() const;
  // Forgets unread input, for a fresh start of the editor.
  void Forget();
  // The next undo or redo, once every key and mouse event that came before it has been
  // read; None when none is due.
  HistoryKey TakeHistoryKey() override;
  // Puts on the canvas what the passes of this frame showed: once a frame, however many
  // passes it ran.
  void Flush();

  // The surface the editor shows, for the PNG download; none while nothing is shown.
  const Graph* Shown() const { return open_ ? shown_ : nullptr; }

  // Display
  bool Open() override;
  void Close() override;
  void Show(Graph& surface) override;
  void WaitForInput(const Graph&) override {}

  // Keyboard
  bool KeyPressed() override;
  std::uint8_t ReadKey() override;

  // MouseDriverPort
  FarPointer GetIntVec33() override;
  void Int33(MouseRegs& regs) override;
  std::uint8_t GetVideoMode() override;

 private:
  static EM_BOOL OnKeyDown(int type, const EmscriptenKeyboardEvent* e, void* self);
  static EM_BOOL OnMouseDown(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL OnMouseUp(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL OnMouseMove(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
  static EM_BOOL OnBlur(int type, const EmscriptenFocusEvent* e, void* self);
  static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);

  // Client coordinates of the page to the editor's pixels: the page takes them at the exact
  // value the event had (emscripten cuts them to whole CSS pixels). For a touch (its
  // identifier, -1 for the mouse), `start` when it has just begun: the page may move it onto
  // the outline the finger most likely meant, and the rest of that touch by as much.
  static void ToScreen(long client_x, long client_y, int& x, int& y, long touch = -1,
                       bool start = false);
  void Arrived();
  // An event whose input could not be queued for want of memory.
  EM_BOOL Dropped();
  // A mouse event that the next poll of function 3 will report has come.
  void MouseArrived();
  // Lets go of every button still held, where the pointer last was.
  void ReleaseAll();

  // Keys, mouse events, undo and redo, read in the order they came.
  OrderedInput input_;
  std::function<void()> input_handler_;

  std::uint16_t held_ = 0;  // buttons down as the page saw them
  int last_x_ = 0;
  int last_y_ = 0;
  long touch_id_ = -1;  // the touch that acts as the left button, -1 for none
  std::uint8_t video_mode_ = kVideoModeText;

  bool open_ = false;
  bool repaint_ = false;            // the canvas needs the frame put again
  std::vector<std::uint8_t> rgba_;  // the canvas's pixels, bytes R, G, B, A
  ScreenRect unput_;                // changed since the canvas was last put
  const Graph* shown_ = nullptr;    // the surface the editor shows
};

}  // namespace figedit
