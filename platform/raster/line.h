// Lines: Bresenham stepping that starts anywhere along the line, so a line cut to a window
// lights exactly the pixels of the whole one; the floating-point cut that brings far end
// points near the screen first; and the store of a line that lies wholly inside the clip
// rectangle.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/raster/integer.h"
#include "platform/raster/raster.h"
#include "platform/raster/store.h"

namespace figedit::raster {

// Lines whose end points lie further out than this are first cut, in floating point, to a
// box that still holds the screen with a wide margin, so the exact stepping below cannot
// overflow.
inline constexpr i64 kExactLineLimit = i64{1} << 28;
inline constexpr double kLineCutBox = static_cast<double>(i64{1} << 27);

// Cuts the segment to that box, rounding the new ends to whole pixels; false when nothing of
// it lies in the box.
inline bool CutToBox(i64& x1, i64& y1, i64& x2, i64& y2) {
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
void RasteriseLine(i64 x1, i64 y1, i64 x2, i64 y2, const Window& w, Plot plot) {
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

// A line whose ends (and so all of it) lie inside the clip rectangle, from the screen's
// first pixel: the same steps as StepLine over the whole length.
template <bool kTrack>
bool StoreVisibleLineWith(std::uint8_t* screen, i64 x1, i64 y1, i64 x2, i64 y2,
                          std::uint8_t colour) {
  DirectStore<kTrack> store(colour);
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

// With track, returns whether a pixel changed; without, for a surface already marked
// changed, only stores (and returns false).
inline bool StoreVisibleLine(std::uint8_t* screen, i64 x1, i64 y1, i64 x2, i64 y2,
                             std::uint8_t colour, bool track) {
  return track ? StoreVisibleLineWith<true>(screen, x1, y1, x2, y2, colour)
               : StoreVisibleLineWith<false>(screen, x1, y1, x2, y2, colour);
}

}  // namespace figedit::raster
