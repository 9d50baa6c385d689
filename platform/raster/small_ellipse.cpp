#include "platform/raster/small_ellipse.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "platform/raster/arc.h"
#include "platform/raster/store.h"

namespace figedit::raster {
namespace {

// Every point of one quadrant of an ellipse with radii 1 to 2^15 (offsets, y upwards), the
// points EllipseQuadrant visits over its whole quadrant, in the same order: those on the
// axes through axis(x, y), the others through inner(x, y). The exact tests are kept as
// differences updated by additions, so there is no set-up beyond a few products.
// Always inlined: the callers keep their changed mark in a local, which a call would force
// into memory, where every pixel store (a byte store may alias it) would reload it.
template <class Inner, class Axis>
FIGEDIT_ALWAYS_INLINE inline void StepSmallQuadrant(i64 a, i64 b, Inner inner, Axis axis) {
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

// The cached quadrant points: what StepSmallQuadrant visits for radii up to kCachedRadius,
// stepped once per pair of radii and per thread. The editor's figures are small and keep
// their radii, so most drawings read a short list of points instead of stepping the curve
// again.
constexpr i64 kCachedRadius = 32;

struct QuadrantPoint {
  std::int32_t X;
  std::int32_t Y;
};

struct CachedQuadrant {
  bool Made = false;
  std::vector<QuadrantPoint> Inner;
  std::vector<QuadrantPoint> Axis;
  // All of the points, axis points included, ordered by height: a clip cutting the
  // ellipse's rows selects a run of them.
  std::vector<QuadrantPoint> ByHeight;
};

const CachedQuadrant& CachedQuadrantOf(i64 a, i64 b) {
  thread_local std::vector<CachedQuadrant> cache(
      static_cast<std::size_t>(kCachedRadius * kCachedRadius));
  CachedQuadrant& q = cache[static_cast<std::size_t>((a - 1) * kCachedRadius + (b - 1))];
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
FIGEDIT_ALWAYS_INLINE inline void ForSmallQuadrant(i64 a, i64 b, Inner inner, Axis axis) {
  if (a > kCachedRadius || b > kCachedRadius) {
    StepSmallQuadrant(a, b, inner, axis);
    return;
  }
  const CachedQuadrant& q = CachedQuadrantOf(a, b);
  for (const QuadrantPoint p : q.Axis) axis(p.X, p.Y);
  for (const QuadrantPoint p : q.Inner) inner(p.X, p.Y);
}

// The points of one quadrant (axis points included) whose height lies in [low, high], in
// some order: a run of the cached quadrant points for the editor's radii, else all stepped and
// tested.
template <class Visit>
FIGEDIT_ALWAYS_INLINE inline void ForSmallQuadrantHeights(i64 a, i64 b, i64 low, i64 high,
                                                          Visit visit) {
  if (low > high || high < 0 || low > b) return;
  if (a > kCachedRadius || b > kCachedRadius) {
    const auto within = [&](i64 x, i64 y) FIGEDIT_ALWAYS_INLINE {
      if (y >= low && y <= high) visit(x, y);
    };
    StepSmallQuadrant(a, b, within, within);
    return;
  }
  const std::vector<QuadrantPoint>& points = CachedQuadrantOf(a, b).ByHeight;
  const auto first = std::lower_bound(points.begin(), points.end(), low,
                                      [](QuadrantPoint p, i64 y) { return p.Y < y; });
  for (auto p = first; p != points.end() && p->Y <= high; ++p) visit(p->X, p->Y);
}

// Steps the quadrant once and stores the inner points of the quadrants in kAll, and the
// points on the half-axes the arc holds. The mask is a constant in each instance, so the
// stores follow each other without a test between; the changed mark stays in a register.
template <bool kTrack, unsigned kAll>
bool StoreArcQuadrants(i64 a, i64 b, std::uint8_t* centre, std::uint8_t colour,
                       const ArcParts& parts) {
  DirectStore<kTrack> store(colour);
  const bool right = parts.Right, up = parts.Up, left = parts.Left, down = parts.Down;
  ForSmallQuadrant(
      a, b,
      [&](i64 x, i64 y) FIGEDIT_ALWAYS_INLINE {
        std::uint8_t* const row_up = centre - y * kStride;
        std::uint8_t* const row_down = centre + y * kStride;
        if constexpr ((kAll & 1u) != 0) store.Put(row_up + x);
        if constexpr ((kAll & 2u) != 0) store.Put(row_up - x);
        if constexpr ((kAll & 4u) != 0) store.Put(row_down - x);
        if constexpr ((kAll & 8u) != 0) store.Put(row_down + x);
      },
      [&](i64 x, i64 y) FIGEDIT_ALWAYS_INLINE {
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

template <bool kTrack, std::size_t... kMask>
constexpr std::array<ArcQuadrantStore, sizeof...(kMask)> ArcQuadrantStores(
    std::index_sequence<kMask...>) {
  return {&StoreArcQuadrants<kTrack, static_cast<unsigned>(kMask)>...};
}

// One instance per mask of whole quadrants, with and without working out the changed mark.
template <bool kTrack>
constexpr std::array<ArcQuadrantStore, 16> kArcQuadrantStores =
    ArcQuadrantStores<kTrack>(std::make_index_sequence<16>{});

// A whole ellipse of radii 1 to 2^15 lying inside the clip rectangle, about the centre
// pixel: one quadrant stepped and mirrored, stores without bounds checks.
template <bool kTrack>
bool VisibleWholeEllipse(std::uint8_t* centre, i64 a, i64 b, std::uint8_t colour) {
  DirectStore<kTrack> store(colour);
  // Offsets have y upwards; the screen's rows go down.
  const auto mirrored = [&](i64 x, i64 y) FIGEDIT_ALWAYS_INLINE {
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

// An arc of radii 1 to 2^15 lying inside the clip rectangle, about the centre pixel: as a
// whole ellipse, with the quadrants wholly on or off the arc decided once. Lights the pixels
// RasteriseEllipse lights.
template <bool kTrack>
bool VisibleArc(std::uint8_t* centre, int start, int end, u64 ua, u64 ub, std::uint8_t colour) {
  const i64 a = static_cast<i64>(ua), b = static_cast<i64>(ub);
  const ArcPlan plan = PlanArc(start, end, ua, ub);
  const std::optional<ArcFilter>& filter = plan.Filter;
  const ArcParts& parts = plan.Parts;
  bool changed = kArcQuadrantStores<kTrack>[parts.All](a, b, centre, colour, parts);
  DirectStore<kTrack> store(colour);
  const auto at = [&](i64 x, i64 y) FIGEDIT_ALWAYS_INLINE { return centre - y * kStride + x; };
  if (parts.Ask != 0) {
    // Quadrants an end lies in: each inner point is asked.
    const unsigned ask = parts.Ask;
    ForSmallQuadrant(
        a, b,
        [&](i64 x, i64 y) FIGEDIT_ALWAYS_INLINE {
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

template <bool kTrack>
bool CutSmallEllipse(std::uint8_t* screen, i64 cx, i64 cy, int start, int end, u64 ua, u64 ub,
                     const Window& w, std::uint8_t colour) {
  const i64 a = static_cast<i64>(ua), b = static_cast<i64>(ub);
  CutStore<kTrack> cut{DirectStore<kTrack>(colour), screen, cx, cy, w};
  const auto put = [&](i64 x, i64 y) FIGEDIT_ALWAYS_INLINE { cut.Put(x, y); };
  DirectStore<kTrack>& store = cut.Store;
  if (start == end) {
    // Only the heights whose rows above or below the centre meet the window are visited;
    // each half is then cut to the window's columns.
    ForSmallQuadrantHeights(a, b, cy - w.Y2, cy - w.Y1, [&](i64 x, i64 y) FIGEDIT_ALWAYS_INLINE {
      put(x, y);
      put(-x, y);
    });
    ForSmallQuadrantHeights(a, b, w.Y1 - cy, w.Y2 - cy, [&](i64 x, i64 y) FIGEDIT_ALWAYS_INLINE {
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
  const auto half = [&](int q0, bool tip) FIGEDIT_ALWAYS_INLINE {
    return [&, q0, tip](i64 x, i64 y) FIGEDIT_ALWAYS_INLINE {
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

}  // namespace

bool StoreVisibleWholeEllipse(std::uint8_t* centre, i64 a, i64 b, std::uint8_t colour, bool track) {
  return track ? VisibleWholeEllipse<true>(centre, a, b, colour)
               : VisibleWholeEllipse<false>(centre, a, b, colour);
}

bool StoreVisibleArc(std::uint8_t* centre, int start, int end, u64 ua, u64 ub, std::uint8_t colour,
                     bool track) {
  return track ? VisibleArc<true>(centre, start, end, ua, ub, colour)
               : VisibleArc<false>(centre, start, end, ua, ub, colour);
}

bool StoreCutSmallEllipse(std::uint8_t* screen, i64 cx, i64 cy, int start, int end, u64 ua, u64 ub,
                          const Window& w, std::uint8_t colour, bool track) {
  return track ? CutSmallEllipse<true>(screen, cx, cy, start, end, ua, ub, w, colour)
               : CutSmallEllipse<false>(screen, cx, cy, start, end, ua, ub, w, colour);
}

}  // namespace figedit::raster
