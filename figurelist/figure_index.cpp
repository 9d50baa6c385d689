/*
 * Finds figures by place through a grid of cells, each holding slot numbers into records_. Insert
 * and Update put a slot into every cell its widened box covers, or on large_ when that would be
 * too many; queries read the cells they touch plus large_, test the exact boxes and sort by Order.
 * The public calls that allocate wrap a Do method and turn bad_alloc into GiveUp, after which the
 * index stays unusable until Clear. FigureList calls Clear in Done and CopyFrom.
 */
#include "figurelist/figure_index.h"

#include <algorithm>
#include <new>

#include "figurelist/figure_list.h"

namespace figedit {

namespace {

// Takes slot out of the vector, searching from the back: the entries placed last, those of
// a figure being dragged or just added, are found and closed up at once.
void EraseSlot(std::vector<std::uint32_t>& slots, std::uint32_t slot) {
  for (std::size_t i = slots.size(); i-- > 0;) {
    if (slots[i] == slot) {
      slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

}  // namespace

FigureIndex::FigureIndex() : buckets_(static_cast<std::size_t>(kColumns * kRows)) {}

FigureIndex::Cells FigureIndex::CellsOf(const ScreenRect& box) {
  // Widened by the pick margin and cut to the screen; what lies wholly off it can neither
  // draw a visible pixel nor be hit by a pointer on the screen.
  const ScreenRect widened{box.X1 - kPickMargin, box.Y1 - kPickMargin, box.X2 + kPickMargin,
                           box.Y2 + kPickMargin};
  const ScreenRect on = Intersection(widened, kWholeScreen);
  // The box itself is tested as well, since widening can make an empty one look real.
  if (box.Empty() || on.Empty()) return {};
  // A box from 40 to 60 on an axis widens to 33 to 67 and so covers cells 1 and 2.
  return {static_cast<std::int16_t>(on.X1 / kCell), static_cast<std::int16_t>(on.Y1 / kCell),
          static_cast<std::int16_t>(on.X2 / kCell), static_cast<std::int16_t>(on.Y2 / kCell)};
}

void FigureIndex::GiveUp() {
  Clear();
  // Must follow Clear, which sets usable_ to true.
  usable_ = false;
  records_.shrink_to_fit();
  free_.shrink_to_fit();
  for (auto& bucket : buckets_) bucket.shrink_to_fit();
  large_.shrink_to_fit();
  found_.shrink_to_fit();
}

void FigureIndex::Insert(ListNode& node, const ScreenRect& box) {
  if (!usable_) return;
  try {
    DoInsert(node, box);
  } catch (const std::bad_alloc&) {
    // The slot may be in only some of its cells by now, so the whole index is dropped rather than
    // repaired.
    GiveUp();
  }
}

void FigureIndex::Update(ListNode& node, const ScreenRect& box) {
  if (!usable_) return;
  try {
    DoUpdate(node, box);
  } catch (const std::bad_alloc&) {
    GiveUp();
  }
}

bool FigureIndex::Reaching(const ScreenRect& r, std::vector<ListNode*>& out) {
  out.clear();
  if (!usable_) return false;
  try {
    DoReaching(r, out);
    return true;
  } catch (const std::bad_alloc&) {
    GiveUp();
    // The failure may have come after some entries were written, and false promises an empty
    // result.
    out.clear();
    return false;
  }
}

bool FigureIndex::Near(int x, int y, std::vector<ListNode*>& out) {
  out.clear();
  // DoNear turns the point straight into a bucket number, so it must lie on the screen.
  if (!usable_ || !kWholeScreen.Holds(ScreenRect{x, y, x, y})) return false;
  try {
    DoNear(x, y, out);
    return true;
  } catch (const std::bad_alloc&) {
    GiveUp();
    out.clear();
    return false;
  }
}

void FigureIndex::DoInsert(ListNode& node, const ScreenRect& box) {
  std::uint32_t slot = 0;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(records_.size());
    records_.emplace_back();
  }
  // Taken only after emplace_back, which may move the records.
  Record& rec = records_[slot];
  rec.Node = &node;
  // A reused slot gets a fresh key too, so age is read from Order and not from the slot number.
  rec.Order = next_order_++;
  rec.Box = box;
  rec.Where = CellsOf(box);
  node.IndexSlot = slot;
  ++live_;
  Place(slot);
}

// Clear leaves the nodes' IndexSlot values stale. Checking both the range and the node's address
// lets Update and Remove ignore such nodes, as when FigureList::Done clears the index before
// deleting its entries.
bool FigureIndex::Holds(const ListNode& node) const {
  return node.IndexSlot < records_.size() && records_[node.IndexSlot].Node == &node;
}

void FigureIndex::DoUpdate(ListNode& node, const ScreenRect& box) {
  if (!Holds(node)) return;
  const std::uint32_t slot = node.IndexSlot;
  Record& rec = records_[slot];
  const Cells where = CellsOf(box);
  rec.Box = box;
  // Small moves usually stay within the same cells: only the box changes.
  if (where == rec.Where) return;
  // Unplace finds the old entries through Where, so it must run before Where is overwritten. Order
  // is left alone: a moved figure keeps its age.
  Unplace(slot);
  records_[slot].Where = where;
  Place(slot);
}

void FigureIndex::Remove(ListNode& node) {
  if (!usable_ || !Holds(node)) return;
  const std::uint32_t slot = node.IndexSlot;
  Unplace(slot);
  records_[slot].Node = nullptr;
  try {
    free_.push_back(slot);
  } catch (const std::bad_alloc&) {
    // The slot stays unused; nothing refers to it.
  }
  --live_;
}

void FigureIndex::Clear() {
  usable_ = true;
  records_.clear();
  free_.clear();
  for (auto& bucket : buckets_) bucket.clear();
  large_.clear();
  live_ = 0;
}

void FigureIndex::Place(std::uint32_t slot) {
  Record& rec = records_[slot];
  const Cells& c = rec.Where;
  rec.Large = false;
  if (c.Empty()) return;
  // 8 by 6 cells, 48 in all, still go into the buckets; 7 by 7, 49 in all, go on large_. This
  // bounds the work of placing and unplacing one figure.
  if ((c.X2 - c.X1 + 1) * (c.Y2 - c.Y1 + 1) > kLargeCells) {
    large_.push_back(slot);
    rec.Large = true;
    return;
  }
  for (int cy = c.Y1; cy <= c.Y2; ++cy) {
    for (int cx = c.X1; cx <= c.X2; ++cx) {
      buckets_[static_cast<std::size_t>(cy * kColumns + cx)].push_back(slot);
    }
  }
}

void FigureIndex::Unplace(std::uint32_t slot) {
  const Record& rec = records_[slot];
  const Cells& c = rec.Where;
  if (c.Empty()) return;
  // Relies on the flag set by the last Place, which tells where the slot was put.
  if (rec.Large) {
    EraseSlot(large_, slot);
    return;
  }
  for (int cy = c.Y1; cy <= c.Y2; ++cy) {
    for (int cx = c.X1; cx <= c.X2; ++cx) {
      EraseSlot(buckets_[static_cast<std::size_t>(cy * kColumns + cx)], slot);
    }
  }
}

void FigureIndex::SortNewestFirst(std::vector<ListNode*>& out) {
  // Each Insert takes a new key, so no two entries tie.
  std::sort(found_.begin(), found_.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  out.reserve(found_.size());
  for (const auto& f : found_) out.push_back(f.second);
}

void FigureIndex::DoReaching(const ScreenRect& r, std::vector<ListNode*>& out) {
  found_.clear();
  const ScreenRect on = Intersection(r, kWholeScreen);
  if (!on.Empty()) {
    const int qx1 = on.X1 / kCell, qy1 = on.Y1 / kCell;
    const int qx2 = on.X2 / kCell, qy2 = on.Y2 / kCell;
    for (int cy = qy1; cy <= qy2; ++cy) {
      for (int cx = qx1; cx <= qx2; ++cx) {
        for (const std::uint32_t slot : buckets_[static_cast<std::size_t>(cy * kColumns + cx)]) {
          // For a figure in columns 1 to 3 and rows 0 to 1, and a query over columns 2 to 4 and
          // rows 1 to 2, only column 2, row 1 takes it.
          const Record& rec = records_[slot];
          // A figure in several of the cells is taken once: in the first cell, row by row,
          // that both it and the query cover.
          if (cx != std::max<int>(rec.Where.X1, qx1) || cy != std::max<int>(rec.Where.Y1, qy1))
            continue;
          // Sharing a cell is not enough: cells are coarse and were chosen from the widened box.
          if (rec.Box.Meets(on)) found_.emplace_back(rec.Order, rec.Node);
        }
      }
    }
    for (const std::uint32_t slot : large_) {
      const Record& rec = records_[slot];
      if (rec.Box.Meets(on)) found_.emplace_back(rec.Order, rec.Node);
    }
  }
  SortNewestFirst(out);
}

void FigureIndex::DoNear(int x, int y, std::vector<ListNode*>& out) {
  found_.clear();
  const auto holds = [&](const Record& rec) {
    return rec.Box.X1 - kPickMargin <= x && x <= rec.Box.X2 + kPickMargin &&
           rec.Box.Y1 - kPickMargin <= y && y <= rec.Box.Y2 + kPickMargin;
  };
  // One bucket is enough, because CellsOf widened each box by the same margin that holds allows. A
  // slot stands once in a bucket, so nothing is found twice.
  for (const std::uint32_t slot :
       buckets_[static_cast<std::size_t>((y / kCell) * kColumns + x / kCell)]) {
    if (holds(records_[slot])) found_.emplace_back(records_[slot].Order, records_[slot].Node);
  }
  for (const std::uint32_t slot : large_) {
    if (holds(records_[slot])) found_.emplace_back(records_[slot].Order, records_[slot].Node);
  }
  SortNewestFirst(out);
}

}  // namespace figedit
