// Where two pictures of the screen first differ, told so that a failing test or fuzzer shows
// where to look: how many pixels differ, the first one's place with both values, and a small
// text picture of each around it. Every picture comparison of the tests and fuzzers uses it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graph.h"

namespace figedit::test {

// Empty when the frames are equal; the pictures show each colour number as a hex digit.
std::string FrameDifference(const Graph::Framebuffer& expected, const Graph::Framebuffer& actual);

// The same for pictures as shown, three bytes a pixel (red, green, blue), the whole screen;
// the pictures mark the pixels that differ with X.
std::string RgbDifference(const std::vector<std::uint8_t>& expected,
                          const std::vector<std::uint8_t>& actual);

}  // namespace figedit::test
