// The BIOS-style keyboard buffer the window and the page keep alike: the codes the editor
// has not read yet, and a Ctrl+Break that runs its handler at the next keyboard poll, as a
// break ends a DOS program only when it next asks for input.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace figedit {

class KeyQueue {
 public:
  // What Ctrl+Break does at the next poll. Without a handler it is ignored.
  void SetBreakHandler(std::function<void()> handler) { break_handler_ = std::move(handler); }

  void Push(std::uint8_t code) { keys_.push_back(code); }
  void Push(const std::vector<std::uint8_t>& codes) {
    keys_.insert(keys_.end(), codes.begin(), codes.end());
  }
  void PushBreak() { break_pending_ = true; }

  // Codes or a break that no poll has taken yet.
  bool Waiting() const { return !keys_.empty() || break_pending_; }
  bool Empty() const { return keys_.empty(); }

  // Runs a pending break's handler once.
  void CheckBreak() {
    if (!break_pending_) return;
    break_pending_ = false;
    if (break_handler_) break_handler_();
  }
  // KeyPressed: a pending break first, then whether a code is queued.
  bool Poll() {
    CheckBreak();
    return !keys_.empty();
  }
  // ReadKey once no more can come: a pending break first, then the oldest code, or 0 when
  // none is queued.
  std::uint8_t Read() {
    CheckBreak();
    if (keys_.empty()) return 0;
    const std::uint8_t code = keys_.front();
    keys_.pop_front();
    return code;
  }

  // Forgets unread codes and a pending break.
  void Clear() {
    keys_.clear();
    break_pending_ = false;
  }

 private:
  std::deque<std::uint8_t> keys_;
  bool break_pending_ = false;
  std::function<void()> break_handler_;
};

}  // namespace figedit
