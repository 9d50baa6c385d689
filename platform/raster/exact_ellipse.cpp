/*
 * Rounds an ellipse coordinate in doubles, then settles near-ties by stepping the candidate
 * against an exact 128-bit comparison.
 */
#include "platform/raster/exact_ellipse.h"

#include <cmath>

namespace figedit::raster {

u64 ScaledRoot(u64 p, u64 q, u64 n) {
  const u64 rest = (q - n) * (q + n);
  const double t =
      static_cast<double>(p) * std::sqrt(static_cast<double>(rest)) / static_cast<double>(q);
  const double shifted = t + 0.5;
  const double whole = std::floor(shifted);
  u64 v = whole <= 0 ? 0 : std::min<u64>(p, static_cast<u64>(whole));
  const double frac = shifted - whole;
  const double margin = 1e-12 * (t + 1.0);
  // A frac near 0 or 1 puts t beside a half, where rounding error could leave v off by one.
  if (frac > margin && frac < 1.0 - margin) return v;
  // v is the number of v' >= 1 with q (2v' - 1) <= 2 p sqrt(rest), squared.
  const U128 rhs = Mul((2 * p) * (2 * p), rest);
  // Needs w >= 1, as 2 * w - 1 would wrap at zero; both loops ensure it.
  const auto within = [&](u64 w) {
    const u64 odd = 2 * w - 1;
    return LessEq(Mul(q * q, odd * odd), rhs);
  };
  while (v > 0 && !within(v)) --v;
  while (v < p && within(v + 1)) ++v;
  return v;
}

}  // namespace figedit::raster
