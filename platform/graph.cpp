// The rasteriser. Public operations translate by the view port and work out what is
// visible first; the stepping loops then only visit pixels inside the clip rectangle, so a
// figure far off the screen or enormous costs about as much as its visible part. Pixels are
// stored in PutPixelClipped and FillSpan only.
#include "platform/graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/font8x8.h"
#include "platform/raster.h"

namespace figedit {
namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;

constexpr double kPi = 3.14159265358979323846;

// Colour numbers above 15 draw with their low four bits.
constexpr std::uint8_t ColourIndex(std::uint16_t colour) {
  return static_cast<std::uint8_t>(colour & 0x0F);
}

// Division rounding towards minus and plus infinity; d > 0.
i64 FloorDiv(i64 n, i64 d) {
  const i64 q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}
i64 CeilDiv(i64 n, i64 d) {
  return -FloorDiv(-n, d);
}

// Exact products of two 64-bit numbers for the ellipse's comparisons, whose terms reach
// 2^126 for the largest radii. Built from 32-bit halves so every compiler agrees.
struct U128 {
  u64 hi;
  u64 lo;
};

U128 Mul(u64 a, u64 b) {
  const u64 a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32;
  const u64 b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
  const u64 ll = a_lo * b_lo, lh = a_lo * b_hi, hl = a_hi * b_lo, hh = a_hi * b_hi;
  const u64 mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFFu)};
}

bool LessEq(U128 x, U128 y) {
  return x.hi < y.hi || (x.hi == y.hi && x.lo <= y.lo);
}

// Radii are used as magnitudes; the largest int magnitude keeps every product below in range.
u64 RadiusMagnitude(i64 r) {
  const i64 limit = std::numeric_limits<int>::max();
  return static_cast<u64>(std::min(r < 0 ? -r : r, limit));
}

// p * sqrt(q^2 - n^2) / q rounded half up, for 0 <= n <= q, 0 < q, p < 2^31: the height of
// an ellipse with radii q (along n) and p at offset n. Doubles give the answer unless it is
// within a hair of a half, where an exact integer comparison decides.
u64 ScaledRoot(u64 p, u64 q, u64 n) {
  const u64 rest = (q - n) * (q + n);
  const double t =
      static_cast<double>(p) * std::sqrt(static_cast<double>(rest)) / static_cast<double>(q);
  const double shifted = t + 0.5;
  const double whole = std::floor(shifted);
  u64 v = whole <= 0 ? 0 : std::min<u64>(p, static_cast<u64>(whole));
  const double frac = shifted - whole;
  const double margin = 1e-12 * (t + 1.0);
  if (frac > margin && frac < 1.0 - margin) return v;
  // v is the number of v' >= 1 with q (2v' - 1) <= 2 p sqrt(rest), squared.
  const U128 rhs = Mul((2 * p) * (2 * p), rest);
  const auto within = [&](u64 w) {
    const u64 odd = 2 * w - 1;
    return LessEq(Mul(q * q, odd * odd), rhs);
  };
  while (v > 0 && !within(v)) --v;
  while (v < p && within(v + 1)) ++v;
  return v;
}

// The first value in [lo, hi] where a predicate that is false and then true holds, or
// hi + 1 when it never does.
template <class Pred>
i64 FirstTrue(i64 lo, i64 hi, Pred pred) {
  while (lo <= hi) {
    const i64 mid = lo + (hi - lo) / 2;
    if (pred(mid)) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// One quadrant of a midpoint-rasterised ellipse with radii a (x) and b (y), in offsets
// from the centre with y upwards. Where the curve is flatter than 45 degrees it has one
// run per column (from column 0 to LastFlatColumn), below that one run per row (rows 0 to
// LastSteepRow). Runs are single pixels except where rounding would leave a gap, so the
// curve is 8-connected, and the points are those a midpoint stepper visits. Every value
// is computed directly, so drawing can start anywhere on the curve.
//
// With kCount, the quadrant counts its exact evaluations (heights, slopes, reach tests), so
// tests can bound the work of a drawing without timing it.
template <bool kCount>
class EllipseQuadrant {
 public:
  EllipseQuadrant(u64 a, u64 b) : a_(a), b_(b) {
    if (a_ > 0) last_flat_column_ = FindLastFlatColumn();
    last_steep_row_ = static_cast<i64>(ColumnY(last_flat_column_)) - 1;
  }

  std::uint64_t Work() const { return work_; }

  u64 A() const { return a_; }
  u64 B() const { return b_; }
  i64 LastFlatColumn() const { return last_flat_column_; }
  i64 LastSteepRow() const { return last_steep_row_; }

  // The curve's height in column x, 0 <= x <= a.
  u64 ColumnY(i64 x) const {
    Tick();
    return a_ == 0 ? b_ : ScaledRoot(b_, a_, static_cast<u64>(x));
  }
  // The curve's x in row y, 0 <= y <= b.
  u64 RowX(i64 y) const {
    Tick();
    return b_ == 0 ? a_ : ScaledRoot(a_, b_, static_cast<u64>(y));
  }

  // The run of column x (flat part) goes from ColumnY(x) up to ColumnTop(x).
  i64 ColumnTop(i64 x) const {
    const i64 y = static_cast<i64>(ColumnY(x));
    return x == 0 ? y : std::max(y, static_cast<i64>(ColumnY(x - 1)) - 1);
  }
  // The run of row y (steep part) goes from RowLeft(y) to RowX(y).
  i64 RowLeft(i64 y) const {
    const i64 x = static_cast<i64>(RowX(y));
    const i64 before = y == last_steep_row_ ? last_flat_column_ : static_cast<i64>(RowX(y + 1));
    return std::min(x, before + 1);
  }

  // The raster point nearest to the parametric angle whose direction is (c, s).
  std::pair<i64, i64> PointAt(double c, double s) const {
    const double ad = static_cast<double>(a_), bd = static_cast<double>(b_);
    if (a_ == 0 || b_ == 0) return {std::llround(ad * c), std::llround(bd * s)};
    i64 x = std::min<i64>(std::llround(ad * std::fabs(c)), static_cast<i64>(a_));
    i64 y = 0;
    if (x <= last_flat_column_) {
      y = static_cast<i64>(ColumnY(x));
    } else {
      y = std::min<i64>(std::llround(bd * std::fabs(s)), last_steep_row_);
      x = static_cast<i64>(RowX(y));
    }
    return {c < 0 ? -x : x, s < 0 ? -y : y};
  }

  // Calls visit(x, y) for each point of the quadrant with x in [xlo, xhi] and y in
  // [ylo, yhi] (offsets, y upwards), touching only those points plus a binary search. Along
  // the way each height comes from the previous one by the exact test alone, as a midpoint
  // stepper would take it.
  template <class Visit>
  void ForEachIn(i64 xlo, i64 xhi, i64 ylo, i64 yhi, Visit visit) const {
    // Flat part: column x covers heights ColumnY(x) .. ColumnTop(x), both non-increasing.
    i64 lo = std::max<i64>(xlo, 0), hi = std::min(xhi, last_flat_column_);
    if (lo <= hi && yhi >= 0) {
      // The searches are needed only where the window cuts the quadrant's heights.
      if (yhi < static_cast<i64>(b_)) {
        lo = FirstTrue(lo, hi, [&](i64 x) { return static_cast<i64>(ColumnY(x)) <= yhi; });
      }
      if (ylo > 0) hi = FirstTrue(lo, hi, [&](i64 x) { return ColumnTop(x) < ylo; }) - 1;
      i64 y = lo > 0 ? static_cast<i64>(ColumnY(lo - 1)) : static_cast<i64>(ColumnY(0));
      for (i64 x = lo; x <= hi; ++x) {
        const i64 previous = y;
        while (y > 0 && !ColumnReaches(x, y)) --y;
        const i64 top = x == 0 ? y : std::max(y, previous - 1);
        for (i64 py = std::max(y, ylo), end = std::min(top, yhi); py <= end; ++py) visit(x, py);
      }
    }
    // Steep part: row y covers RowLeft(y) .. RowX(y), both non-increasing.
    lo = std::max<i64>(ylo, 0);
    hi = std::min(yhi, last_steep_row_);
    if (lo <= hi && xhi >= 0) {
      // A row is visible when its left end is not right of the window and its right end
      // not left of it.
      if (xhi < static_cast<i64>(a_))
        lo = FirstTrue(lo, hi, [&](i64 y) { return RowLeft(y) <= xhi; });
      if (xlo > 0) {
        hi = FirstTrue(lo, hi, [&](i64 y) { return static_cast<i64>(RowX(y)) < xlo; }) - 1;
      }
      i64 right = lo <= hi ? static_cast<i64>(RowX(lo)) : 0;
      for (i64 y = lo; y <= hi; ++y) {
        // The next row's x, one row further from the centre, bounds this row's run.
        i64 before = last_flat_column_;
        if (y < last_steep_row_) {
          before = right;
          while (before > 0 && !RowReaches(y + 1, before)) --before;
        }
        const i64 left = std::min(right, before + 1);
        for (i64 px = std::max(left, xlo), end = std::min(right, xhi); px <= end; ++px) {
          visit(px, y);
        }
        right = before;
      }
    }
  }

 private:
  void Tick() const {
    if constexpr (kCount) ++work_;
  }

  // The last column where the curve is no steeper than 45 degrees. Flatness holds from
  // column 0 up to it and fails after it, so a gallop from the estimate and a halving find
  // it in a number of evaluations that grows only with the logarithm of the radii.
  i64 FindLastFlatColumn() const {
    const i64 a = static_cast<i64>(a_);
    const double ad = static_cast<double>(a_), bd = static_cast<double>(b_);
    const double estimate = std::floor(ad * ad / std::sqrt(ad * ad + bd * bd));
    const i64 x = std::clamp<i64>(static_cast<i64>(estimate), 0, a);
    const auto steep = [&](i64 c) { return !IsFlat(c); };
    if (IsFlat(x)) {
      i64 lo = x, hi = a;  // lo is flat; the answer lies in [lo, hi]
      for (i64 step = 1; lo + step <= a; step *= 2) {
        if (steep(lo + step)) {
          hi = lo + step - 1;
          break;
        }
        lo += step;
      }
      return FirstTrue(lo + 1, hi, steep) - 1;
    }
    i64 lo = 0, hi = x;  // hi is steep and column 0 always flat; the answer lies in [lo, hi)
    for (i64 step = 1; hi - step > 0; step *= 2) {
      if (!steep(hi - step)) {
        lo = hi - step;
        break;
      }
      hi -= step;
    }
    return FirstTrue(lo + 1, hi - 1, steep) - 1;
  }

  // Whether the curve's height in column x is at least v (and likewise for rows): with p
  // the radius across and q the one along, q (2v - 1) <= 2 p sqrt(q^2 - n^2), squared and
  // compared exactly. Radii up to 2^15 keep both sides within 64 bits.
  bool Reaches(u64 p, u64 q, u64 n, u64 v) const {
    Tick();
    if (v == 0) return true;
    if (v > p) return false;
    const u64 odd = 2 * v - 1;
    if (small_) return q * q * (odd * odd) <= 4 * p * p * ((q - n) * (q + n));
    return LessEq(Mul(q * q, odd * odd), Mul((2 * p) * (2 * p), (q - n) * (q + n)));
  }
  bool ColumnReaches(i64 x, i64 v) const {
    return a_ == 0 ? static_cast<u64>(v) <= b_
                   : Reaches(b_, a_, static_cast<u64>(x), static_cast<u64>(v));
  }
  bool RowReaches(i64 y, i64 v) const {
    return b_ == 0 ? static_cast<u64>(v) <= a_
                   : Reaches(a_, b_, static_cast<u64>(y), static_cast<u64>(v));
  }

  // Whether column x lies where the curve is no steeper than 45 degrees.
  bool IsFlat(i64 x) const {
    Tick();
    const u64 ux = static_cast<u64>(x);
    return LessEq(Mul(b_ * b_, ux), Mul(a_ * a_, ColumnY(x)));
  }

  u64 a_;
  u64 b_;
  bool small_ = a_ <= (u64{1} << 15) && b_ <= (u64{1} << 15);
  i64 last_flat_column_ = 0;
  i64 last_steep_row_ = -1;
  mutable std::uint64_t work_ = 0;
};

struct Direction {
  double X;
  double Y;
};

// The unit vector of a whole number of degrees (0 to 359), exact on the axes and symmetric
// about every multiple of 45 degrees, so mirrored arcs light mirrored pixels.
Direction UnitVector(int degrees) {
  const int rest = degrees % 90;
  double c = 1.0, s = 0.0;
  if (rest > 0 && rest < 45) {
    c = std::cos(rest * kPi / 180.0);
    s = std::sin(rest * kPi / 180.0);
  } else if (rest == 45) {
    c = s = std::sqrt(0.5);
  } else if (rest > 45) {
    c = std::sin((90 - rest) * kPi / 180.0);
    s = std::cos((90 - rest) * kPi / 180.0);
  }
  for (int quarter = degrees / 90; quarter > 0; --quarter) {
    const double turned = -s;
    s = c;
    c = turned;
  }
  return {c, s};
}

// Which points of an ellipse belong to the arc from start to end (counter-clockwise,
// degrees 0..359, start != end), judged by the point's parametric angle t, where the
// point is (a cos t, b sin t).
class ArcFilter {
 public:
  ArcFilter(int start, int end, u64 a, u64 b)
      : from_(UnitVector(start)),
        to_(UnitVector(end)),
        wide_((end - start + 360) % 360 > 180),
        a_(static_cast<double>(a)),
        b_(static_cast<double>(b)) {}

  bool Accepts(i64 x, i64 y) const {
    const double dx = static_cast<double>(x), dy = static_cast<double>(y);
    if (a_ > 0 && b_ > 0) return InSector(b_ * dx, a_ * dy);
    if (a_ == 0 && b_ == 0) return true;
    // A flattened ellipse passes each point at two angles; either may lie on the arc.
    if (a_ == 0) {
      const double c = std::sqrt(std::max(0.0, b_ * b_ - dy * dy));
      return InSector(c, dy) || InSector(-c, dy);
    }
    const double s = std::sqrt(std::max(0.0, a_ * a_ - dx * dx));
    return InSector(dx, s) || InSector(dx, -s);
  }

 private:
  bool InSector(double x, double y) const {
    const bool after_start = from_.X * y - from_.Y * x >= 0;
    const bool before_end = x * to_.Y - y * to_.X >= 0;
    return wide_ ? (after_start || before_end) : (after_start && before_end);
  }

  Direction from_;
  Direction to_;
  bool wide_;  // the arc spans more than half a turn
  double a_;
  double b_;
};

// Lines whose end points lie further out than this are first cut, in floating point, to a
// box that still holds the screen with a wide margin, so the exact stepping below cannot
// overflow.
constexpr i64 kExactLineLimit = i64{1} << 28;
constexpr double kLineCutBox = static_cast<double>(i64{1} << 27);

bool CutToBox(i64& x1, i64& y1, i64& x2, i64& y2) {
  const double px = static_cast<double>(x1), py = static_cast<double>(y1);
  const double dx = static_cast<double>(x2) - px, dy = static_cast<double>(y2) - py;
  double t0 = 0.0, t1 = 1.0;
  // Keeps the part of the segment where p * t <= q.
  const auto keep = [&](double p, double q) {
    if (p == 0.0) return q >= 0.0;
    const double r = q / p;
    if (p < 0.0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!keep(-dx, px + kLineCutBox) || !keep(dx, kLineCutBox - px) || !keep(-dy, py + kLineCutBox) ||
      !keep(dy, kLineCutBox - py)) {
    return false;
  }
  x1 = std::llround(px + t0 * dx);
  y1 = std::llround(py + t0 * dy);
  x2 = std::llround(px + t1 * dx);
  y2 = std::llround(py + t1 * dy);
  return true;
}

// Bresenham along a major axis u (u1 to u1 + du, du >= dv >= 0) with the minor coordinate
// v moving by sv. Pixel i sits at (u1 + i, v1 + sv * k(i)) with
// k(i) = floor((2 i dv + du - 1) / (2 du)), which is what the error-term loop produces; the
// visible range of i is worked out from that formula, so the clipped line lights exactly
// the pixels of the whole one.
template <class Plot>
void StepLine(i64 u1, i64 v1, i64 du, i64 dv, i64 sv, i64 ulo, i64 uhi, i64 vlo, i64 vhi,
              Plot plot) {
  i64 i0 = std::max<i64>(0, ulo - u1);
  i64 i1 = std::min(du, uhi - u1);
  if (i0 > i1) return;
  const i64 klo = std::max<i64>(0, sv > 0 ? vlo - v1 : v1 - vhi);
  const i64 khi = std::min(dv, sv > 0 ? vhi - v1 : v1 - vlo);
  if (klo > khi) return;
  if (du == 0) {
    plot(u1, v1);
    return;
  }
  if (dv > 0) {
    if (klo > 0) i0 = std::max(i0, CeilDiv(2 * du * klo - du + 1, 2 * dv));
    i1 = std::min(i1, FloorDiv(du * (2 * khi + 1), 2 * dv));
  }
  if (i0 > i1) return;
  i64 k = FloorDiv(2 * i0 * dv + du - 1, 2 * du);
  i64 err = 2 * dv * (i0 + 1) - du - 2 * du * k;
  for (i64 i = i0; i <= i1; ++i) {
    plot(u1 + i, v1 + sv * k);
    if (err > 0) {
      ++k;
      err -= 2 * du;
    }
    err += 2 * dv;
  }
}

// A line between absolute points, cut to the window.
template <class Plot>
void RasteriseLine(i64 x1, i64 y1, i64 x2, i64 y2, const raster::Window& w, Plot plot) {
  const auto huge = [](i64 v) { return v > kExactLineLimit || v < -kExactLineLimit; };
  if ((huge(x1) || huge(y1) || huge(x2) || huge(y2)) && !CutToBox(x1, y1, x2, y2)) return;
  const i64 dx = x2 > x1 ? x2 - x1 : x1 - x2;
  const i64 dy = y2 > y1 ? y2 - y1 : y1 - y2;
  // The line is always stepped from its lower end along the major axis, so it lights the
  // same pixels whichever end is named first.
  if (dx >= dy) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    StepLine(x1, y1, dx, dy, y2 >= y1 ? 1 : -1, w.X1, w.X2, w.Y1, w.Y2,
             [&](i64 x, i64 y) { plot(x, y); });
  } else {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    StepLine(y1, x1, dy, dx, x2 >= x1 ? 1 : -1, w.Y1, w.Y2, w.X1, w.X2,
             [&](i64 y, i64 x) { plot(x, y); });
  }
}

// The angles of Graph::Ellipse: each read as a signed 16-bit number taken modulo 360. Equal
// arguments draw one point; angles a whole number of turns apart draw the whole ellipse.
struct ArcAngles {
  int From;
  int To;
  bool SinglePoint;
};

ArcAngles ReadAngles(std::uint16_t start, std::uint16_t end) {
  const int signed_start = static_cast<std::int16_t>(start);
  const int signed_end = static_cast<std::int16_t>(end);
  return {(signed_start % 360 + 360) % 360, (signed_end % 360 + 360) % 360,
          signed_start == signed_end};
}

// An ellipse or arc about an absolute centre, cut to the window; plot gets absolute points,
// all inside the window. Returns the quadrant's count of evaluations (0 without kCount).
template <bool kCount, class Plot>
std::uint64_t RasteriseEllipse(i64 cx, i64 cy, int start, int end, bool single_point, i64 xradius,
                               i64 yradius, const raster::Window& w, Plot plot_at) {
  const EllipseQuadrant<kCount> quadrant(RadiusMagnitude(xradius), RadiusMagnitude(yradius));
  // Offsets from the centre have y upwards; the screen's y grows downwards.
  const auto plot = [&](i64 x, i64 y) {
    const i64 sx = cx + x, sy = cy - y;
    if (sx < w.X1 || sx > w.X2 || sy < w.Y1 || sy > w.Y2) return;
    plot_at(sx, sy);
  };
  const auto plot_point_at = [&](int degrees) {
    const Direction d = UnitVector(degrees);
    const auto [x, y] = quadrant.PointAt(d.X, d.Y);
    plot(x, y);
  };
  if (single_point) {
    plot_point_at(start);
    return quadrant.Work();
  }
  const bool whole = start == end;
  const ArcFilter arc(start, end, quadrant.A(), quadrant.B());
  const i64 a = static_cast<i64>(quadrant.A()), b = static_cast<i64>(quadrant.B());
  if (cx - a >= w.X1 && cx + a <= w.X2 && cy - b >= w.Y1 && cy + b <= w.Y2) {
    // All of it is visible: step one quadrant and mirror it.
    quadrant.ForEachIn(0, a, 0, b, [&](i64 x, i64 y) {
      for (const i64 mx : {x, -x}) {
        for (const i64 my : {y, -y}) {
          if (whole || arc.Accepts(mx, my)) plot(mx, my);
        }
      }
    });
  } else {
    for (const int mx : {1, -1}) {
      for (const int my : {1, -1}) {
        // The window of offsets that lands inside the clip rectangle in this quadrant.
        const i64 xlo = mx > 0 ? w.X1 - cx : cx - w.X2;
        const i64 xhi = mx > 0 ? w.X2 - cx : cx - w.X1;
        const i64 ylo = my > 0 ? cy - w.Y2 : w.Y1 - cy;
        const i64 yhi = my > 0 ? cy - w.Y1 : w.Y2 - cy;
        quadrant.ForEachIn(xlo, xhi, ylo, yhi, [&](i64 x, i64 y) {
          if (whole || arc.Accepts(mx * x, my * y)) plot(mx * x, my * y);
        });
      }
    }
  }
  // The ends are always shown, so a short arc never vanishes between raster points.
  if (!whole) {
    plot_point_at(start);
    plot_point_at(end);
  }
  return quadrant.Work();
}

// Stores for figures known to lie inside the clip rectangle: no bounds checks, and the
// changed mark kept in a local (byte stores may alias any member, so a member would be
// reloaded and written back after every pixel).
class DirectStore {
 public:
  explicit DirectStore(std::uint8_t colour) : colour_(colour) {}
  [[gnu::always_inline]] void Put(std::uint8_t* p) {
    changed_ |= *p != colour_;
    *p = colour_;
  }
  // n pixels from p on: one comparison pass while nothing has changed yet, then a fill.
  void Span(std::uint8_t* p, std::size_t n) {
    if (!changed_)
      changed_ = std::find_if(p, p + n, [&](std::uint8_t v) { return v != colour_; }) != p + n;
    std::memset(p, colour_, n);
  }
  bool Changed() const { return changed_; }

 private:
  std::uint8_t colour_;
  bool changed_ = false;
};

constexpr std::ptrdiff_t kStride = kScreenWidth;

// For the per-point callbacks of the direct stores: inlined whatever the optimiser thinks,
// since a call would force the changed mark they update out of its register.
#define FIGEDIT_INLINE __attribute__((always_inline))

// A line whose ends (and so all of it) lie inside the clip rectangle, from the screen's
// first pixel: the same steps as StepLine over the whole length.
bool StoreVisibleLine(std::uint8_t* screen, i64 x1, i64 y1, i64 x2, i64 y2, std::uint8_t colour) {
  DirectStore store(colour);
  const i64 dx = x2 > x1 ? x2 - x1 : x1 - x2;
  const i64 dy = y2 > y1 ? y2 - y1 : y1 - y2;
  if (dy == 0) {
    store.Span(screen + y1 * kStride + std::min(x1, x2), static_cast<std::size_t>(dx + 1));
    return store.Changed();
  }
  if (dx == 0) {
    std::uint8_t* p = screen + std::min(y1, y2) * kStride + x1;
    for (i64 i = 0; i <= dy; ++i, p += kStride) store.Put(p);
    return store.Changed();
  }
  // Stepped from the lower end of the major axis, as StepLine does.
  i64 du = dx, dv = dy;
  std::ptrdiff_t major = 1, minor = 0;
  std::uint8_t* p = nullptr;
  if (dx >= dy) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    minor = y2 >= y1 ? kStride : -kStride;
  } else {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    du = dy;
    dv = dx;
    major = kStride;
    minor = x2 >= x1 ? 1 : -1;
  }
  p = screen + y1 * kStride + x1;
  // The minor step is taken by selection rather than a branch: its pattern is as good as
  // random, and mispredicting it would cost more than the store.
  i64 err = 2 * dv - du;
  const i64 up = 2 * dv - 2 * du, flat = 2 * dv;
  for (i64 i = 0; i <= du; ++i) {
    store.Put(p);
    const bool step = err > 0;
    p += major + (step ? minor : 0);
    err += step ? up : flat;
  }
  return store.Changed();
}

// Whether all of a quadrant's inner points (off the axes) are on the arc, none are, or each
// must be asked. Quadrant q holds the angles between 90 q and 90 (q + 1) degrees.
enum class Coverage : std::uint8_t { None, All, Ask };

// With neither end strictly inside the quadrant, the arc holds all of its inner points or
// none of them, so one inner point decides for all. (The filter's other half-plane is then
// decisive near the ends' opposite directions, where the one through an end changes sign.)
Coverage QuadrantCoverage(const ArcFilter& arc, int start, int end, int q, int mx, int my) {
  const auto inside = [&](int degrees) { return degrees > 90 * q && degrees < 90 * q + 90; };
  if (inside(start) || inside(end)) return Coverage::Ask;
  return arc.Accepts(mx, my) ? Coverage::All : Coverage::None;
}

// Quadrants 0 to 3 counter-clockwise from 3 o'clock: upper right, upper left, lower left,
// lower right.
constexpr int kQuadrantSignX[4] = {1, -1, -1, 1};
constexpr int kQuadrantSignY[4] = {1, 1, -1, -1};

// Which parts of an ellipse an arc holds, decided once: a bit per quadrant whose inner
// points are all on it, a bit per quadrant whose points must each be asked, and each
// half-axis. On a half-axis the filter's answer depends only on which one holds the point
// (its tests are signs of products with the point's one non-zero coordinate).
struct ArcParts {
  unsigned All = 0;
  unsigned Ask = 0;
  bool Right = false, Up = false, Left = false, Down = false;
};

ArcParts PartsOf(const ArcFilter& arc, int start, int end) {
  ArcParts parts;
  for (int q = 0; q < 4; ++q) {
    const Coverage c = QuadrantCoverage(arc, start, end, q, kQuadrantSignX[q], kQuadrantSignY[q]);
    if (c == Coverage::All) parts.All |= 1u << q;
    if (c == Coverage::Ask) parts.Ask |= 1u << q;
  }
  parts.Right = arc.Accepts(1, 0);
  parts.Up = arc.Accepts(0, 1);
  parts.Left = arc.Accepts(-1, 0);
  parts.Down = arc.Accepts(0, -1);
  return parts;
}

// The parts of arcs whose ends both lie on the axes, which hold whole quadrants only and do
// not depend on the radii: worked out once by the same filter.
ArcParts AxisArcParts(int start, int end) {
  static const std::array<ArcParts, 16> table = [] {
    std::array<ArcParts, 16> t{};
    for (int from = 0; from < 4; ++from)
      for (int to = 0; to < 4; ++to)
        if (from != to)
          t[static_cast<std::size_t>(4 * from + to)] =
              PartsOf(ArcFilter(90 * from, 90 * to, 1, 1), 90 * from, 90 * to);
    return t;
  }();
  return table[static_cast<std::size_t>(4 * (start / 90) + end / 90)];
}

// Every point of one quadrant of an ellipse with radii 1 to 2^15 (offsets, y upwards), the
// points EllipseQuadrant visits over its whole quadrant, in the same order: those on the
// axes through axis(x, y), the others through inner(x, y). The exact tests are kept as
// differences updated by additions, so there is no set-up beyond a few products.
// Always inlined: the callers keep their changed mark in a local, which a call would force
// into memory, where every pixel store (a byte store may alias it) would reload it.
template <class Inner, class Axis>
[[gnu::always_inline]] inline void StepSmallQuadrant(i64 a, i64 b, Inner inner, Axis axis) {
  const i64 a2 = a * a, b2 = b * b;
  // Flat part, column by column while the curve is no steeper than 45 degrees:
  // f = 4 b^2 (a^2 - x^2) - a^2 (2 y - 1)^2 >= 0 says column x reaches height y. Column 0
  // is the single point at the top.
  // The first step down in a column, or left in a row, is taken by selection: whether it
  // comes follows no pattern a branch predictor could learn. Further steps are rare.
  axis(0, b);
  i64 y = b, previous = b, f = a2 * (4 * b - 1), x = 1;
  for (;; ++x) {
    f -= 4 * b2 * (2 * x - 1);
    const bool step = y > 0 && f < 0;
    f += step ? 8 * a2 * (y - 1) : 0;
    y -= step ? 1 : 0;
    while (y > 0 && f < 0) {
      f += 8 * a2 * (y - 1);
      --y;
    }
    if (b2 * x > a2 * y) break;
    // The column runs from y up to just below the previous column's height.
    inner(x, y);
    for (i64 py = y + 1; py < previous; ++py) inner(x, py);
    previous = y;
  }
  const i64 last_flat_column = x - 1, last_steep_row = previous - 1;
  // Steep part, row by row: g = 4 a^2 (b^2 - y^2) - b^2 (2 u - 1)^2 >= 0 says row y reaches
  // u; each row runs from just past the next row's end to its own. Row 0 is on the axis.
  i64 right = a, g = b2 * (4 * a - 1);
  for (i64 row = 0; row <= last_steep_row; ++row) {
    i64 before = last_flat_column;
    if (row < last_steep_row) {
      g -= 4 * a2 * (2 * row + 1);
      before = right;
      const bool step = before > 0 && g < 0;
      g += step ? 8 * b2 * (before - 1) : 0;
      before -= step ? 1 : 0;
      while (before > 0 && g < 0) {
        g += 8 * b2 * (before - 1);
        --before;
      }
    }
    if (row == 0) {
      axis(right, 0);
      for (i64 px = before + 1; px < right; ++px) axis(px, 0);
    } else {
      inner(right, row);
      for (i64 px = before + 1; px < right; ++px) inner(px, row);
    }
    right = before;
  }
}

// The points StepSmallQuadrant visits for radii up to kRecordedRadius, recorded once per
// pair of radii and per thread: the editor's figures are small and keep their radii, so
// most drawings replay a short list of points instead of stepping the curve again.
constexpr i64 kRecordedRadius = 32;

struct QuadrantPoint {
  std::int32_t X;
  std::int32_t Y;
};

struct RecordedQuadrant {
  bool Made = false;
  std::vector<QuadrantPoint> Inner;
  std::vector<QuadrantPoint> Axis;
  // All of the points, axis points included, ordered by height: a clip cutting the
  // ellipse's rows selects a run of them.
  std::vector<QuadrantPoint> ByHeight;
};

const RecordedQuadrant& RecordedQuadrantOf(i64 a, i64 b) {
  thread_local std::vector<RecordedQuadrant> recorded(
      static_cast<std::size_t>(kRecordedRadius * kRecordedRadius));
  RecordedQuadrant& q = recorded[static_cast<std::size_t>((a - 1) * kRecordedRadius + (b - 1))];
  if (!q.Made) {
    const auto keep = [](std::vector<QuadrantPoint>& to) {
      return [&to](i64 x, i64 y) {
        to.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
      };
    };
    StepSmallQuadrant(a, b, keep(q.Inner), keep(q.Axis));
    q.ByHeight = q.Axis;
    q.ByHeight.insert(q.ByHeight.end(), q.Inner.begin(), q.Inner.end());
    std::stable_sort(q.ByHeight.begin(), q.ByHeight.end(),
                     [](QuadrantPoint l, QuadrantPoint r) { return l.Y < r.Y; });
    q.Made = true;
  }
  return q;
}

// The points of StepSmallQuadrant, in another order (axis points first): the callers store
// one colour, so the order changes neither the pixels nor the changed mark.
template <class Inner, class Axis>
[[gnu::always_inline]] inline void ForSmallQuadrant(i64 a, i64 b, Inner inner, Axis axis) {
  if (a > kRecordedRadius || b > kRecordedRadius) {
    StepSmallQuadrant(a, b, inner, axis);
    return;
  }
  const RecordedQuadrant& q = RecordedQuadrantOf(a, b);
  for (const QuadrantPoint p : q.Axis) axis(p.X, p.Y);
  for (const QuadrantPoint p : q.Inner) inner(p.X, p.Y);
}

// The points of one quadrant (axis points included) whose height lies in [low, high], in
// some order: a run of the recorded points for the editor's radii, else all stepped and
// tested.
template <class Visit>
[[gnu::always_inline]] inline void ForSmallQuadrantHeights(i64 a, i64 b, i64 low, i64 high,
                                                           Visit visit) {
  if (low > high || high < 0 || low > b) return;
  if (a > kRecordedRadius || b > kRecordedRadius) {
    const auto within = [&](i64 x, i64 y) FIGEDIT_INLINE {
      if (y >= low && y <= high) visit(x, y);
    };
    StepSmallQuadrant(a, b, within, within);
    return;
  }
  const std::vector<QuadrantPoint>& points = RecordedQuadrantOf(a, b).ByHeight;
  const auto first = std::lower_bound(points.begin(), points.end(), low,
                                      [](QuadrantPoint p, i64 y) { return p.Y < y; });
  for (auto p = first; p != points.end() && p->Y <= high; ++p) visit(p->X, p->Y);
}

// A whole ellipse of radii 1 to 2^15 lying inside the clip rectangle, about the centre
// pixel: one quadrant stepped and mirrored, stores without bounds checks.
bool StoreVisibleWholeEllipse(std::uint8_t* centre, i64 a, i64 b, std::uint8_t colour) {
  DirectStore store(colour);
  // Offsets have y upwards; the screen's rows go down.
  const auto mirrored = [&](i64 x, i64 y) FIGEDIT_INLINE {
    std::uint8_t* const up = centre - y * kStride;
    std::uint8_t* const down = centre + y * kStride;
    store.Put(up + x);
    store.Put(up - x);
    store.Put(down + x);
    store.Put(down - x);
  };
  ForSmallQuadrant(a, b, mirrored, mirrored);
  return store.Changed();
}

// Steps the quadrant once and stores the inner points of the quadrants in kAll, and the
// points on the half-axes the arc holds. The mask is a constant in each instance, so the
// stores follow each other without a test between; the changed mark stays in a register.
template <unsigned kAll>
bool StoreArcQuadrants(i64 a, i64 b, std::uint8_t* centre, std::uint8_t colour,
                       const ArcParts& parts) {
  DirectStore store(colour);
  const bool right = parts.Right, up = parts.Up, left = parts.Left, down = parts.Down;
  ForSmallQuadrant(
      a, b,
      [&](i64 x, i64 y) FIGEDIT_INLINE {
        std::uint8_t* const row_up = centre - y * kStride;
        std::uint8_t* const row_down = centre + y * kStride;
        if constexpr ((kAll & 1u) != 0) store.Put(row_up + x);
        if constexpr ((kAll & 2u) != 0) store.Put(row_up - x);
        if constexpr ((kAll & 4u) != 0) store.Put(row_down - x);
        if constexpr ((kAll & 8u) != 0) store.Put(row_down + x);
      },
      [&](i64 x, i64 y) FIGEDIT_INLINE {
        if (y == 0) {
          if (right) store.Put(centre + x);
          if (left) store.Put(centre - x);
        } else {
          if (up) store.Put(centre - y * kStride);
          if (down) store.Put(centre + y * kStride);
        }
      });
  return store.Changed();
}

using ArcQuadrantStore = bool (*)(i64, i64, std::uint8_t*, std::uint8_t, const ArcParts&);

template <std::size_t... kMask>
constexpr std::array<ArcQuadrantStore, sizeof...(kMask)> ArcQuadrantStores(
    std::index_sequence<kMask...>) {
  return {&StoreArcQuadrants<static_cast<unsigned>(kMask)>...};
}

// One instance per mask of whole quadrants.
constexpr std::array<ArcQuadrantStore, 16> kArcQuadrantStores =
    ArcQuadrantStores(std::make_index_sequence<16>{});

// The raster point of an arc's end (offsets, y upwards). On an axis it is the tip itself.
std::pair<i64, i64> ArcEnd(int degrees, u64 ua, u64 ub) {
  const i64 a = static_cast<i64>(ua), b = static_cast<i64>(ub);
  switch (degrees) {
    case 0:
      return {a, 0};
    case 90:
      return {0, b};
    case 180:
      return {-a, 0};
    case 270:
      return {0, -b};
    default: {
      const Direction d = UnitVector(degrees);
      return EllipseQuadrant<false>(ua, ub).PointAt(d.X, d.Y);
    }
  }
}

// The parts of the arc from start to end (degrees 0 to 359, not equal), with the filter
// when some quadrant must be asked point by point.
struct ArcPlan {
  std::optional<ArcFilter> Filter;
  ArcParts Parts;
};

ArcPlan PlanArc(int start, int end, u64 ua, u64 ub) {
  // Arcs whose ends both lie on the axes (the editor's) need no filter at all.
  if (start % 90 == 0 && end % 90 == 0) return {std::nullopt, AxisArcParts(start, end)};
  ArcPlan plan{std::optional<ArcFilter>(std::in_place, start, end, ua, ub), {}};
  plan.Parts = PartsOf(*plan.Filter, start, end);
  return plan;
}

// An arc of radii 1 to 2^15 lying inside the clip rectangle, about the centre pixel: as a
// whole ellipse, with the quadrants wholly on or off the arc decided once. Lights the pixels
// RasteriseEllipse lights.
bool StoreVisibleArc(std::uint8_t* centre, int start, int end, u64 ua, u64 ub,
                     std::uint8_t colour) {
  const i64 a = static_cast<i64>(ua), b = static_cast<i64>(ub);
  const ArcPlan plan = PlanArc(start, end, ua, ub);
  const std::optional<ArcFilter>& filter = plan.Filter;
  const ArcParts& parts = plan.Parts;
  bool changed = kArcQuadrantStores[parts.All](a, b, centre, colour, parts);
  DirectStore store(colour);
  const auto at = [&](i64 x, i64 y) FIGEDIT_INLINE { return centre - y * kStride + x; };
  if (parts.Ask != 0) {
    // Quadrants an end lies in: each inner point is asked.
    const unsigned ask = parts.Ask;
    ForSmallQuadrant(
        a, b,
        [&](i64 x, i64 y) FIGEDIT_INLINE {
          for (int q = 0; q < 4; ++q) {
            const i64 px = kQuadrantSignX[q] * x, py = kQuadrantSignY[q] * y;
            if ((ask & (1u << q)) != 0 && filter->Accepts(px, py)) store.Put(at(px, py));
          }
        },
        [](i64, i64) {});
  }
  // The ends are always shown, so a short arc never vanishes between raster points.
  for (const int degrees : {start, end}) {
    const auto [x, y] = ArcEnd(degrees, ua, ub);
    store.Put(at(x, y));
  }
  return store.Changed() || changed;
}

// A small ellipse or arc (radii 1 to 2^10) that the clip rectangle cuts, as a redraw bounded
// to a little damage sees most figures: its quadrant's points are visited whole (replayed
// from the record for the editor's radii, else stepped: a few thousand points at most,
// cheaper than searching for the visible part) and each mirrored point is cut to the
// rectangle. Lights what RasteriseEllipse lights.
constexpr u64 kSmallCut = u64{1} << 10;

// Stores points given as offsets from a centre (y upwards) that fall inside the window.
// Always inlined, so the changed mark stays in a register.
struct CutStore {
  DirectStore Store;
  std::uint8_t* Screen;
  i64 Cx, Cy;
  raster::Window W;

  [[gnu::always_inline]] void Put(i64 x, i64 y) {
    const i64 sx = Cx + x, sy = Cy - y;
    if (sx >= W.X1 && sx <= W.X2 && sy >= W.Y1 && sy <= W.Y2) Store.Put(Screen + sy * kStride + sx);
  }
};

bool StoreCutSmallEllipse(std::uint8_t* screen, i64 cx, i64 cy, int start, int end, u64 ua, u64 ub,
                          const raster::Window& w, std::uint8_t colour) {
  const i64 a = static_cast<i64>(ua), b = static_cast<i64>(ub);
  CutStore cut{DirectStore(colour), screen, cx, cy, w};
  const auto put = [&](i64 x, i64 y) FIGEDIT_INLINE { cut.Put(x, y); };
  DirectStore& store = cut.Store;
  if (start == end) {
    // Only the heights whose rows above or below the centre meet the window are visited;
    // each half is then cut to the window's columns.
    ForSmallQuadrantHeights(a, b, cy - w.Y2, cy - w.Y1, [&](i64 x, i64 y) FIGEDIT_INLINE {
      put(x, y);
      put(-x, y);
    });
    ForSmallQuadrantHeights(a, b, w.Y1 - cy, w.Y2 - cy, [&](i64 x, i64 y) FIGEDIT_INLINE {
      put(x, -y);
      put(-x, -y);
    });
    return store.Changed();
  }
  const ArcPlan plan = PlanArc(start, end, ua, ub);
  const ArcParts& parts = plan.Parts;
  // As for the whole ellipse: the quadrants above the centre (0 and 1) for the heights
  // whose rows above meet the window, those below (2 and 3) likewise. Points with a zero
  // offset are the axis points.
  const auto half = [&](int q0, bool tip) FIGEDIT_INLINE {
    return [&, q0, tip](i64 x, i64 y) FIGEDIT_INLINE {
      if (x == 0) {
        if (tip) put(0, kQuadrantSignY[q0] * y);
      } else if (y == 0) {
        if (q0 == 0) {
          if (parts.Right) put(x, 0);
          if (parts.Left) put(-x, 0);
        }
      } else {
        for (int q = q0; q < q0 + 2; ++q) {
          const unsigned bit = 1u << q;
          const i64 px = kQuadrantSignX[q] * x, py = kQuadrantSignY[q] * y;
          if ((parts.All & bit) != 0 || ((parts.Ask & bit) != 0 && plan.Filter->Accepts(px, py)))
            put(px, py);
        }
      }
    };
  };
  ForSmallQuadrantHeights(a, b, cy - w.Y2, cy - w.Y1, half(0, parts.Up));
  ForSmallQuadrantHeights(a, b, w.Y1 - cy, w.Y2 - cy, half(2, parts.Down));
  for (const int degrees : {start, end}) {
    const auto [x, y] = ArcEnd(degrees, ua, ub);
    put(x, y);
  }
  return store.Changed();
}

raster::Window ToWindow(int x1, int y1, int x2, int y2) {
  return {x1, y1, x2, y2};
}

}  // namespace

namespace raster {

void LinePixels(i64 x1, i64 y1, i64 x2, i64 y2, const Window& window, const Visit& visit) {
  RasteriseLine(x1, y1, x2, y2, window, visit);
}

std::uint64_t EllipsePixels(i64 cx, i64 cy, std::uint16_t start, std::uint16_t end, i64 xradius,
                            i64 yradius, const Window& window, const Visit& visit) {
  const ArcAngles angles = ReadAngles(start, end);
  return RasteriseEllipse<true>(cx, cy, angles.From, angles.To, angles.SinglePoint, xradius,
                                yradius, window, visit);
}

}  // namespace raster

Graph::Graph(Display& display) : display_(display) {
  ResetState();
  damage_.Add(kWholeScreen);
}

void Graph::ResetState() {
  pen_ = 15;
  fill_pattern_ = SolidFill;
  fill_color_ = 15;
  bk_color_ = 0;
  view_ = ViewPortType{};
  UpdateClip();
}

void Graph::UpdateClip() {
  clip_ = view_.Clip ? ClipRect{view_.X1, view_.Y1, view_.X2, view_.Y2} : ClipRect{};
  if (repairing_) {
    clip_.X1 = std::max(clip_.X1, repair_.X1);
    clip_.Y1 = std::max(clip_.Y1, repair_.Y1);
    clip_.X2 = std::min(clip_.X2, repair_.X2);
    clip_.Y2 = std::min(clip_.Y2, repair_.Y2);
  }
}

void Graph::Touched(i64 x1, i64 y1, i64 x2, i64 y2) {
  ++draw_calls_;
  // A repair writes only inside the damage, which BeginRepair already counted as changed.
  if (repairing_) return;
  const ScreenRect r{static_cast<int>(std::max<i64>(std::min(x1, x2), clip_.X1)),
                     static_cast<int>(std::max<i64>(std::min(y1, y2), clip_.Y1)),
                     static_cast<int>(std::min<i64>(std::max(x1, x2), clip_.X2)),
                     static_cast<int>(std::min<i64>(std::max(y1, y2), clip_.Y2))};
  if (r.Empty()) return;
  damage_.Add(r);
  if (!changed_rect_.Holds(r)) changed_rect_ = Union(changed_rect_, r);
}

void Graph::AddDamage(const ScreenRect& r) {
  damage_.Add(Intersection(r, kWholeScreen));
}

void Graph::BeginRepair(const ScreenRect& r) {
  repair_ = r;
  repairing_ = true;
  UpdateClip();
  changed_rect_ = Union(changed_rect_, Intersection(r, kWholeScreen));
}

void Graph::EndRepair() {
  repairing_ = false;
  UpdateClip();
}

void Graph::StoreMasked(const ScreenRect& r, const std::uint8_t* source, int stride) {
  if (r.Empty()) return;
  Touched(r.X1, r.Y1, r.X2, r.Y2);
  const int x1 = std::max(r.X1, clip_.X1), x2 = std::min(r.X2, clip_.X2);
  const int y1 = std::max(r.Y1, clip_.Y1), y2 = std::min(r.Y2, clip_.Y2);
  for (int y = y1; y <= y2; ++y) {
    const std::uint8_t* row = source + static_cast<std::ptrdiff_t>(y - r.Y1) * stride;
    for (int x = x1; x <= x2; ++x) {
      const std::uint8_t v = row[x - r.X1];
      if (v == kKeepPixel) continue;
      PutPixelClipped(x, y, static_cast<std::uint8_t>(v & 0x0F));
    }
  }
}

void Graph::InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view /*path*/) {
  ResetState();
  pixels_.fill(0);
  changed_ = true;
  changed_rect_ = kWholeScreen;
  damage_.Add(kWholeScreen);
  // A second start while graphics are on keeps the display that is already open.
  if (!open_) open_ = display_.Open();
  if (!open_) {
    result_ = grNotDetected;
    return;
  }
  result_ = grOk;
  driver = 9;  // VGA
  mode = 2;    // VGAHi, 640 x 480 x 16
}

std::int16_t Graph::GraphResult() {
  const std::int16_t result = result_;
  result_ = grOk;
  return result;
}

void Graph::CloseGraph() {
  if (!open_) return;
  display_.Close();
  open_ = false;
}

void Graph::SetBkColor(std::uint16_t colour) {
  if (colour >= 16 || colour == bk_color_) return;
  bk_color_ = colour;
  // Palette entry 0 changes the whole picture, and how selected figures look.
  changed_ = true;
  changed_rect_ = kWholeScreen;
  damage_.Add(kWholeScreen);
}

void Graph::GetAspectRatio(std::uint16_t& xasp, std::uint16_t& yasp) const {
  xasp = 10000;
  yasp = 10000;
}

// Pattern 0 (empty) fills with the background, colour number 0; every other pattern fills
// solid in the fill colour.
void Graph::SetFillStyle(std::uint16_t pattern, std::uint16_t colour) {
  fill_pattern_ = pattern;
  fill_color_ = colour;
}

void Graph::Bar(int x1, int y1, int x2, int y2) {
  const i64 left = std::max<i64>(i64{view_.X1} + std::min(x1, x2), clip_.X1);
  const i64 right = std::min<i64>(i64{view_.X1} + std::max(x1, x2), clip_.X2);
  const i64 top = std::max<i64>(i64{view_.Y1} + std::min(y1, y2), clip_.Y1);
  const i64 bottom = std::min<i64>(i64{view_.Y1} + std::max(y1, y2), clip_.Y2);
  if (left > right || top > bottom) return;
  Touched(left, top, right, bottom);
  const std::uint8_t colour = fill_pattern_ == 0 ? 0 : ColourIndex(fill_color_);
  for (i64 y = top; y <= bottom; ++y) {
    FillSpan(static_cast<int>(y), static_cast<int>(left), static_cast<int>(right), colour);
  }
}

void Graph::Line(int x1, int y1, int x2, int y2) {
  Touched(i64{view_.X1} + x1, i64{view_.Y1} + y1, i64{view_.X1} + x2, i64{view_.Y1} + y2);
  DrawLine(i64{view_.X1} + x1, i64{view_.Y1} + y1, i64{view_.X1} + x2, i64{view_.Y1} + y2,
           ColourIndex(pen_));
}

void Graph::Rectangle(int x1, int y1, int x2, int y2) {
  const i64 l = i64{view_.X1} + x1, t = i64{view_.Y1} + y1;
  const i64 r = i64{view_.X1} + x2, b = i64{view_.Y1} + y2;
  Touched(l, t, r, b);
  const std::uint8_t colour = ColourIndex(pen_);
  DrawLine(l, t, r, t, colour);
  DrawLine(r, t, r, b, colour);
  DrawLine(r, b, l, b, colour);
  DrawLine(l, b, l, t, colour);
}

void Graph::Circle(int x, int y, int radius) {
  const i64 cr = radius < 0 ? -i64{radius} : i64{radius};
  Touched(i64{view_.X1} + x - cr, i64{view_.Y1} + y - cr, i64{view_.X1} + x + cr,
          i64{view_.Y1} + y + cr);
  DrawEllipse(i64{view_.X1} + x, i64{view_.Y1} + y, 0, 0, false, radius, radius, ColourIndex(pen_));
}

void Graph::Ellipse(int x, int y, std::uint16_t start, std::uint16_t end, int xradius,
                    int yradius) {
  const i64 rx = xradius < 0 ? -i64{xradius} : i64{xradius};
  const i64 ry = yradius < 0 ? -i64{yradius} : i64{yradius};
  Touched(i64{view_.X1} + x - rx, i64{view_.Y1} + y - ry, i64{view_.X1} + x + rx,
          i64{view_.Y1} + y + ry);
  const ArcAngles angles = ReadAngles(start, end);
  DrawEllipse(i64{view_.X1} + x, i64{view_.Y1} + y, angles.From, angles.To, angles.SinglePoint,
              xradius, yradius, ColourIndex(pen_));
}

void Graph::DrawLine(i64 x1, i64 y1, i64 x2, i64 y2, std::uint8_t colour) {
  const auto inside = [&](i64 x, i64 y) {
    return x >= clip_.X1 && x <= clip_.X2 && y >= clip_.Y1 && y <= clip_.Y2;
  };
  if (inside(x1, y1) && inside(x2, y2)) {
    if (StoreVisibleLine(pixels_.data(), x1, y1, x2, y2, colour)) changed_ = true;
    return;
  }
  RasteriseLine(
      x1, y1, x2, y2, ToWindow(clip_.X1, clip_.Y1, clip_.X2, clip_.Y2),
      [&](i64 x, i64 y) { PutPixelClipped(static_cast<int>(x), static_cast<int>(y), colour); });
}

void Graph::DrawEllipse(i64 cx, i64 cy, int start, int end, bool single_point, i64 xradius,
                        i64 yradius, std::uint8_t colour) {
  const u64 a = RadiusMagnitude(xradius), b = RadiusMagnitude(yradius);
  const i64 sa = static_cast<i64>(a), sb = static_cast<i64>(b);
  constexpr u64 kSmall = u64{1} << 15;
  if (!single_point && a >= 1 && b >= 1 && a <= kSmall && b <= kSmall && cx - sa >= clip_.X1 &&
      cx + sa <= clip_.X2 && cy - sb >= clip_.Y1 && cy + sb <= clip_.Y2) {
    std::uint8_t* const centre = pixels_.data() + cy * kStride + cx;
    if (start == end ? StoreVisibleWholeEllipse(centre, sa, sb, colour)
                     : StoreVisibleArc(centre, start, end, a, b, colour))
      changed_ = true;
    return;
  }
  const raster::Window clip = ToWindow(clip_.X1, clip_.Y1, clip_.X2, clip_.Y2);
  if (!single_point && a >= 1 && b >= 1 && a <= kSmallCut && b <= kSmallCut) {
    // Every point lies within the ellipse's box.
    if (cx + sa < clip.X1 || cx - sa > clip.X2 || cy + sb < clip.Y1 || cy - sb > clip.Y2) return;
    if (StoreCutSmallEllipse(pixels_.data(), cx, cy, start, end, a, b, clip, colour))
      changed_ = true;
    return;
  }
  RasteriseEllipse<false>(
      cx, cy, start, end, single_point, xradius, yradius, clip,
      [&](i64 x, i64 y) { PutPixelClipped(static_cast<int>(x), static_cast<int>(y), colour); });
}

void Graph::SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
  // A port that is empty or leaves the screen is refused and the current one kept.
  if (x1 < 0 || y1 < 0 || x2 > GetMaxX() || y2 > GetMaxY() || x1 > x2 || y1 > y2) return;
  view_ = ViewPortType{x1, y1, x2, y2, clip};
  UpdateClip();
}

void Graph::ClearViewPort() {
  Touched(view_.X1, view_.Y1, view_.X2, view_.Y2);
  for (int y = view_.Y1; y <= view_.Y2; ++y) FillSpan(y, view_.X1, view_.X2, 0);
}

void Graph::OutTextXY(int x, int y, std::string_view text) {
  const i64 left = i64{view_.X1} + x, top = i64{view_.Y1} + y;
  const i64 row0 = std::max<i64>(top, clip_.Y1), row1 = std::min<i64>(top + 7, clip_.Y2);
  if (row0 > row1 || text.empty()) return;
  Touched(left, row0, left + 8 * static_cast<i64>(text.size()) - 1, row1);
  // Only the characters whose cells reach into the clip rectangle are looked at.
  const i64 first = std::max<i64>(0, CeilDiv(clip_.X1 - left - 7, 8));
  const i64 last = std::min<i64>(static_cast<i64>(text.size()) - 1, FloorDiv(clip_.X2 - left, 8));
  const std::uint8_t colour = ColourIndex(pen_);
  for (i64 i = first; i <= last; ++i) {
    const auto& glyph = Glyph8x8(static_cast<unsigned char>(text[static_cast<std::size_t>(i)]));
    const i64 cell = left + 8 * i;
    for (i64 row = row0; row <= row1; ++row) {
      const std::uint8_t bits = glyph[static_cast<std::size_t>(row - top)];
      for (int column = 0; column < 8; ++column) {
        // Cells reach at most 7 pixels past the clip rectangle, so the column fits an int;
        // PutPixelClipped cuts it.
        if ((bits & (0x80 >> column)) != 0) {
          PutPixelClipped(static_cast<int>(cell + column), static_cast<int>(row), colour);
        }
      }
    }
  }
}

std::uint8_t Graph::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
  return pixels_[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
}

Palette Graph::ShownPalette() const {
  Palette shown = VgaPalette();
  shown[0] = VgaPalette()[bk_color_];
  return shown;
}

bool Graph::TakeChanged() {
  const bool changed = changed_;
  changed_ = false;
  changed_rect_ = ScreenRect{};
  return changed;
}

// The mark is set only when a stored number really changes, so redrawing an unchanged
// scene leaves nothing to present.
void Graph::PutPixelClipped(int x, int y, std::uint8_t colour) {
  if (x < clip_.X1 || x > clip_.X2 || y < clip_.Y1 || y > clip_.Y2) return;
  std::uint8_t& pixel =
      pixels_[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
  changed_ = changed_ || pixel != colour;
  pixel = colour;
}

void Graph::FillSpan(int y, int x1, int x2, std::uint8_t colour) {
  std::uint8_t* const begin = pixels_.data() + static_cast<std::size_t>(y) * kScreenWidth + x1;
  std::uint8_t* const end = begin + (x2 - x1 + 1);
  if (!changed_)
    changed_ = std::find_if(begin, end, [&](std::uint8_t p) { return p != colour; }) != end;
  std::memset(begin, colour, static_cast<std::size_t>(end - begin));
}

}  // namespace figedit
