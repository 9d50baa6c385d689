/*
 * Builds the picture as text by walking the figure list and turning a figure into one SVG element.
 * DrawingSvg writes the frame and background; Element picks the shape by kind and hands ellipses
 * to Arc, while Pen and Colour settle the stroke. Figure coordinates name pixels, so positions
 * pass through At, which shifts them to pixel centres, and lengths do not.
 */
#include "document/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/raster/arc.h"

namespace figedit {

namespace {

// Pixel (x, y) covers the square from (x, y) to (x + 1, y + 1): outlines one pixel wide run
// through the pixels' centres.
std::string Num(double v) {
  // Six significant digits without trailing zeros: 100.5 stays 100.5 and 320.0 becomes 320.
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}
std::string At(double v) {
  return Num(v + 0.5);
}

std::string Colour(const Palette& palette, std::uint16_t colour) {
  // The mask keeps the index within 0 to 15. The 8 bytes hold the # sign, six hex digits and the
  // terminator, enough while a component is at most 255.
  const Rgb c = palette[colour & 15];
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.R, c.G, c.B);
  return text;
}

// The pen a figure is drawn with: white when selected, except in Color mode.
std::uint16_t Pen(const Figure& f, std::uint16_t background) {
  constexpr std::uint16_t kWhite = 15;
  // A selected figure in the background colour keeps that colour, so being selected does not make
  // it appear.
  return f.Selected && f.ModifType != kColorMode && f.Color != background ? kWhite : f.Color;
}

std::string Arc(const Figure& f, std::uint16_t start, std::uint16_t end, const std::string& pen) {
  const double rx = std::abs(static_cast<double>(f.W));
  const double ry = std::abs(static_cast<double>(f.H));
  const raster::ArcAngles angles = raster::ReadAngles(start, end);
  const double pi = std::acos(-1.0);
  // Angles are in degrees. Subtracting the sine for y turns the axis over, so 90 degrees lies
  // above the centre.
  const auto x_at = [&](int degrees) { return f.X + rx * std::cos(degrees * pi / 180); };
  const auto y_at = [&](int degrees) { return f.Y - ry * std::sin(degrees * pi / 180); };
  // A single point becomes a filled unit square. The 0.5 taken off cancels the one At adds, which
  // leaves the pixel's corner: 100.3 rounds to 100 and is written as 100.
  if (angles.SinglePoint) {
    return "<rect x=\"" + At(std::round(x_at(angles.From)) - 0.5) + "\" y=\"" +
           At(std::round(y_at(angles.From)) - 0.5) + "\" width=\"1\" height=\"1\" fill=\"" + pen +
           "\"/>\n";
  }
  // Adding 360 before the remainder handles arcs through 0 degrees: 350 to 10 gives 20. Equal
  // angles, or 0 to 360, give 0 and mean the full ellipse, which needs its own element because an
  // SVG arc between equal points draws nothing.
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

std::string Element(const Figure& f, const Palette& palette, std::uint16_t background) {
  const std::string pen = Colour(palette, Pen(f, background));
  const int x2 = f.X + f.W;
  const int y2 = f.Y + f.H;
  switch (f.Kind()) {
    case kLineKind:
      return "<line x1=\"" + At(f.X) + "\" y1=\"" + At(f.Y) + "\" x2=\"" + At(x2) + "\" y2=\"" +
             At(y2) + "\" stroke=\"" + pen + "\"/>\n";
    case kRectKind:
      // W and H may be negative, which SVG does not allow for a size: X 100 with W -30 gives x
      // 70.5 and width 30.
      return "<rect x=\"" + At(std::min<int>(f.X, x2)) + "\" y=\"" + At(std::min<int>(f.Y, y2)) +
             "\" width=\"" + std::to_string(std::abs(f.W)) + "\" height=\"" +
             std::to_string(std::abs(f.H)) + "\" fill=\"none\" stroke=\"" + pen + "\"/>\n";
    case kCircleKind:
      // The radius comes from W alone; H plays no part.
      return "<circle cx=\"" + At(f.X) + "\" cy=\"" + At(f.Y) + "\" r=\"" +
             std::to_string(std::abs(f.W)) + "\" fill=\"none\" stroke=\"" + pen + "\"/>\n";
    case kEllipseKind: {
      const DrawState state = f.State();
      return Arc(f, state.Start, state.End, pen);
    }
    // A kind without a case adds nothing to the picture.
    default:
      return {};
  }
}

}  // namespace

std::string DrawingSvg(const FigureList& list, const Graph& graph) {
  const Palette palette = graph.ShownPalette();
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"480\" "
      "viewBox=\"0 0 640 480\" stroke-width=\"1\">\n";
  svg +=
      "<rect x=\"0\" y=\"0\" width=\"640\" height=\"480\" fill=\"" + Colour(palette, 0) + "\"/>\n";
  for (const ListNode* node = list.Head(); node != nullptr; node = node->Next.get()) {
    // Nodes without a figure are skipped. SVG paints in document order, so later nodes cover
    // earlier ones.
    if (node->Fig) svg += Element(*node->Fig, palette, graph.GetBkColor());
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace figedit
