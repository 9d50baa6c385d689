// A spatial index beside the figure list: a grid of buckets over the screen that finds the
// figures whose box reaches a region or lies near a point, newest first, without walking
// the whole list. The list stays the one owner and order of the figures; the index only
// refers to its nodes and keeps, per figure, the box it was last told and an order key that
// grows with every Add. It knows nothing of what the figures are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/hit_test.h"
#include "platform/screen_rect.h"

namespace figedit {

struct ListNode;

class FigureIndex {
 public:
  // How far beyond its box a figure can be hit: the hit tolerance (strict) plus one.
  static constexpr int kPickMargin = static_cast<int>(HitTolerance) + 1;

  // When memory for the index runs out it gives up until it is cleared: it lets go of what
  // it holds, every query answers false and callers walk the list instead.
  FigureIndex();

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
  // The box the figure of the node at that slot was last told, or null when the index does not
  // hold it there (or is not usable). Cheaper than asking the figure, for walks over many
  // entries.
  const ScreenRect* BoxAt(std::uint32_t slot, const ListNode* node) const {
    if (!usable_ || slot >= records_.size() || records_[slot].Node != node) return nullptr;
    return &records_[slot].Box;
  }

 private:
  static constexpr int kCell = 32;
  static constexpr int kColumns = (kScreenWidth + kCell - 1) / kCell;
  static constexpr int kRows = (kScreenHeight + kCell - 1) / kCell;
  // Figures reaching more cells than this are kept on one list of their own.
  static constexpr int kLargeCells = 48;

  // The cells a figure is placed in: its box widened by the pick margin, cut to the screen.
  struct Cells {
    std::int16_t X1 = 0, Y1 = 0, X2 = -1, Y2 = -1;  // empty: off the screen
    bool Empty() const { return X1 > X2; }
    friend bool operator==(const Cells&, const Cells&) = default;
  };
  struct Record {
    ListNode* Node = nullptr;  // null for a free slot
    std::uint64_t Order = 0;   // grows with every Insert: newest first is greatest first
    ScreenRect Box;
    Cells Where;
    bool Large = false;  // on large_ instead of in the buckets of its cells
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
  void SortNewestFirst(std::vector<ListNode*>& out);

  std::vector<Record> records_;
  std::vector<std::uint32_t> free_;
  std::vector<std::vector<std::uint32_t>> buckets_;  // slots, per cell
  std::vector<std::uint32_t> large_;                 // slots of the figures with large boxes
  std::vector<std::pair<std::uint64_t, ListNode*>> found_;
  std::uint64_t next_order_ = 1;
  std::size_t live_ = 0;
  bool usable_ = true;
};

}  // namespace figedit
