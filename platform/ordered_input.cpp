#include "platform/ordered_input.h"

#include <utility>

namespace figedit {

void OrderedInput::PushKeys(const std::vector<std::uint8_t>& codes) {
  if (codes.empty()) return;
  if (asked_ != HistoryKey::None) {
    held_.push_back({Held::Kind::Keys, codes});
    return;
  }
  ApplyKeys(codes);
}

void OrderedInput::ApplyKeys(const std::vector<std::uint8_t>& codes) {
  keys_.Push(codes);
  key_after_.insert(key_after_.end(), codes.size(), mouse_events_);
}

void OrderedInput::Moved(int x, int y) {
  if (asked_ != HistoryKey::None) {
    held_.push_back({Held::Kind::Move, {}, 0, false, x, y});
    return;
  }
  mouse_.Moved(x, y);
  MouseEvent();
}

void OrderedInput::ButtonChanged(std::uint16_t bit, bool down, int x, int y) {
  if (asked_ != HistoryKey::None) {
    held_.push_back({Held::Kind::Button, {}, bit, down, x, y});
    return;
  }
  mouse_.ButtonChanged(bit, down, x, y);
  MouseEvent();
}

void OrderedInput::MouseEvent() {
  // An event the next poll reports as nothing new (a move within the range's edge) is none.
  if (mouse_.HasUnreadInput()) ++mouse_events_;
}

void OrderedInput::PushHistory(HistoryKey key) {
  if (key == HistoryKey::None) return;
  if (asked_ != HistoryKey::None) {
    held_.push_back({Held::Kind::History, {}, 0, false, 0, 0, key});
    return;
  }
  asked_ = key;
}

void OrderedInput::NoteMousePolled() {
  // A poll that has nothing left to report has reported every mouse event so far.
  if (!mouse_.HasUnreadInput()) mouse_reported_ = mouse_events_;
}

bool OrderedInput::KeyPressed() {
  NoteMousePolled();
  if (!keys_.Poll()) return false;
  // A key that came after a click waits until the editor has polled the click.
  return key_after_.empty() || key_after_.front() <= mouse_reported_;
}

std::uint8_t OrderedInput::ReadKey() {
  if (!key_after_.empty()) key_after_.pop_front();
  return keys_.Read();
}

void OrderedInput::Int33(MouseRegs& regs) {
  mouse_.Int33(regs);
  NoteMousePolled();
}

HistoryKey OrderedInput::TakeHistoryKey() {
  NoteMousePolled();
  if (asked_ == HistoryKey::None || !keys_.Empty() || mouse_.HasUnreadInput()) {
    return HistoryKey::None;
  }
  const HistoryKey key = asked_;
  asked_ = HistoryKey::None;
  Release();
  return key;
}

void OrderedInput::Release() {
  // Handed on as they came, up to the next undo or redo, behind which the rest waits again.
  while (!held_.empty() && asked_ == HistoryKey::None) {
    Held next = std::move(held_.front());
    held_.pop_front();
    switch (next.What) {
      case Held::Kind::Keys:
        PushKeys(next.Codes);
        break;
      case Held::Kind::Move:
        Moved(next.X, next.Y);
        break;
      case Held::Kind::Button:
        ButtonChanged(next.Bit, next.Down, next.X, next.Y);
        break;
      case Held::Kind::History:
        PushHistory(next.Key);
        break;
    }
  }
}

bool OrderedInput::Waiting() const {
  return keys_.Waiting() || mouse_.HasUnreadInput() || asked_ != HistoryKey::None;
}

void OrderedInput::Forget() {
  keys_.Clear();
  key_after_.clear();
  asked_ = HistoryKey::None;
  // Held moves and button changes still happened to the host's pointer.
  std::deque<Held> held;
  held.swap(held_);
  for (const Held& h : held) {
    if (h.What == Held::Kind::Move) mouse_.Moved(h.X, h.Y);
    if (h.What == Held::Kind::Button) mouse_.ButtonChanged(h.Bit, h.Down, h.X, h.Y);
  }
  mouse_reported_ = mouse_events_;
}

}  // namespace figedit
