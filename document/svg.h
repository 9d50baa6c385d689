// The figures of a drawing as an SVG picture: the background as a rectangle, then each
// figure in list order (the order the editor draws them, so older figures lie on top) in the
// colour it shows in, at its exact coordinates. The traces that erasing left on the screen
// are not figures and are not in it.
#pragma once

#include <string>

#include "figurelist/figure_list.h"
#include "platform/graph.h"

namespace figedit {

std::string DrawingSvg(const FigureList& list, const Graph& graph);

}  // namespace figedit
