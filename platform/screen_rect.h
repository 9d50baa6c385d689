// The screen's size and a rectangle of its pixels, with the whole screen as one.
#pragma once

#include <cstdint>

namespace figedit {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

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

inline constexpr ScreenRect kWholeScreen{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// The smallest rectangle holding both; an empty one adds nothing.
ScreenRect Union(const ScreenRect& a, const ScreenRect& b);
ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b);

}  // namespace figedit
