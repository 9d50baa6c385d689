/*
 * Measures, joins and overlaps pixel rectangles whose corners are inclusive.
 */
#include "platform/screen_rect.h"

#include <algorithm>

namespace figedit {

std::int64_t ScreenRect::Area() const {
  if (Empty()) return 0;
  // Widened before subtracting, so far-apart corners cannot overflow int; 0 to 639 gives 640.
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
  // Every empty overlap becomes the same default rectangle, so == finds them equal.
  return r.Empty() ? ScreenRect{} : r;
}

}  // namespace figedit
