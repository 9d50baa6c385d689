// Replaying a long recording without a display: 10 000 inputs of a busy session (figures
// added, selected, dragged, stepped with the cursor keys and recoloured), parsed and run
// through the whole editor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "replay/recording.h"
#include "replay/replayer.h"

namespace figedit {
namespace {

// One input a pass: a few dozen figures first, then drags and keys over them.
Recording BusySession(int inputs) {
  Recording r;
  r.Seed = 12345;
  std::uint32_t pass = 0;
  auto key = [&](std::uint16_t code) {
    r.Inputs.push_back({++pass, InputKind::Key, 1, {code, 0, 0}});
  };
  auto extended = [&](std::uint16_t scan) {
    r.Inputs.push_back({++pass, InputKind::Key, 2, {0, scan, 0}});
  };
  auto mouse = [&](std::uint16_t buttons, int x, int y) {
    r.Inputs.push_back({++pass,
                        InputKind::Mouse,
                        3,
                        {buttons, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)}});
  };
  r.Inputs.push_back({0, InputKind::Mouse, 3, {0, 320, 240}});
  const char kinds[] = {'l', 'r', 'c', 'e'};
  for (int i = 0; i < 40; ++i) key(static_cast<std::uint16_t>(kinds[i % 4]));
  int round = 0;
  while (static_cast<int>(r.Inputs.size()) < inputs) {
    key(9);  // Tab selects the next figure
    // Press near the middle, drag around, release.
    mouse(1, 320, 240);
    for (int step = 0; step < 40; ++step) {
      mouse(1, 320 + (step * 7 + round) % 90 - 45, 240 + (step * 5 + round) % 60 - 30);
    }
    mouse(0, 320, 240);
    key(32);  // Space: next mode
    for (const std::uint16_t scan : {72, 77, 80, 75, 71, 81}) extended(scan);
    if (round % 10 == 9) key(98);  // b
    ++round;
  }
  r.Inputs.resize(static_cast<std::size_t>(inputs));
  key(27);
  r.Inputs.back() = {r.Inputs.back().Pass, InputKind::Key, 1, {27, 0, 0}};
  r.EndPass = r.Inputs.back().Pass;
  return r;
}

void BM_ReplayHeadless(benchmark::State& state) {
  const std::string text = FormatRecording(BusySession(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    Recording recording;
    RecordingError error;
    if (!ParseRecording(text, recording, error)) state.SkipWithError(error.Message.c_str());
    std::uint8_t corner = 0;
    ReplayHeadless(recording, [&](const Graph& g) { corner = g.GetPixel(20, 20); });
    benchmark::DoNotOptimize(corner);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReplayHeadless)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ParseRecording(benchmark::State& state) {
  const std::string text = FormatRecording(BusySession(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    Recording recording;
    RecordingError error;
    benchmark::DoNotOptimize(ParseRecording(text, recording, error));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseRecording)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace figedit

// `replay_bench --write-recording FILE` writes the 10 000-input session, for timing the
// program itself: figedit --replay FILE --png OUT.png.
int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write-recording") {
    std::FILE* f = std::fopen(argv[2], "wb");
    if (f == nullptr) return 1;
    const std::string text = figedit::FormatRecording(figedit::BusySession(10000));
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
