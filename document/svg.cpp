/*
 * Writes the drawing as SVG text: the background rectangle first, since SVG paints in document
 * order, then what each figure's Svg returns for the colour that Pen picks and Colour turns into
 * hex.
 */
#include "document/svg.h"

#include <cstdio>

namespace figedit {

namespace {

// The mask keeps the index within sixteen colours; a hash, six digits and the terminator fill the
// eight bytes.
std::string Colour(const Palette& palette, std::uint16_t colour) {
  const Rgb c = palette[colour & 15];
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.R, c.G, c.B);
  return text;
}

// The pen a figure is drawn with: white when selected, except in Color mode.
std::uint16_t Pen(const Figure& f, std::uint16_t background) {
  // A selected figure in the background's colour is not turned white: it keeps that colour.
  return f.Selected && f.ModifType != kColorMode && f.Color != background ? kWhite : f.Color;
}

}  // namespace

std::string DrawingSvg(const FigureList& list, const Graph& graph) {
  const Palette palette = graph.ShownPalette();
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"480\" "
      "viewBox=\"0 0 " +
      std::to_string(kScreenWidth) + " " + std::to_string(kScreenHeight) +
      "\" stroke-width=\"1\">\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(kScreenWidth) + "\" height=\"" +
         std::to_string(kScreenHeight) + "\" fill=\"" + Colour(palette, 0) + "\"/>\n";
  for (const ListNode* node = list.Head(); node != nullptr; node = node->Next.get()) {
    if (node->Fig) svg += node->Fig->Svg(Colour(palette, Pen(*node->Fig, graph.GetBkColor())));
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace figedit
