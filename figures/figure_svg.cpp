// Each figure's SVG element: outlines one pixel wide through the pixels' centres, and the
// pixels themselves where an SVG shape of no size would show nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "figures/figure.h"
#include "platform/raster/arc.h"
#include "platform/raster/raster.h"

namespace figedit {

namespace {

// Pixel (x, y) covers the square from (x, y) to (x + 1, y + 1): outlines one pixel wide run
// through the pixels' centres.
std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}
std::string At(double v) {
  return Num(v + 0.5);
}

// Pixels from (x, y), w across and h down, filled as the picture fills them.
std::string Block(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
                  const std::string& pen) {
  return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
         std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" + pen + "\"/>\n";
}

// An ellipse or arc with a radius of 0 is flat: the picture lights pixels along one row or
// column (or one pixel), which an SVG ellipse or arc of no width would not show at all. They
// are given as the runs of pixels the picture lights.
std::string FlatArc(const Figure& f, std::uint16_t start, std::uint16_t end,
                    const std::string& pen) {
  const std::int64_t rx = std::abs(static_cast<std::int64_t>(f.W));
  const std::int64_t ry = std::abs(static_cast<std::int64_t>(f.H));
  std::vector<std::pair<std::int64_t, std::int64_t>> pixels;
  raster::EllipsePixels(f.X, f.Y, start, end, f.W, f.H,
                        raster::Window{f.X - rx, f.Y - ry, f.X + rx, f.Y + ry},
                        [&](std::int64_t x, std::int64_t y) { pixels.emplace_back(x, y); });
  // Along the column when it is one (the x radius 0), else along the row.
  const bool column = rx == 0;
  const auto along = [&](const std::pair<std::int64_t, std::int64_t>& p) {
    return column ? p.second : p.first;
  };
  std::sort(pixels.begin(), pixels.end(),
            [&](const auto& a, const auto& b) { return along(a) < along(b); });
  std::string out;
  std::size_t i = 0;
  while (i < pixels.size()) {
    std::size_t j = i + 1;
    while (j < pixels.size() && along(pixels[j]) <= along(pixels[j - 1]) + 1) ++j;
    const std::int64_t length = along(pixels[j - 1]) - along(pixels[i]) + 1;
    out += Block(pixels[i].first, pixels[i].second, column ? 1 : length, column ? length : 1, pen);
    i = j;
  }
  return out;
}

std::string Arc(const Figure& f, std::uint16_t start, std::uint16_t end, const std::string& pen) {
  if (f.W == 0 || f.H == 0) return FlatArc(f, start, end, pen);
  const double rx = std::abs(static_cast<double>(f.W));
  const double ry = std::abs(static_cast<double>(f.H));
  const raster::ArcAngles angles = raster::ReadAngles(start, end);
  const double pi = std::acos(-1.0);
  const auto x_at = [&](int degrees) { return f.X + rx * std::cos(degrees * pi / 180); };
  const auto y_at = [&](int degrees) { return f.Y - ry * std::sin(degrees * pi / 180); };
  if (angles.SinglePoint) {
    return "<rect x=\"" + At(std::round(x_at(angles.From)) - 0.5) + "\" y=\"" +
           At(std::round(y_at(angles.From)) - 0.5) + "\" width=\"1\" height=\"1\" fill=\"" + pen +
           "\"/>\n";
  }
  const int span = (angles.To - angles.From + 360) % 360;
  if (span == 0) {
    return "<ellipse cx=\"" + At(f.X) + "\" cy=\"" + At(f.Y) + "\" rx=\"" + Num(rx) + "\" ry=\"" +
           Num(ry) + "\" fill=\"none\" stroke=\"" + pen + "\"/>\n";
  }
  // Counter-clockwise on the screen, where y grows downwards: SVG's sweep flag 0.
  return "<path d=\"M " + At(x_at(angles.From)) + " " + At(y_at(angles.From)) + " A " + Num(rx) +
         " " + Num(ry) + " 0 " + (span > 180 ? "1" : "0") + " 0 " + At(x_at(angles.To)) + " " +
         At(y_at(angles.To)) + "\" fill=\"none\" stroke=\"" + pen + "\"/>\n";
}

}  // namespace

std::string LineFigure::Svg(const std::string& pen) const {
  // A line of no length is its one pixel, which an SVG line of no length would not show.
  if (W == 0 && H == 0) return Block(X, Y, 1, 1, pen);
  return "<line x1=\"" + At(X) + "\" y1=\"" + At(Y) + "\" x2=\"" + At(X + W) + "\" y2=\"" +
         At(Y + H) + "\" stroke=\"" + pen + "\"/>\n";
}

std::string RectFigure::Svg(const std::string& pen) const {
  const int x2 = X + W;
  const int y2 = Y + H;
  // A rectangle of no width or height is the line of pixels its sides cover; an SVG
  // rectangle of no width or height is not drawn at all.
  if (W == 0 || H == 0) {
    return Block(std::min<int>(X, x2), std::min<int>(Y, y2), std::abs(W) + 1, std::abs(H) + 1, pen);
  }
  return "<rect x=\"" + At(std::min<int>(X, x2)) + "\" y=\"" + At(std::min<int>(Y, y2)) +
         "\" width=\"" + std::to_string(std::abs(W)) + "\" height=\"" +
         std::to_string(std::abs(H)) + "\" fill=\"none\" stroke=\"" + pen + "\"/>\n";
}

std::string CircleFigure::Svg(const std::string& pen) const {
  // A circle of no radius is its centre pixel.
  if (W == 0) return Block(X, Y, 1, 1, pen);
  return "<circle cx=\"" + At(X) + "\" cy=\"" + At(Y) + "\" r=\"" + std::to_string(std::abs(W)) +
         "\" fill=\"none\" stroke=\"" + pen + "\"/>\n";
}

std::string EllipseFigure::Svg(const std::string& pen) const {
  const DrawState state = State();
  return Arc(*this, state.Start, state.End, pen);
}

}  // namespace figedit
