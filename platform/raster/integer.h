// Whole-number helpers the rasteriser's exact arithmetic shares.
#pragma once

#include <cstdint>

namespace figedit::raster {

using i64 = std::int64_t;
using u64 = std::uint64_t;

// Division rounding towards minus and plus infinity; d > 0.
inline i64 FloorDiv(i64 n, i64 d) {
  const i64 q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}
inline i64 CeilDiv(i64 n, i64 d) {
  return -FloorDiv(-n, d);
}

}  // namespace figedit::raster
