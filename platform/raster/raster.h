// The surface's rasteriser on a canvas of any size: the pixel sets that Graph's lines and
// ellipses light, cut to a window of any extent instead of the screen. These are the
// reference paths (exact stepping of the whole curve or line, cut to the window); tests and
// fuzzers use them to get a figure's whole, unclipped pixel set and to count the work an
// ellipse costs. Graph takes them too, except where a fast path of its own (other
// algorithms, checked against these pixels; see Graph::DrawLine and Graph::DrawEllipse)
// lights the same pixels for less.
#pragma once

#include <cstdint>
#include <functional>

namespace figedit::raster {

// Inclusive bounds in absolute coordinates (screen coordinates when it is the screen).
struct Window {
  std::int64_t X1;
  std::int64_t Y1;
  std::int64_t X2;
  std::int64_t Y2;
};

using Visit = std::function<void(std::int64_t x, std::int64_t y)>;

// The line Graph::Line lights between two absolute points, cut to the window.
void LinePixels(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                const Window& window, const Visit& visit);

// The ellipse or arc Graph::Ellipse lights for a centre in absolute coordinates and the same
// angle and radius arguments, cut to the window. A point may be visited more than once.
// Returns how many exact height and slope evaluations the drawing took: the measure of its
// work that does not depend on the machine.
std::uint64_t EllipsePixels(std::int64_t cx, std::int64_t cy, std::uint16_t start,
                            std::uint16_t end, std::int64_t xradius, std::int64_t yradius,
                            const Window& window, const Visit& visit);

}  // namespace figedit::raster
