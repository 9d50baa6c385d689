/*
 * Finds where two screens differ and describes it as text, with an empty string meaning they are
 * equal. Each public function handles equality first, then passes Difference three callbacks that
 * compare, print and draw a pixel. Difference itself sees only pixel indexes, counted row by row
 * from the top left, so one routine serves both colour numbers and RGB triples.
 */
#include "tests/support/frame_difference.h"

#include <algorithm>
#include <cstddef>
#include <sstream>

namespace figedit::test {

namespace {

constexpr int kAcross = 12;  // the pictures reach this far left and right of the pixel
constexpr int kAbove = 3;    // and this far up and down

// The difference of two screens whose pixel i compares with same(i), reads as value(i) in
// the message and as glyph(expected_side, i) in the pictures.
template <class Same, class Value, class Glyph>
std::string Difference(const Same& same, const Value& value, const Glyph& glyph) {
  constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
  std::size_t first = 0, count = 0;
  for (std::size_t i = 0; i < kPixels; ++i) {
    // The count is raised only for a differing pixel, and its old value is 0 just once, so first
    // keeps the earliest index while counting goes on.
    if (!same(i) && count++ == 0) first = i;
  }
  if (count == 0) return {};
  // Undoes the row-by-row numbering: on a screen 640 wide, index 1300 is x 20, y 2.
  const int x = static_cast<int>(first % kScreenWidth), y = static_cast<int>(first / kScreenWidth);
  std::ostringstream out;
  out << count << " pixels differ; the first at (" << x << "," << y << "): expected "
      << value(true, first) << ", got " << value(false, first) << "\n";
  const auto picture = [&](bool expected) {
    std::string text;
    // The window is cut at the screen's edges, which keeps the index in range: around (0,0) it
    // shows 4 rows of 13 pixels instead of 7 of 25.
    for (int py = std::max(0, y - kAbove); py <= std::min(kScreenHeight - 1, y + kAbove); ++py) {
      text += "  ";
      for (int px = std::max(0, x - kAcross); px <= std::min(kScreenWidth - 1, x + kAcross); ++px)
        text += glyph(expected,
                      static_cast<std::size_t>(py) * kScreenWidth + static_cast<std::size_t>(px));
      text += '\n';
    }
    return text;
  };
  out << "expected around it:\n" << picture(true) << "actual:\n" << picture(false);
  return out.str();
}

}  // namespace

std::string FrameDifference(const Graph::Framebuffer& expected, const Graph::Framebuffer& actual) {
  if (expected == actual) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  // Comparison and message use the whole byte, but the digit only its low four bits, which keeps
  // the table lookup in range: 19 prints as 19 and is drawn as 3.
  return Difference(
      [&](std::size_t i) { return expected[i] == actual[i]; },
      [&](bool e, std::size_t i) { return std::to_string((e ? expected : actual)[i]); },
      [&](bool e, std::size_t i) { return kHex[(e ? expected : actual)[i] & 0x0F]; });
}

std::string RgbDifference(const std::vector<std::uint8_t>& expected,
                          const std::vector<std::uint8_t>& actual) {
  constexpr std::size_t kBytes = static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3;
  // The callbacks index three bytes per pixel without checking bounds, so wrong sizes must be
  // turned away before they run.
  if (expected.size() != kBytes || actual.size() != kBytes) {
    return "the pictures are " + std::to_string(expected.size()) + " and " +
           std::to_string(actual.size()) + " bytes, not " + std::to_string(kBytes);
  }
  if (expected == actual) return {};
  const auto same = [&](std::size_t i) {
    return std::equal(expected.begin() + static_cast<std::ptrdiff_t>(3 * i),
                      expected.begin() + static_cast<std::ptrdiff_t>(3 * i + 3),
                      actual.begin() + static_cast<std::ptrdiff_t>(3 * i));
  };
  return Difference(
      same,
      [&](bool e, std::size_t i) {
        const std::vector<std::uint8_t>& v = e ? expected : actual;
        return "rgb " + std::to_string(v[3 * i]) + "," + std::to_string(v[3 * i + 1]) + "," +
               std::to_string(v[3 * i + 2]);
      },
      [&](bool, std::size_t i) { return same(i) ? '.' : 'X'; });
}

}  // namespace figedit::test
