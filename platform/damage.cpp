#include "platform/damage.h"

#include <algorithm>

namespace figedit {

std::int64_t ScreenRect::Area() const {
  if (Empty()) return 0;
  return (std::int64_t{X2} - X1 + 1) * (std::int64_t{Y2} - Y1 + 1);
}

ScreenRect Union(const ScreenRect& a, const ScreenRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.X1, b.X1), std::min(a.Y1, b.Y1), std::max(a.X2, b.X2), std::max(a.Y2, b.Y2)};
}

ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
  ScreenRect r{std::max(a.X1, b.X1), std::max(a.Y1, b.Y1), std::min(a.X2, b.X2),
               std::min(a.Y2, b.Y2)};
  return r.Empty() ? ScreenRect{} : r;
}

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
