// The fast paths for the editor's ellipses and arcs, radii 1 to 2^15 (to 2^10 when cut): one
// quadrant stepped in 64-bit integers by differences kept up to date with additions, the
// quadrant's points cached per pair of small radii, and the stores that mirror them straight
// into the framebuffer. Each lights exactly what RasteriseEllipse (ellipse.h) lights and,
// with track, returns whether a pixel changed; without, for a surface already marked
// changed, it only stores (and returns false).
#pragma once

#include <cstdint>

#include "platform/raster/integer.h"
#include "platform/raster/raster.h"

namespace figedit::raster {

// The largest radii the visible stores take.
inline constexpr u64 kSmallVisible = u64{1} << 15;

// A whole ellipse of radii 1 to 2^15 lying inside the clip rectangle, about the centre
// pixel: one quadrant stepped and mirrored, stores without bounds checks.
bool StoreVisibleWholeEllipse(std::uint8_t* centre, i64 a, i64 b, std::uint8_t colour, bool track);

// An arc of radii 1 to 2^15 lying inside the clip rectangle, about the centre pixel: as a
// whole ellipse, with the quadrants wholly on or off the arc decided once. Lights the pixels
// RasteriseEllipse lights.
bool StoreVisibleArc(std::uint8_t* centre, int start, int end, u64 ua, u64 ub, std::uint8_t colour,
                     bool track);

// A small ellipse or arc (radii 1 to 2^10) that the clip rectangle cuts, as a redraw bounded
// to a little damage sees most figures: its quadrant's points are visited whole (the cached
// quadrant points for the editor's radii, else stepped: a few thousand points at most,
// cheaper than searching for the visible part) and each mirrored point is cut to the
// rectangle. Lights what RasteriseEllipse lights.
inline constexpr u64 kSmallCut = u64{1} << 10;
bool StoreCutSmallEllipse(std::uint8_t* screen, i64 cx, i64 cy, int start, int end, u64 ua, u64 ub,
                          const Window& w, std::uint8_t colour, bool track);

}  // namespace figedit::raster
