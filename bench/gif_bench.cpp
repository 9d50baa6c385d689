// A drawing's story as an animated GIF: a drawing of n inputs as a person makes one (figures
// added, the pointer moved, dragged, nudged with the keys, picked with Tab, modes and the
// background stepped) replayed into its GIF, beside the replay alone in the same iteration
// (the limit: what the GIF adds is the difference). Counters: the GIF's size and frames, and
// the PNG files of the same frames (each the whole picture, as --png writes it): their mean
// size over a sample of frames spread through the story, and that times the frames.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/gif_story.h"
#include "platform/graph.h"
#include "platform/null_ports.h"
#include "platform/png.h"
#include "replay/recording.h"
#include "replay/replayer.h"

namespace figedit {
namespace {

using Clock = std::chrono::steady_clock;

Recording PersonDrawing(int inputs) {
  Recording r;
  r.Seed = 77;
  std::uint32_t pass = 0;
  int x = 320;
  int y = 240;
  const auto mouse = [&](std::uint16_t buttons) {
    r.Inputs.push_back({++pass,
                        InputKind::Mouse,
                        3,
                        {buttons, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)}});
  };
  const auto key = [&](std::uint16_t code, std::uint16_t scan = 0) {
    r.Inputs.push_back(
        {++pass, InputKind::Key, static_cast<std::uint8_t>(code == 0 ? 2 : 1), {code, scan, 0}});
  };
  r.Inputs.push_back({0, InputKind::Mouse, 3, {0, 320, 240}});
  for (int round = 0; static_cast<int>(r.Inputs.size()) < inputs; ++round) {
    // A figure, the pointer to it, a drag of it, a few nudges and a change of mode.
    key(static_cast<std::uint16_t>("lrce"[round % 4]));
    for (int m = 0; m < 12; ++m) {
      x = 200 + (round * 53 + m * 7) % 240;
      y = 140 + (round * 31 + m * 5) % 200;
      mouse(0);
    }
    mouse(1);
    for (int m = 0; m < 8; ++m) {
      x += 2;
      y += 1;
      mouse(1);
    }
    mouse(0);
    key(0, static_cast<std::uint16_t>(72 + 2 * (round % 5)));
    key(0, 77);
    if (round % 3 == 0) key(' ');
    if (round % 5 == 0) key(9);
    if (round % 40 == 0) key('b');
    pass += 30;  // a pause
  }
  r.Inputs.resize(static_cast<std::size_t>(inputs));
  r.EndPass = pass + 1;
  return r;
}

int ReadBytes(GifFileType* gif, GifByteType* out, int size) {
  auto* in = static_cast<std::pair<const std::string*, std::size_t>*>(gif->UserData);
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(size), in->first->size() - in->second);
  std::memcpy(out, in->first->data() + in->second, n);
  in->second += n;
  return static_cast<int>(n);
}

// The mean size of the PNG files of `samples` frames spread through the GIF, each the whole
// picture once the frames before it are drawn.
double MeanFramePngBytes(const std::string& bytes, int samples) {
  std::pair<const std::string*, std::size_t> in{&bytes, 0};
  int code = 0;
  GifFileType* gif = DGifOpen(&in, &ReadBytes, &code);
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK || gif->ImageCount == 0) return 0;
  NullDisplay display;
  const auto surface = std::make_unique<Graph>(display);
  const int every = std::max(1, gif->ImageCount / samples);
  double total = 0;
  int taken = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    surface->StoreMasked({d.Left, d.Top, d.Left + d.Width - 1, d.Top + d.Height - 1},
                         image.RasterBits, d.Width);
    // Colour number 0 shows the background: the VGA colour the frame's map gives it.
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    for (std::uint16_t c = 0; c < 16; ++c) {
      const Rgb vga = VgaPalette()[c];
      if (vga == Rgb{map->Colors[0].Red, map->Colors[0].Green, map->Colors[0].Blue}) {
        surface->SetBkColor(c);
        break;
      }
    }
    if (i % every != 0) continue;
    std::string png;
    EncodePng(*surface, 0, 0, kScreenWidth, kScreenHeight, png);
    total += static_cast<double>(png.size());
    ++taken;
  }
  DGifCloseFile(gif, &code);
  return taken == 0 ? 0 : total / taken;
}

void BM_GifOfDrawing(benchmark::State& state) {
  const Recording drawing = PersonDrawing(static_cast<int>(state.range(0)));
  const std::string text = FormatRecording(drawing);
  TextSource source(text);
  RecordingSummary summary;
  RecordingError error;
  if (!CheckRecording(source, summary, error)) {
    state.SkipWithError("the drawing is not a recording");
    return;
  }
  GifReplay gif;
  double limit = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    ReplayHeadless(source, summary, nullptr);
    limit += std::chrono::duration<double>(Clock::now() - start).count();
    gif = ReplayGif(source, summary, {});
    benchmark::DoNotOptimize(gif.Bytes.data());
  }
  if (!gif.Encoded) {
    state.SkipWithError(gif.Error.c_str());
    return;
  }
  const double mean_png = MeanFramePngBytes(gif.Bytes, 100);
  const auto frames = static_cast<double>(gif.Frames);
  state.counters["replay_alone_ms"] = 1e3 * limit / static_cast<double>(state.iterations());
  state.counters["frames"] = frames;
  state.counters["gif_kb"] = static_cast<double>(gif.Bytes.size()) / 1024;
  state.counters["png_kb_per_frame"] = mean_png / 1024;
  state.counters["pngs_kb"] = mean_png * frames / 1024;
  state.counters["gif_per_frame_b"] = static_cast<double>(gif.Bytes.size()) / frames;
}
// Each iteration times the replay alone, then the replay into the GIF: the GIF's time is the
// benchmark's less replay_alone_ms.
BENCHMARK(BM_GifOfDrawing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace figedit

BENCHMARK_MAIN();
