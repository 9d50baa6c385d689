// The exact ellipse: any radii up to the int range, each raster point computed directly
// from an exact integer test, so drawing can start anywhere on the curve and a clip rectangle
// costs only the points inside it plus a binary search.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/raster/integer.h"

namespace figedit::raster {

// Exact products of two 64-bit numbers for the ellipse's comparisons, whose terms reach
// 2^126 for the largest radii. Built from 32-bit halves so every compiler agrees.
struct U128 {
  u64 hi;
  u64 lo;
};

inline U128 Mul(u64 a, u64 b) {
  const u64 a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32;
  const u64 b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
  const u64 ll = a_lo * b_lo, lh = a_lo * b_hi, hl = a_hi * b_lo, hh = a_hi * b_hi;
  const u64 mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFFu)};
}

inline bool LessEq(U128 x, U128 y) {
  return x.hi < y.hi || (x.hi == y.hi && x.lo <= y.lo);
}

// Radii are used as magnitudes; the largest int magnitude keeps every product below in range.
inline u64 RadiusMagnitude(i64 r) {
  const i64 limit = std::numeric_limits<int>::max();
  return static_cast<u64>(std::min(r < 0 ? -r : r, limit));
}

// p * sqrt(q^2 - n^2) / q rounded half up, for 0 <= n <= q, 0 < q, p < 2^31: the height of
// an ellipse with radii q (along n) and p at offset n. Doubles give the answer unless it is
// within a hair of a half, where an exact integer comparison decides.
u64 ScaledRoot(u64 p, u64 q, u64 n);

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

}  // namespace figedit::raster
