/*
 * Reads regions of the framebuffer as text or counts, and saves the whole screen as a picture.
 * Region loops include both corners, so a region whose second corner lies before the first gives
 * an empty result.
 */
#include "tests/support/surface_helpers.h"

#include <filesystem>

#include "platform/png.h"

namespace figedit::test {

std::string Picture(const Graph& g, int x1, int y1, int x2, int y2) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) out += kHex[g.GetPixel(x, y) & 0x0F];
    out += '\n';
  }
  return out;
}

int CountPixels(const Graph& g, std::uint8_t colour, int x1, int y1, int x2, int y2) {
  int count = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) count += g.GetPixel(x, y) == colour ? 1 : 0;
  return count;
}

int CountNonZero(const Graph& g) {
  int count = 0;
  for (const std::uint8_t p : g.Pixels()) count += p != 0 ? 1 : 0;
  return count;
}

std::string SaveArtifact(const Graph& g, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::current_path() / "test-artifacts";
  // With an error code, a folder that cannot be made does not throw; WritePng's result then
  // decides whether the path or the failure text is returned.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string path = (dir / (name + ".png")).string();
  return WritePng(g, path) ? path : std::string("(could not write ") + path + ")";
}

}  // namespace figedit::test
