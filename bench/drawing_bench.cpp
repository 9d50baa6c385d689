// Opening a drawing and undoing in it: a drawing of n inputs whose list grows to f figures
// (pointer moves, drags, cursor keys and Tab among the adds), opened from its file (read,
// checked and replayed with nothing shown), then undo and redo at its end. Beside each, its
// limit: for the open, plain stores of every pixel the replay's redraws repair (each once),
// and for undo, a copy of the whole framebuffer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/drawing_editor.h"
#include "document/drawing_file.h"
#include "platform/headless/headless.h"
#include "replay/history.h"
#include "replay/recording.h"

namespace figedit {
namespace {

using Clock = std::chrono::steady_clock;

Recording Drawing(int inputs, int figures, int background_every = 0) {
  Recording r;
  r.Seed = 2024;
  r.Cut = true;
  std::uint32_t pass = 0;
  auto key = [&](std::uint16_t code) { r.Inputs.push_back({++pass, InputKind::Key, 1, {code}}); };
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
  const int every = inputs / figures;
  int added = 0;
  for (int i = 0; static_cast<int>(r.Inputs.size()) < inputs; ++i) {
    if (added < figures && i % every == 0) {
      key(static_cast<std::uint16_t>(kinds[added++ % 4]));
      continue;
    }
    if (background_every > 0 && i % background_every == background_every - 1) {
      key('b');
      continue;
    }
    const int x = 320 + (i * 37) % 120 - 60;
    const int y = 240 + (i * 23) % 90 - 45;
    switch (i % 50) {
      case 7:
        key(9);  // Tab
        break;
      case 13:
        extended(77);  // Right
        break;
      case 20:  // a drag of whatever is current, ending on empty ground
        mouse(1, x, y);
        break;
      case 21:
      case 22:
      case 23:
        mouse(1, x + 3, y + 2);
        break;
      case 24:
        mouse(0, x + 3, y + 2);
        break;
      default:
        mouse(0, x, y);
    }
  }
  return r;
}

// The process's resident memory now, in MB (Linux); 0 where it cannot be read.
double ResidentMb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1) break;
  }
  std::fclose(f);
  return kb / 1024;
}

struct TempDrawing {
  explicit TempDrawing(const Recording& r) {
    char name[] = "/tmp/figedit-drawing-bench-XXXXXX";
    const int fd = mkstemp(name);
    path = name;
    const std::string text = FormatRecording(r);
    ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) close(fd);
  }
  ~TempDrawing() { std::remove(path.c_str()); }
  std::string path;
  bool ok = false;
};

struct Opened {
  HeadlessDisplay display;
  ScriptedKeyboard keys;
  FakeMouseDriver mouse;
  RecordingConsole console;
  DrawingFile file;
  std::unique_ptr<History> history;
  std::unique_ptr<DrawingEditor> drawing;

  bool Open(const std::string& path) {
    history = std::make_unique<History>();
    if (file.Open(path, 1, *history) != DrawingFile::Opened::Ready) return false;
    drawing = std::make_unique<DrawingEditor>(LivePorts{display, keys, mouse, console}, *history);
    return drawing->Start() == kExitOk;
  }
};

// Plain stores of every pixel the replay's redraws repaired, each once: what opening has to
// write at the least.
double RepairLimitSeconds(const Recording& r) {
  HeadlessDisplay display;
  ScriptedKeyboard keys;
  FakeMouseDriver mouse;
  RecordingConsole console;
  History history(r.Seed);
  DrawingEditor drawing({display, keys, mouse, console}, history);
  drawing.Start();
  std::vector<ScreenRect> repaired;
  for (const RecordedInput& in : r.Inputs) {
    if (in.Pass == 0) continue;
    if (in.Kind == InputKind::Key) {
      if (in.Values[0] == 0) {
        keys.TypeExtended(static_cast<std::uint8_t>(in.Values[1]));
      } else {
        keys.Type({static_cast<std::uint8_t>(in.Values[0])});
      }
    } else {
      mouse.buttons = in.Values[0];
      mouse.x = in.Values[1];
      mouse.y = in.Values[2];
    }
    drawing.Pass();
    for (const ScreenRect& rect : drawing.GetEditor().LastRepaired()) repaired.push_back(rect);
  }
  drawing.Finish();
  std::vector<std::uint8_t> plain(kScreenWidth * kScreenHeight);
  const auto t0 = Clock::now();
  std::uint8_t colour = 0;
  for (const ScreenRect& rect : repaired) {
    for (int y = rect.Y1; y <= rect.Y2; ++y) {
      std::memset(plain.data() + y * kScreenWidth + rect.X1, ++colour & 15,
                  static_cast<std::size_t>(rect.X2 - rect.X1 + 1));
    }
  }
  benchmark::DoNotOptimize(plain.data());
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_OpenDrawing(benchmark::State& state) {
  const Recording r = Drawing(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  TempDrawing file(r);
  if (!file.ok) state.SkipWithError("cannot write the drawing");
  for (auto _ : state) {
    Opened opened;
    if (!opened.Open(file.path)) state.SkipWithError("cannot open the drawing");
    benchmark::DoNotOptimize(opened.drawing->GetGraph().Pixels().data());
  }
  state.counters["limit_ms"] = 1e3 * RepairLimitSeconds(r);
}
// The drawings: 100 000 inputs and 2 000 figures, and with FIGEDIT_BENCH_LARGE=1 in the
// environment (it takes minutes) 1 000 000 and 20 000.
void Sizes(benchmark::internal::Benchmark* b, bool small) {
  b->ArgNames({"inputs", "figures"});
  if (small) b->Args({10000, 200});
  b->Args({100000, 2000});
  const char* large = std::getenv("FIGEDIT_BENCH_LARGE");
  if (large != nullptr && std::string(large) == "1") {
    b->Args({1000000, 20000});
    if (!small) b->Args({1000000, 1000000});  // every input a new figure
  }
}

BENCHMARK(BM_OpenDrawing)
    ->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, false); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Undo of the last action, then its redo, at the end of a long drawing.
void BM_UndoRedo(benchmark::State& state) {
  const Recording r = Drawing(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  TempDrawing file(r);
  const double resident_before = ResidentMb();
  Opened opened;
  if (!file.ok || !opened.Open(file.path)) state.SkipWithError("cannot open the drawing");
  // What the open drawing holds: its history, the editor and the kept states.
  state.counters["open_rss_MB"] = ResidentMb() - resident_before;
  double undo_seconds = 0;
  std::vector<std::uint8_t> copy(kScreenWidth * kScreenHeight);
  double limit_seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool undone = opened.drawing->Undo();
    const auto t1 = Clock::now();
    const bool redone = opened.drawing->Redo();
    const auto t2 = Clock::now();
    std::memcpy(copy.data(), opened.drawing->GetGraph().Pixels().data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    const auto t3 = Clock::now();
    if (!undone || !redone) state.SkipWithError("nothing to undo");
    undo_seconds += std::chrono::duration<double>(t1 - t0).count();
    limit_seconds += std::chrono::duration<double>(t3 - t2).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["kept_MB"] = static_cast<double>(opened.drawing->SnapshotBytes()) / (1 << 20);
  state.counters["kept"] = static_cast<double>(opened.drawing->Snapshots());
  state.counters["undo_ms"] = 1e3 * undo_seconds / n;
  state.counters["limit_ms"] = 1e3 * limit_seconds / n;
}
BENCHMARK(BM_UndoRedo)
    ->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, true); })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Undo after undo from the end of a long drawing with background changes, as a user going
// back through an hour's work: each undo's time, their median, 90th and 99th percentiles and
// the worst; then 200 undos asked at once (a held Ctrl+Z), built once.
void BM_SuccessiveUndos(benchmark::State& state) {
  const Recording r = Drawing(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                              static_cast<int>(state.range(0) / 500));
  TempDrawing file(r);
  std::vector<double> each;
  double held_ms = 0;
  for (auto _ : state) {
    Opened opened;
    if (!file.ok || !opened.Open(file.path)) state.SkipWithError("cannot open the drawing");
    for (int i = 0; i < 200; ++i) {
      const auto t0 = Clock::now();
      if (!opened.drawing->Undo()) break;
      each.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    Opened again;
    if (!again.Open(file.path)) state.SkipWithError("cannot open the drawing");
    const auto t0 = Clock::now();
    for (int i = 0; i < 200; ++i) again.history->Undo(again.drawing->Passes());
    again.drawing->Redo();
    again.drawing->Undo();
    held_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  std::sort(each.begin(), each.end());
  const auto at = [&](double q) {
    return each.empty() ? 0.0 : each[std::min(each.size() - 1, static_cast<std::size_t>(q * each.size()))];
  };
  state.counters["p50_ms"] = at(0.5);
  state.counters["p90_ms"] = at(0.9);
  state.counters["p99_ms"] = at(0.99);
  state.counters["worst_ms"] = each.empty() ? 0.0 : each.back();
  state.counters["held200_ms"] = held_ms;
}
BENCHMARK(BM_SuccessiveUndos)
    ->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, false); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace figedit

BENCHMARK_MAIN();
