// Regions of the screen that drawing has touched: a rectangle type and a small set of them
// that grows by union. The surface keeps one to tell the editor which pixels a redraw has to
// repair, and one rectangle to tell the display what to convert and upload.
#pragma once

#include <array>
#include <cstdint>

namespace figedit {

// A rectangle of pixels, corners inclusive; empty when X1 > X2 or Y1 > Y2.
struct ScreenRect {
  int X1 = 0;
  int Y1 = 0;
  int X2 = -1;
  int Y2 = -1;

  bool Empty() const { return X1 > X2 || Y1 > Y2; }
  std::int64_t Area() const;
  bool Meets(const ScreenRect& o) const {
    return !Empty() && !o.Empty() && X1 <= o.X2 && o.X1 <= X2 && Y1 <= o.Y2 && o.Y1 <= Y2;
  }
  bool Holds(const ScreenRect& o) const {
    return o.Empty() || (X1 <= o.X1 && o.X2 <= X2 && Y1 <= o.Y1 && o.Y2 <= Y2);
  }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
ScreenRect Union(const ScreenRect& a, const ScreenRect& b);
ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b);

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
