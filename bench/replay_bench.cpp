// Replaying a long recording without a display: 10 000 inputs of a busy session (figures
// added, selected, dragged, stepped with the cursor keys and recoloured), parsed and run
// through the whole editor; and the replay that opening a drawing makes, a seeded random
// session of 100 000 or 1 000 000 inputs whose list grows to 2 000 or 20 000 figures where
// Add puts them, timed pass by pass beside plain stores of the pixels its passes repair.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/headless/headless.h"
#include "platform/int33.h"
#include "platform/key_codes.h"
#include "platform/null_ports.h"
#include "platform/std_random.h"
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

// A drawing as a user makes it, one input a pass: figures added every inputs / figures
// passes where Add puts them, the pointer wandering over the middle of the screen with a
// movement in every mouse input, drags (a press, some moves with the left button held, a
// release), Tab, Space and the cursor keys; with backgrounds, b about once in 500 inputs.
// Seeded, so every run replays the same session.
Recording OpeningSession(int inputs, int figures, std::uint32_t seed, bool backgrounds) {
  Recording r;
  r.Seed = seed;
  std::mt19937 rng(seed);
  const auto below = [&](std::uint32_t n) { return static_cast<int>(rng() % n); };
  std::uint32_t pass = 0;
  int x = 320, y = 240;
  std::uint16_t buttons = 0;
  int drag_left = 0;
  r.Inputs.push_back({0, InputKind::Mouse, 3, {0, 320, 240}});
  const auto move = [&] {
    // A step of up to 6 pixels each way, never none, pulled back towards the middle.
    int dx = 0, dy = 0;
    while (dx == 0 && dy == 0) {
      dx = below(13) - 6 + (x < 200 ? 2 : x > 440 ? -2 : 0);
      dy = below(13) - 6 + (y < 140 ? 2 : y > 340 ? -2 : 0);
    }
    x += dx;
    y += dy;
    r.Inputs.push_back({++pass,
                        InputKind::Mouse,
                        3,
                        {buttons, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)}});
  };
  const auto key = [&](std::uint16_t code) {
    r.Inputs.push_back({++pass, InputKind::Key, 1, {code, 0, 0}});
  };
  const auto extended = [&](std::uint16_t scan) {
    r.Inputs.push_back({++pass, InputKind::Key, 2, {0, scan, 0}});
  };
  const char kinds[] = {'l', 'r', 'c', 'e'};
  const std::uint16_t cursor_keys[] = {kScanHome,  kScanUp,  kScanPgUp, kScanLeft,
                                       kScanRight, kScanEnd, kScanDown, kScanPgDn};
  const int every = inputs / figures;
  int added = 0;
  while (static_cast<int>(r.Inputs.size()) <= inputs) {
    const int i = static_cast<int>(r.Inputs.size());
    if (added < figures && i % every == 0) {
      key(static_cast<std::uint16_t>(kinds[below(4)]));
      ++added;
      continue;
    }
    if (drag_left > 0) {
      if (--drag_left == 0) buttons = 0;  // the release, with a last move
      move();
      continue;
    }
    const int roll = below(1000);
    if (roll < 5) {
      key(kKeyTab);
    } else if (roll < 8) {
      key(kKeySpace);
    } else if (roll < 20) {
      extended(cursor_keys[below(8)]);
    } else if (roll < 30) {
      buttons = kLeftButton;  // the press, with its first move
      drag_left = 5 + below(40);
      move();
    } else if (backgrounds && roll >= 997 && below(6) != 0) {
      key('b');
    } else {
      move();
    }
  }
  r.EndPass = pass;
  return r;
}

// A mouse driver that answers the state the benchmark sets, as the replay's does.
class SessionMouse final : public MouseDriverPort {
 public:
  std::uint16_t buttons = 0;
  std::uint16_t x = 0;
  std::uint16_t y = 0;

  FarPointer GetIntVec33() override { return kMouseDriverVector; }
  void Int33(MouseRegs& regs) override {
    if (regs.AX == 0) {  // reset
      regs.AX = kMouseInstalled;
      regs.BX = 3;
    } else if (regs.AX == 3) {  // position and buttons
      regs.BX = buttons;
      regs.CX = x;
      regs.DX = y;
    }
  }
  std::uint8_t GetVideoMode() override { return kVideoMode640x480; }
};

// The rectangles each pass of the session repaired, from a run of the editor on the same
// inputs one pass at a time, and the picture it ends with.
struct SessionRepairs {
  std::vector<ScreenRect> rects;
  std::uint64_t pixels = 0;
  Graph::Framebuffer last{};
};

std::unique_ptr<SessionRepairs> RepairsOf(const Recording& r) {
  auto out = std::make_unique<SessionRepairs>();
  NullDisplay display;
  auto graph = std::make_unique<Graph>(display);
  ScriptedKeyboard keyboard;
  SessionMouse mouse;
  RecordingConsole console;
  StdRandom random(r.Seed);
  Editor editor({*graph, keyboard, mouse, console, random});
  mouse.x = r.Inputs.front().Values[1];
  mouse.y = r.Inputs.front().Values[2];
  editor.Init();
  for (const RecordedInput& in : r.Inputs) {
    if (in.Pass == 0) continue;
    if (in.Kind == InputKind::Key && in.Values[0] == 0) {
      keyboard.TypeExtended(static_cast<std::uint8_t>(in.Values[1]));
    } else if (in.Kind == InputKind::Key) {
      keyboard.Type({static_cast<std::uint8_t>(in.Values[0])});
    } else {
      mouse.buttons = in.Values[0];
      mouse.x = in.Values[1];
      mouse.y = in.Values[2];
    }
    editor.Pass();
    // Every input of the session moves the pointer or is a key, so every pass redraws.
    for (const ScreenRect& rect : editor.LastRepaired()) {
      out->rects.push_back(rect);
      out->pixels += static_cast<std::uint64_t>(rect.Area());
    }
  }
  out->last = graph->Pixels();
  editor.Done();
  return out;
}

// Opening a drawing: the session replayed headless, as fast as it goes (parsing and the
// check of the text are done once beforehand). Beside it the limit: one plain store of each
// pixel of every rectangle the passes repaired, which holds every pixel a pass writes.
void BM_OpenSession(benchmark::State& state) {
  const int inputs = static_cast<int>(state.range(0));
  const int figures = static_cast<int>(state.range(1));
  const Recording recording = OpeningSession(inputs, figures, 20261225, state.range(2) != 0);
  const std::string text = FormatRecording(recording);
  TextSource source(text);
  RecordingSummary summary;
  RecordingError error;
  if (!CheckRecording(source, summary, error)) {
    state.SkipWithError(error.Message.c_str());
    return;
  }
  const std::unique_ptr<SessionRepairs> repairs = RepairsOf(recording);
  std::size_t backgrounds = 0;
  for (const RecordedInput& in : recording.Inputs)
    backgrounds += in.Kind == InputKind::Key && in.Values[0] == 'b' ? 1 : 0;
  std::vector<std::uint8_t> plain(kScreenWidth * kScreenHeight);
  double replay_seconds = 0, limit_seconds = 0;
  bool same = true;
  std::size_t listed = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    ReplayHeadless(
        source, summary, [&](const Graph& g) { same = same && g.Pixels() == repairs->last; },
        ReplayOptions{true, nullptr, [&](const Editor& e, const Graph&) {
                        listed = 0;
                        for (const ListNode* n = e.List()->Head(); n != nullptr; n = n->Next.get())
                          ++listed;
                      }});
    const auto t1 = std::chrono::steady_clock::now();
    std::uint8_t colour = 0;
    for (const ScreenRect& rect : repairs->rects) {
      colour = static_cast<std::uint8_t>((colour + 1) & 15);
      for (int y = rect.Y1; y <= rect.Y2; ++y) {
        std::uint8_t* row = plain.data() + y * kScreenWidth;
        for (int x = rect.X1; x <= rect.X2; ++x) row[x] = colour;
      }
      benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(plain.data());
    const auto t2 = std::chrono::steady_clock::now();
    const double replay = std::chrono::duration<double>(t1 - t0).count();
    replay_seconds += replay;
    limit_seconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(replay);
  }
  if (!same) state.SkipWithError("the replay's picture differs from the pass-by-pass run's");
  const double n = static_cast<double>(state.iterations());
  state.counters["pass_us"] = 1e6 * replay_seconds / n / inputs;
  state.counters["limit_ms"] = 1e3 * limit_seconds / n;
  state.counters["ratio"] = limit_seconds > 0 ? replay_seconds / limit_seconds : 0;
  state.counters["figures"] = static_cast<double>(listed);
  state.counters["repaired_px"] = static_cast<double>(repairs->pixels) / inputs;
  state.counters["b_keys"] = static_cast<double>(backgrounds);
}
BENCHMARK(BM_OpenSession)
    ->ArgNames({"inputs", "figures", "backgrounds"})
    ->Args({100000, 2000, 0})
    ->Args({100000, 2000, 1})
    ->Args({1000000, 20000, 0})
    ->Args({1000000, 20000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
