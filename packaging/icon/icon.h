// The program's icon, drawn on the editor's own surface: a few figures on the editor's dark
// grey, the colour square and the pointer square, scaled to the size asked for.
#pragma once

namespace figedit {

class Graph;

// Draws the icon into the square from (0, 0) to (size - 1, size - 1) of the screen, and
// nowhere else; size is 1 to 480.
void DrawIcon(Graph& g, int size);

}  // namespace figedit
