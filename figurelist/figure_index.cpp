#include "figurelist/figure_index.h"

#include <algorithm>
#include <limits>
#include <new>

#include "figurelist/figure_list.h"

namespace figedit {

FigureIndex::FigureIndex()
    : buckets_(static_cast<std::size_t>(kColumns * kRows)),
      stale_(static_cast<std::size_t>(kColumns * kRows), 0) {}

FigureIndex::Cells FigureIndex::CellsOf(const ScreenRect& box) {
  // Widened by the pick margin and cut to the screen; what lies wholly off it can neither
  // draw a visible pixel nor be hit by a pointer on the screen.
  const ScreenRect widened{box.X1 - kPickMargin, box.Y1 - kPickMargin, box.X2 + kPickMargin,
                           box.Y2 + kPickMargin};
  const ScreenRect on = Intersection(widened, kWholeScreen);
  if (box.Empty() || on.Empty()) return {};
  return {static_cast<std::int16_t>(on.X1 / kCell), static_cast<std::int16_t>(on.Y1 / kCell),
          static_cast<std::int16_t>(on.X2 / kCell), static_cast<std::int16_t>(on.Y2 / kCell)};
}

void FigureIndex::GiveUp() {
  Clear();
  usable_ = false;
  records_.shrink_to_fit();
  for (auto& bucket : buckets_) bucket.shrink_to_fit();
  found_.shrink_to_fit();
}

void FigureIndex::Insert(ListNode& node, const ScreenRect& box) {
  if (!usable_) return;
  try {
    DoInsert(node, box);
  } catch (const std::bad_alloc&) {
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
    out.clear();
    return false;
  }
}

bool FigureIndex::Near(int x, int y, std::vector<ListNode*>& out) {
  out.clear();
  if (!usable_ || x < 0 || x >= 640 || y < 0 || y >= 480) return false;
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
  Record& rec = records_[slot];
  rec.Node = &node;
  rec.Order = next_order_++;
  rec.Box = box;
  rec.Where = CellsOf(box);
  node.IndexSlot = slot;
  ++live_;
  Place(slot);
}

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
  Unplace(slot);
  records_[slot].Where = where;
  Place(slot);
}

void FigureIndex::Remove(ListNode& node) {
  if (!usable_ || !Holds(node)) return;
  const std::uint32_t slot = node.IndexSlot;
  Unplace(slot);
  records_[slot].Node = nullptr;
  free_.push_back(slot);
  --live_;
}

void FigureIndex::Clear() {
  usable_ = true;
  records_.clear();
  free_.clear();
  for (auto& bucket : buckets_) bucket.clear();
  std::fill(stale_.begin(), stale_.end(), 0);
  large_.clear();
  live_ = 0;
}

void FigureIndex::Place(std::uint32_t slot) {
  Record& rec = records_[slot];
  const Cells& c = rec.Where;
  if (c.Empty()) return;
  const int cells = (c.X2 - c.X1 + 1) * (c.Y2 - c.Y1 + 1);
  if (cells > kLargeCells) {
    rec.Large = true;
    rec.LargeAt = static_cast<std::uint32_t>(large_.size());
    large_.push_back(slot);
    return;
  }
  rec.Large = false;
  for (int cy = c.Y1; cy <= c.Y2; ++cy) {
    for (int cx = c.X1; cx <= c.X2; ++cx) {
      buckets_[static_cast<std::size_t>(cy * kColumns + cx)].push_back({slot, rec.Stamp});
    }
  }
}

void FigureIndex::Unplace(std::uint32_t slot) {
  Record& rec = records_[slot];
  const Cells& c = rec.Where;
  if (c.Empty()) return;
  if (rec.Large) {
    // Swap-remove from the large list, keeping the moved slot's place up to date.
    const std::uint32_t last = large_.back();
    large_[rec.LargeAt] = last;
    records_[last].LargeAt = rec.LargeAt;
    large_.pop_back();
    rec.Large = false;
    return;
  }
  // The slot's entries go stale all at once; buckets drop them when mostly stale.
  if (rec.Stamp == std::numeric_limits<std::uint32_t>::max()) {
    CompactAll();  // before the stamp wraps, no entry may be left that a reused value matches
  }
  ++rec.Stamp;
  for (int cy = c.Y1; cy <= c.Y2; ++cy) {
    for (int cx = c.X1; cx <= c.X2; ++cx) {
      const auto cell = static_cast<std::size_t>(cy * kColumns + cx);
      if (++stale_[cell] * 2 > buckets_[cell].size()) Compact(cell);
    }
  }
}

void FigureIndex::Compact(std::size_t cell) {
  auto& bucket = buckets_[cell];
  bucket.erase(std::remove_if(bucket.begin(), bucket.end(),
                              [&](const Entry& e) {
                                const Record& rec = records_[e.Slot];
                                return rec.Stamp != e.Stamp || rec.Node == nullptr;
                              }),
               bucket.end());
  stale_[cell] = 0;
}

void FigureIndex::CompactAll() {
  for (std::size_t cell = 0; cell < buckets_.size(); ++cell) Compact(cell);
}

std::uint32_t FigureIndex::NextQuery() {
  if (++query_ == 0) {
    for (Record& rec : records_) rec.Seen = 0;
    query_ = 1;
  }
  return query_;
}

void FigureIndex::SortNewestFirst(std::vector<ListNode*>& out) {
  std::sort(found_.begin(), found_.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  out.clear();
  out.reserve(found_.size());
  for (const auto& f : found_) out.push_back(f.second);
}

void FigureIndex::DoReaching(const ScreenRect& r, std::vector<ListNode*>& out) {
  found_.clear();
  const ScreenRect on = Intersection(r, kWholeScreen);
  if (!on.Empty()) {
    const std::uint32_t query = NextQuery();
    const auto consider = [&](std::uint32_t slot) {
      Record& rec = records_[slot];
      if (rec.Seen == query) return;
      rec.Seen = query;
      if (rec.Box.Meets(on)) found_.emplace_back(rec.Order, rec.Node);
    };
    for (int cy = on.Y1 / kCell; cy <= on.Y2 / kCell; ++cy) {
      for (int cx = on.X1 / kCell; cx <= on.X2 / kCell; ++cx) {
        for (const Entry& e : buckets_[static_cast<std::size_t>(cy * kColumns + cx)]) {
          if (records_[e.Slot].Stamp == e.Stamp && records_[e.Slot].Node != nullptr) {
            consider(e.Slot);
          }
        }
      }
    }
    for (const std::uint32_t slot : large_) consider(slot);
  }
  SortNewestFirst(out);
}

void FigureIndex::DoNear(int x, int y, std::vector<ListNode*>& out) {
  found_.clear();
  const auto holds = [&](const Record& rec) {
    return rec.Box.X1 - kPickMargin <= x && x <= rec.Box.X2 + kPickMargin &&
           rec.Box.Y1 - kPickMargin <= y && y <= rec.Box.Y2 + kPickMargin;
  };
  for (const Entry& e : buckets_[static_cast<std::size_t>((y / kCell) * kColumns + x / kCell)]) {
    const Record& rec = records_[e.Slot];
    if (rec.Stamp == e.Stamp && rec.Node != nullptr && holds(rec)) {
      found_.emplace_back(rec.Order, rec.Node);
    }
  }
  for (const std::uint32_t slot : large_) {
    if (holds(records_[slot])) found_.emplace_back(records_[slot].Order, records_[slot].Node);
  }
  SortNewestFirst(out);
}

}  // namespace figedit
