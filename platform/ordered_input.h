// The keyboard buffer and the mouse driver a host feeds, read in the order the input came:
// a key waits until every mouse event before it has been polled, and an undo or redo is
// handed out only once everything before it has been read. What comes after an undo or redo
// waits behind it, so that it is read after the drawing has gone back or forward. The window
// and the page share it, so a burst of input means the same in both.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/key_queue.h"
#include "platform/ports.h"
#include "platform/virtual_mouse.h"

namespace figedit {

class OrderedInput {
 public:
  // The host's side.
  void PushKeys(const std::vector<std::uint8_t>& codes);
  void PushKey(std::uint8_t code) { PushKeys({code}); }
  // A break is never held back: it ends the program at the next keyboard poll.
  void PushBreak() { keys_.PushBreak(); }
  void Moved(int x, int y);
  void ButtonChanged(std::uint16_t bit, bool down, int x, int y);
  void PushHistory(HistoryKey key);

  // The editor's side.
  bool KeyPressed();
  std::uint8_t ReadKey();
  bool KeyQueued() const { return !keys_.Empty(); }
  void Int33(MouseRegs& regs);
  HistoryKey TakeHistoryKey();

  // Input that no read has taken yet, undo and redo included.
  bool Waiting() const;
  // Forgets unread keys, a pending break and every undo or redo asked, with what waits
  // behind them; the mouse keeps its state.
  void Forget();

  KeyQueue& Keys() { return keys_; }
  VirtualMouse& Mouse() { return mouse_; }
  const VirtualMouse& Mouse() const { return mouse_; }

 private:
  // Something that came after an undo or redo not yet handed out.
  struct Held {
    enum class Kind : std::uint8_t { Keys, Move, Button, History } What;
    std::vector<std::uint8_t> Codes;
    std::uint16_t Bit = 0;
    bool Down = false;
    int X = 0;
    int Y = 0;
    HistoryKey Key = HistoryKey::None;
  };
  void ApplyKeys(const std::vector<std::uint8_t>& codes);
  void MouseEvent();
  // Hands on what waited behind the undo or redo just taken, up to the next one.
  void Release();
  void NoteMousePolled();

  KeyQueue keys_;
  VirtualMouse mouse_;
  // For each queued code, how many mouse events had come when it came: it waits until a
  // poll has reported that many.
  std::deque<std::uint64_t> key_after_;
  std::uint64_t mouse_events_ = 0;
  std::uint64_t mouse_reported_ = 0;
  HistoryKey asked_ = HistoryKey::None;  // the undo or redo whose turn comes next
  std::deque<Held> held_;                // what came after it
};

}  // namespace figedit
