// Writes the surface as a PNG through the palette it shows: for looking at a scene, for tests
// that fail, and for the program's icons.
#pragma once

#include <string>

namespace figedit {

class Graph;

// The whole screen. True when the file was written.
bool WritePng(const Graph& surface, const std::string& path);

// The w by h pixels from (x, y), which must lie on the screen. True when the file was written.
bool WritePng(const Graph& surface, const std::string& path, int x, int y, int w, int h);

}  // namespace figedit
