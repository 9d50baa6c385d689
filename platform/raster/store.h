// The stores of the fast paths: they write the framebuffer directly, without the surface's
// per-pixel checks, for figures known to lie inside the clip rectangle (DirectStore) or cut
// point by point to it (CutStore). Each keeps the changed mark in a local and reports it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/raster/integer.h"
#include "platform/raster/raster.h"

// Forces inlining whatever the optimiser thinks, on functions and on lambdas alike (lambdas
// take the attribute only in this spelling). The per-point callbacks of the direct stores
// need it: a call would force the changed mark they update out of its register, and every
// pixel store (a byte store may alias it) would then reload it.
#define FIGEDIT_ALWAYS_INLINE __attribute__((always_inline))

namespace figedit::raster {

// The framebuffer's row stride: the screen's width.
inline constexpr std::ptrdiff_t kStride = 640;

// Stores for figures known to lie inside the clip rectangle: no bounds checks, and the
// changed mark kept in a local (byte stores may alias any member, so a member would be
// reloaded and written back after every pixel). With kTrack the store works out whether a
// pixel changed; without it, for a surface whose changed mark is already set (the usual
// case: a redraw's first erasing sets it), it only stores, and Changed() stays false.
template <bool kTrack>
class DirectStore {
 public:
  explicit DirectStore(std::uint8_t colour) : colour_(colour) {}
  FIGEDIT_ALWAYS_INLINE void Put(std::uint8_t* p) {
    if constexpr (kTrack) changed_ |= *p != colour_;
    *p = colour_;
  }
  // n pixels from p on: one comparison pass while nothing has changed yet, then a fill.
  void Span(std::uint8_t* p, std::size_t n) {
    if constexpr (kTrack) {
      if (!changed_)
        changed_ = std::find_if(p, p + n, [&](std::uint8_t v) { return v != colour_; }) != p + n;
    }
    std::memset(p, colour_, n);
  }
  bool Changed() const { return changed_; }

 private:
  std::uint8_t colour_;
  bool changed_ = false;
};

// Stores points given as offsets from a centre (y upwards) that fall inside the window.
// Always inlined, so the changed mark stays in a register.
template <bool kTrack>
struct CutStore {
  DirectStore<kTrack> Store;
  std::uint8_t* Screen;
  i64 Cx, Cy;
  raster::Window W;

  FIGEDIT_ALWAYS_INLINE void Put(i64 x, i64 y) {
    const i64 sx = Cx + x, sy = Cy - y;
    if (sx >= W.X1 && sx <= W.X2 && sy >= W.Y1 && sy <= W.Y2) Store.Put(Screen + sy * kStride + sx);
  }
};

}  // namespace figedit::raster
