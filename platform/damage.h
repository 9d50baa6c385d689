// Regions of the screen that drawing has touched: a small set of rectangles that grows by
// union. The surface keeps one to tell the editor which pixels a redraw has to
// repair, and one rectangle to tell the display what to convert and upload.
#pragma once

#include <array>
#include <cstdint>

#include "platform/screen_rect.h"

namespace figedit {

// A few rectangles whose union holds every pixel added. Rectangles that overlap or lie close
// are merged; past kMaxRects the new one joins the rectangle it grows least. The rectangles
// may overlap each other.
class DamageRegion {
 public:
  static constexpr int kMaxRects = 6;

  // The common case, a rectangle the first one already holds, is decided inline: it is what
  // the general merge would find first.
  void Add(ScreenRect r) {
    if (count_ > 0 && rects_[0].Holds(r)) return;
    Merge(r);
  }
  void Clear() { count_ = 0; }
  bool Empty() const { return count_ == 0; }
  int Count() const { return count_; }
  const ScreenRect* begin() const { return rects_.data(); }
  const ScreenRect* end() const { return rects_.data() + count_; }
  // Whether the rectangles hold all of r.
  bool Covers(const ScreenRect& r) const;

 private:
  void Merge(ScreenRect r);
  void RemoveAt(int i) {
    rects_[static_cast<std::size_t>(i)] = rects_[static_cast<std::size_t>(--count_)];
  }

  std::array<ScreenRect, kMaxRects> rects_{};
  int count_ = 0;
};

}  // namespace figedit
