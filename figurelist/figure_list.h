// The user's figures, newest first, with a current position. The list creates figures at a
// random place near the middle of the screen and destroys them when they are deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "figurelist/figure_index.h"
#include "figures/figure.h"
#include "platform/graph.h"
#include "platform/ports.h"

namespace figedit {

struct ListNode {
  std::unique_ptr<Figure> Fig;     // answers for its own kind
  std::unique_ptr<ListNode> Next;  // the next older entry, owned
  ListNode* Prev = nullptr;        // the next newer entry
  std::uint32_t IndexSlot = 0;     // where the list's index keeps it
  std::uint32_t Serial = 0;        // grows with every Add: older figures have smaller ones
};

// The entries that may have changed since a redraw last asked: every entry that has been
// current (the editor changes only the current figure) or reindexed, and those deleted.
// Past kMax entries it only says that there were more.
struct ListChanges {
  static constexpr int kMax = 8;
  struct Entry {
    ListNode* Node;  // not to be followed when its serial is among the deleted
    std::uint32_t Serial;
    bool Deleted;
  };
  Entry Entries[kMax];
  int Count = 0;
  bool Overflow = false;
};

class FigureList {
 public:
  // A reference to an entry, or null for none.
  using Position = ListNode*;

  // Init: seeds the random source; the list starts empty with no current entry.
  FigureList(Graph& g, RandomSource& random);
  // Destroys the figures without drawing anything (Done hides them first).
  ~FigureList();
  FigureList(const FigureList&) = delete;
  FigureList& operator=(const FigureList&) = delete;

  // Hides and destroys every figure, leaving the list empty.
  void Done();
  // Adds a figure of the kind at a random place and makes it current. When memory for it
  // cannot be had, the list is left as it was and the result is false.
  bool Add(std::uint8_t kind, std::uint16_t colour);
  // Removes the current entry, hiding its figure; the next older (or else the next newer)
  // entry becomes current.
  void DeleteCurrent();
  void First() {
    current_ = head_.get();
    Note(current_, false);
  }
  bool Next();
  bool GetCurrent(Figure*& figure, std::uint8_t& kind) const;
  Position GetPos() const { return current_; }
  void SetPos(Position position) {
    current_ = position;
    Note(current_, false);
  }

  // Becomes a copy of other: clones of its figures in the same order, the same entry
  // current. Nothing is drawn; the old figures are destroyed without being hidden.
  void CopyFrom(const FigureList& other);

  // The index beside the list. Whoever changes a figure's geometry tells the list with
  // Reindex, so the index finds it where it now is.
  void Reindex(Position position);
  // The entries whose figure can draw into r (screen coordinates), or that a press at
  // (x, y) on the screen can hit, newest first: what walking the whole list and testing
  // each would find. False when the index cannot answer; then the caller walks the list.
  bool Reaching(const ScreenRect& r, std::vector<Position>& out) { return index_.Reaching(r, out); }
  bool Near(int x, int y, std::vector<Position>& out) { return index_.Near(x, y, out); }
  // The entry's box as the index holds it (what its figure's Box answered at its last Add or
  // Reindex), or null when the index cannot answer.
  const ScreenRect* IndexedBox(const ListNode* position) const {
    return index_.BoxAt(position->IndexSlot, position);
  }
  // Counts adds, deletions and Reindex calls: while it stays the same, Reaching finds the
  // same entries for the same rectangle.
  std::uint64_t Changes() const { return changes_; }
  // The entries that may have changed since the last call, and a fresh start.
  ListChanges TakeChanges() {
    const ListChanges taken = noted_;
    noted_.Count = 0;
    noted_.Overflow = false;
    return taken;
  }
  // How many figures the index holds: the list's length while the index is usable.
  std::size_t Indexed() const { return index_.Size(); }
  // The serial the next Add gives.
  std::uint32_t NextSerial() const { return next_serial_; }

  // For tests and benchmarks.
  Position Head() const { return head_.get(); }
  Position Tail() const { return tail_; }
  std::size_t Count() const { return count_; }

 private:
  // Links node in front of the newest entry; the current position stays.
  ListNode* LinkInFront(std::unique_ptr<ListNode> node);
  // Frees every node without drawing; the list is empty after it.
  void DropNodes();

  Graph& graph_;
  RandomSource& random_;
  std::unique_ptr<ListNode> head_;
  ListNode* tail_ = nullptr;
  ListNode* current_ = nullptr;
  std::size_t count_ = 0;
  void Note(ListNode* node, bool deleted) {
    if (node == nullptr) return;
    if (noted_.Count > 0) {
      const ListChanges::Entry& last = noted_.Entries[noted_.Count - 1];
      if (last.Node == node && last.Serial == node->Serial && last.Deleted == deleted) return;
    }
    if (noted_.Count == ListChanges::kMax) {
      noted_.Overflow = true;
      return;
    }
    noted_.Entries[noted_.Count++] = {node, node->Serial, deleted};
  }

  FigureIndex index_;
  std::uint64_t changes_ = 0;
  std::uint32_t next_serial_ = 1;
  ListChanges noted_;
};

}  // namespace figedit
