// figedit_replay_node RECORDING OUT.ppm: the browser build's editor and surface, run by node,
// replay a recording as `figedit --replay --png` does and write its last picture as a binary
// PPM, so the test command can compare what the page's code draws with the native builds.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "platform/graph.h"
#include "replay/recording_source.h"
#include "replay/replayer.h"

int main(int argc, char** argv) {
  using namespace figedit;
  if (argc != 3) {
    std::fprintf(stderr, "usage: figedit_replay_node RECORDING OUT.ppm\n");
    return 64;
  }
  LoadedRecording loaded;
  if (LoadRecording(argv[1], loaded, std::cerr) != LoadResult::Loaded) return 65;
  // 300 KB: on the heap, as every framebuffer is, since the stack of a program em++ builds is
  // 64 KB.
  const auto pixels = std::make_unique<Graph::Framebuffer>();
  Palette palette{};
  bool shown = false;
  const ReplayResult result =
      ReplayHeadless(*loaded.Source, loaded.Summary, [&](const Graph& surface) {
        *pixels = surface.Pixels();
        palette = surface.ShownPalette();
        shown = true;
      });
  if (result.ExitCode != 0 || !shown) return result.ExitCode != 0 ? result.ExitCode : 1;
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << "P6\n" << kScreenWidth << ' ' << kScreenHeight << "\n255\n";
  for (const std::uint8_t colour : *pixels) {
    const Rgb& rgb = palette[colour & 15u];
    out.put(static_cast<char>(rgb.R)).put(static_cast<char>(rgb.G)).put(static_cast<char>(rgb.B));
  }
  return out.flush() ? 0 : 73;
}
