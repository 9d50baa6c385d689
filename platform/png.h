// Writes the surface as a PNG through the palette it shows, for looking at a scene and for
// tests that fail.
#pragma once

#include <string>

namespace figedit {

class Graph;

// True when the file was written.
bool WritePng(const Graph& surface, const std::string& path);

}  // namespace figedit
