// A spatial index beside the figure list: a grid of buckets over the screen that finds the
// figures whose box reaches a region or lies near a point, newest first, without walking
// the whole list. The list stays the one owner and order of the figures; the index only
// refers to its nodes and keeps, per figure, the box it was last told and an order key that
// grows with every Add.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/damage.h"

namespace figedit {

struct ListNode;

class FigureIndex {
 public:
  // How far beyond its box a figure can be hit: the hit tolerance (6, strict) plus one.
  static constexpr int kPickMargin = 7;

  FigureIndex();

  // When memory for the index runs out it gives up for the rest of its life: it lets go of
  // what it holds, every query answers false and callers walk the list instead.
  bool Usable() const { return usable_; }

  // A figure that has just become the newest. The node keeps its slot in the index.
  void Insert(ListNode& node, const ScreenRect& box);
  // The figure's box has changed.
  void Update(ListNode& node, const ScreenRect& box);
  void Remove(ListNode& node);
  // Empty, and usable again.
  void Clear();

  // The figures whose box meets r (screen coordinates), newest first. False, with nothing
  // found, when the index is not usable.
  bool Reaching(const ScreenRect& r, std::vector<ListNode*>& out);
  // The figures whose box widened by kPickMargin holds the point, newest first. False when
  // the index is not usable or the point lies off the screen.
  bool Near(int x, int y, std::vector<ListNode*>& out);

  std::size_t Size() const { return live_; }

 private:
  static constexpr int kCell = 32;
  static constexpr int kColumns = (640 + kCell - 1) / kCell;
  static constexpr int kRows = (480 + kCell - 1) / kCell;
  // Figures reaching more cells than this are kept on one list of their own.
  static constexpr int kLargeCells = 48;

  // A bucket's entry: a slot and the stamp the slot had when the entry was made. An entry
  // whose stamp no longer matches is stale and is dropped when its bucket is compacted.
  struct Entry {
    std::uint32_t Slot;
    std::uint32_t Stamp;
  };
  struct Cells {
    std::int16_t X1 = 0, Y1 = 0, X2 = -1, Y2 = -1;  // empty: off the screen
    bool Empty() const { return X1 > X2; }
    friend bool operator==(const Cells&, const Cells&) = default;
  };
  struct Record {
    ListNode* Node = nullptr;
    std::uint64_t Order = 0;
    ScreenRect Box;
    Cells Where;
    bool Large = false;
    std::uint32_t LargeAt = 0;  // place in large_ when Large
    std::uint32_t Stamp = 0;
    std::uint32_t Seen = 0;  // the last query that collected it
  };

  static Cells CellsOf(const ScreenRect& box);
  bool Holds(const ListNode& node) const;
  void GiveUp();
  void DoInsert(ListNode& node, const ScreenRect& box);
  void DoUpdate(ListNode& node, const ScreenRect& box);
  void DoReaching(const ScreenRect& r, std::vector<ListNode*>& out);
  void DoNear(int x, int y, std::vector<ListNode*>& out);
  void Place(std::uint32_t slot);
  void Unplace(std::uint32_t slot);
  void Compact(std::size_t cell);
  void CompactAll();
  std::uint32_t NextQuery();
  void Collect(std::uint32_t slot, std::vector<std::pair<std::uint64_t, ListNode*>>& found);
  void SortNewestFirst(std::vector<ListNode*>& out);

  std::vector<Record> records_;
  std::vector<std::uint32_t> free_;
  std::vector<std::vector<Entry>> buckets_;
  std::vector<std::uint32_t> stale_;  // stale entries per bucket
  std::vector<std::uint32_t> large_;  // slots of the figures with large boxes
  std::vector<std::pair<std::uint64_t, ListNode*>> found_;
  std::uint64_t next_order_ = 1;
  std::uint32_t query_ = 0;
  std::size_t live_ = 0;
  bool usable_ = true;
};

}  // namespace figedit
