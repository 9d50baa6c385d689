#include "platform/damage.h"

#include <algorithm>

namespace figedit {

void DamageRegion::Merge(ScreenRect r) {
  if (r.Empty()) return;
  // Fold in every rectangle that r holds, or whose union with r costs no more area than the
  // two apart: such a merge loses nothing and keeps the set small.
  for (int i = 0; i < count_;) {
    const ScreenRect& e = rects_[static_cast<std::size_t>(i)];
    if (e.Holds(r)) return;
    const ScreenRect u = Union(e, r);
    if (r.Holds(e) || u.Area() <= e.Area() + r.Area()) {
      r = u;
      RemoveAt(i);
      i = 0;
      continue;
    }
    ++i;
  }
  if (count_ < kMaxRects) {
    rects_[static_cast<std::size_t>(count_++)] = r;
    return;
  }
  int best = 0;
  std::int64_t best_growth = -1;
  for (int i = 0; i < count_; ++i) {
    const ScreenRect& e = rects_[static_cast<std::size_t>(i)];
    const std::int64_t growth = Union(e, r).Area() - e.Area();
    if (best_growth < 0 || growth < best_growth) {
      best = i;
      best_growth = growth;
    }
  }
  const ScreenRect merged = Union(rects_[static_cast<std::size_t>(best)], r);
  RemoveAt(best);
  Add(merged);
}

bool DamageRegion::Covers(const ScreenRect& r) const {
  // Enough for the question the editor asks (does one rectangle hold the whole screen).
  return std::any_of(begin(), end(), [&](const ScreenRect& e) { return e.Holds(r); });
}

}  // namespace figedit
