/*
 * Forwards both calls unchanged to the rasterisers that take any window, except that the ellipse's
 * 16-bit start and end are first read into the from, to and single-point values its rasteriser
 * works with.
 */
#include "platform/raster/raster.h"

#include "platform/raster/ellipse.h"
#include "platform/raster/line.h"

namespace figedit::raster {

void LinePixels(i64 x1, i64 y1, i64 x2, i64 y2, const Window& window, const Visit& visit) {
  RasteriseLine(x1, y1, x2, y2, window, visit);
}

std::uint64_t EllipsePixels(i64 cx, i64 cy, std::uint16_t start, std::uint16_t end, i64 xradius,
                            i64 yradius, const Window& window, const Visit& visit) {
  const ArcAngles angles = ReadAngles(start, end);
  return RasteriseEllipse<true>(cx, cy, angles.From, angles.To, angles.SinglePoint, xradius,
                                yradius, window, visit);
}

}  // namespace figedit::raster
