// Helpers for tests that read the framebuffer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graph.h"

namespace figedit::test {

// A text picture of a screen region, one hex digit per pixel (the colour number), rows
// separated by line breaks. Corners are inclusive.
std::string Picture(const Graph& g, int x1, int y1, int x2, int y2);

// How many pixels of the region hold the colour number.
int CountPixels(const Graph& g, std::uint8_t colour, int x1 = 0, int y1 = 0,
                int x2 = kScreenWidth - 1, int y2 = kScreenHeight - 1);

// How many pixels of the whole screen differ from colour number 0.
int CountNonZero(const Graph& g);

// Writes the screen as a PNG under the test artifacts folder (build/test-artifacts) and
// returns its path; for tests to call when they fail.
std::string SaveArtifact(const Graph& g, const std::string& name);

}  // namespace figedit::test
