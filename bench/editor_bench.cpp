// What the editor's passes cost with many figures: RedrawAll, a drag, the keys l, Tab and
// Space, and a press on empty ground, at 1 000, 10 000 and 100 000 figures, spread over the
// screen or where Add puts them (all near the middle). Each runs with the redraw bounded to
// the damage and with the full redraw that walks every figure, and beside its limit: plain
// stores of the pixels that the redraw bounded to the damage has to write, timed in the same
// iterations, with the ratio. The frame conversion is timed beside a plain loop of the rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "editor/editor.h"
#include "figurelist/figure_index.h"
#include "platform/frame.h"
#include "platform/headless/headless.h"
#include "platform/int33.h"
#include "platform/key_codes.h"
#include "platform/null_ports.h"
#include "platform/std_random.h"

namespace figedit {
namespace {

using Clock = std::chrono::steady_clock;

// A mouse driver that only answers: no record of the calls, which would grow every pass.
class BenchMouse final : public MouseDriverPort {
 public:
  std::uint16_t buttons = 0;
  std::uint16_t x = 600;
  std::uint16_t y = 470;

  FarPointer GetIntVec33() override { return kMouseDriverVector; }
  void Int33(MouseRegs& regs) override {
    if (regs.AX == 0) {  // reset
      regs.AX = 0xFFFF;
      regs.BX = 2;
    } else if (regs.AX == 3) {  // position and buttons
      regs.BX = buttons;
      regs.CX = x;
      regs.DX = y;
    }
  }
  std::uint8_t GetVideoMode() override { return kVideoMode640x480; }
};

enum Placement { kSpread = 0, kWhereAddPutsThem = 1 };
enum Redraw { kBounded = 0, kFull = 1 };

struct Bench {
  NullDisplay display;  // presenting is measured on its own
  Graph graph{display};
  ScriptedKeyboard keyboard;
  BenchMouse mouse;
  RecordingConsole console;
  StdRandom random{20261222};
  Editor editor{EditorPlatform{graph, keyboard, mouse, console, random}};

  Bench(int n, Placement placement, Redraw redraw) {
    editor.Init();
    editor.SetFullRedraw(redraw == kFull);
    FigureList& list = *editor.List();
    std::mt19937 rng(7);
    const auto u = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < n; ++i) {
      list.Add(static_cast<std::uint8_t>(1 + i % 4), static_cast<std::uint16_t>(1 + i % 15));
      if (placement == kSpread) {
        Figure* f = list.GetPos()->Fig.get();
        f->X = static_cast<std::int16_t>(u(0, 639));
        f->Y = static_cast<std::int16_t>(u(0, 479));
        list.Reindex(list.GetPos());
      }
    }
    editor.RedrawAll();
    graph.TakeChanged();
  }

  void Key(std::uint8_t code) {
    keyboard.Type({code});
    editor.Pass();
  }
  void Extended(std::uint8_t scan) {
    keyboard.TypeExtended(scan);
    editor.Pass();
  }
  void Mouse(std::uint16_t buttons, int x, int y) {
    mouse.buttons = buttons;
    mouse.x = static_cast<std::uint16_t>(x);
    mouse.y = static_cast<std::uint16_t>(y);
    editor.Pass();
  }
};

// The pixels the last redraw had to write: every figure that reaches a rectangle it
// repaired, cut to that rectangle, found by testing every figure, as (offset, colour) pairs.
// Each figure is drawn alone on two scratch surfaces, one black and one white, so a pixel
// it writes shows on one of them whatever its colour.
struct Stores {
  std::vector<std::uint32_t> at;
  std::vector<std::uint8_t> colour;
};

Stores RedrawStores(const Bench& b) {
  Stores s;
  NullDisplay d0, d1;
  Graph black(d0), white(d1);
  black.SetBkColor(b.graph.GetBkColor());
  white.SetBkColor(b.graph.GetBkColor());
  white.SetFillStyle(SolidFill, 15);
  white.Bar(0, 0, 639, 479);
  for (const ScreenRect& r : b.editor.LastRepaired()) {
    for (const ListNode* node = b.editor.List()->Head(); node != nullptr; node = node->Next.get()) {
      const ScreenRect box = Intersection(node->Fig->Box(), r);
      if (box.Empty()) continue;
      for (Graph* g : {&black, &white}) {
        g->BeginRepair(r);
        node->Fig->Show(*g);
        g->EndRepair();
      }
      for (int y = box.Y1; y <= box.Y2; ++y) {
        for (int x = box.X1; x <= box.X2; ++x) {
          const std::uint8_t k = black.GetPixel(x, y), w = white.GetPixel(x, y);
          if (k == 0 && w == 15) continue;
          s.at.push_back(static_cast<std::uint32_t>(y * kScreenWidth + x));
          s.colour.push_back(k != 0 ? k : w);
        }
      }
      black.SetFillStyle(SolidFill, 0);
      black.Bar(box.X1, box.Y1, box.X2, box.Y2);
      white.SetFillStyle(SolidFill, 15);
      white.Bar(box.X1, box.Y1, box.X2, box.Y2);
    }
  }
  return s;
}

void StoreAll(const Stores& s, std::uint8_t* fb) {
  const std::size_t n = s.at.size();
  for (std::size_t i = 0; i < n; ++i) fb[s.at[i]] = s.colour[i];
}

// Runs step (the timed pass) and, untimed, after (what puts the state back), reporting the
// pass's time beside the plain stores of the redraw that the first pass made. The steady
// state: 60 passes first, untimed, so that whatever the redraw keeps between passes has been
// made (the passes that make it are timed in BM_AfterChange).
template <class Step, class After>
void SideBySide(benchmark::State& state, Bench& b, Step step, After after) {
  for (int i = 0; i < 60; ++i) {
    step();
    after();
  }
  step();
  const Stores stores = RedrawStores(b);
  after();
  std::vector<std::uint8_t> plain(kScreenWidth * kScreenHeight);
  double pass_seconds = 0, limit_seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    step();
    const auto t1 = Clock::now();
    StoreAll(stores, plain.data());
    benchmark::DoNotOptimize(plain.data());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    after();
    const double pass = std::chrono::duration<double>(t1 - t0).count();
    pass_seconds += pass;
    limit_seconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(pass);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["limit_us"] = 1e6 * limit_seconds / n;
  state.counters["ratio"] = limit_seconds > 0 ? pass_seconds / limit_seconds : 0;
  state.counters["stores"] = static_cast<double>(stores.at.size());
}

void Configure(benchmark::internal::Benchmark* b) {
  b->ArgNames({"n", "add_placement", "full"});
  for (const int full : {kBounded, kFull}) {
    for (const int placement : {kSpread, kWhereAddPutsThem}) {
      for (const int n : {1000, 10000, 100000}) b->Args({n, placement, full});
    }
  }
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

Bench MakeBench(const benchmark::State& state) {
  return Bench(static_cast<int>(state.range(0)), static_cast<Placement>(state.range(1)),
               static_cast<Redraw>(state.range(2)));
}

// A redraw after the newest figure was damaged, as after an Add.
void BM_RedrawAll(benchmark::State& state) {
  Bench b = MakeBench(state);
  const ListNode* newest = b.editor.List()->Head();
  const ScreenRect box = newest->Fig->Box();
  SideBySide(
      state, b,
      [&] {
        b.graph.AddDamage(box);
        b.editor.RedrawAll();
      },
      [] {});
}
BENCHMARK(BM_RedrawAll)->Apply(Configure);

// Picks a figure by pressing on it, as near the middle of the screen as one is, and keeps
// the button held.
void Grab(Bench& b) {
  for (int ring = 0; ring < 200; ++ring) {
    for (const auto& [dx, dy] :
         {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
      const int x = 320 + dx * ring, y = 240 + dy * ring;
      b.Mouse(kLeftButton, x, y);
      if (b.editor.List()->GetPos() != nullptr) return;
      b.Mouse(0, x, y);
    }
  }
}

// One movement of the pointer with a figure selected and the button held: the figure is
// erased, moved and drawn, the pointer square follows, and the figures are redrawn.
void BM_DragPass(benchmark::State& state) {
  Bench b = MakeBench(state);
  Grab(b);
  const int x = b.mouse.x, y = b.mouse.y;
  bool there = false;
  SideBySide(
      state, b,
      [&] {
        there = !there;
        b.Mouse(kLeftButton, there ? x + 3 : x, there ? y + 2 : y);
      },
      [] {});
}
BENCHMARK(BM_DragPass)->Apply(Configure);

// l adds a line; Del, untimed, takes it away again so the count stays.
void BM_KeyPassL(benchmark::State& state) {
  Bench b = MakeBench(state);
  SideBySide(
      state, b, [&] { b.Key('l'); }, [&] { b.Extended(kScanDel); });
}
BENCHMARK(BM_KeyPassL)->Apply(Configure);

// Tab deselects the current figure, selects the next and writes the status line.
void BM_KeyPassTab(benchmark::State& state) {
  Bench b = MakeBench(state);
  SideBySide(
      state, b, [&] { b.Key(kKeyTab); }, [] {});
}
BENCHMARK(BM_KeyPassTab)->Apply(Configure);

// Space steps the current figure's mode: the status line and the figure drawn again.
void BM_KeyPassSpace(benchmark::State& state) {
  Bench b = MakeBench(state);
  b.Key(kKeyTab);
  SideBySide(
      state, b, [&] { b.Key(kKeySpace); }, [] {});
}
BENCHMARK(BM_KeyPassSpace)->Apply(Configure);

// A place where a press hits no figure, away from the colour square; false when the
// figures leave none.
bool EmptyGround(Bench& b, int& ex, int& ey) {
  std::vector<FigureList::Position> near;
  for (int y = 479; y >= 40; y -= 7) {
    for (int x = 639; x >= 40; x -= 7) {
      if (!b.editor.List()->Near(x, y, near)) continue;
      bool hit = false;
      for (const FigureList::Position p : near)
        hit = hit || p->Fig->Hits(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                  b.editor.AspectFactor());
      if (!hit) {
        ex = x;
        ey = y;
        return true;
      }
    }
  }
  return false;
}

// A press on empty ground and its release, without movement: the press tests the figures
// and finds none.
void BM_PressOnEmptyGround(benchmark::State& state) {
  Bench b = MakeBench(state);
  int x = 0, y = 0;
  if (!EmptyGround(b, x, y)) {
    state.SkipWithError("the figures leave no empty ground");
    for (auto _ : state) {
    }
    return;
  }
  b.Mouse(0, x, y);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    b.Mouse(kLeftButton, x, y);
    b.Mouse(0, x, y);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
}
BENCHMARK(BM_PressOnEmptyGround)->Apply(Configure);

// Converting a changed rectangle of the frame through the palette into the texture's
// format, beside a plain loop that looks up the same rows: the whole frame, the rectangle
// of a drag pass at the middle, and that of a Tab pass (the status line, the colour square
// and two figures).
void BM_ConvertChangedRect(benchmark::State& state) {
  const ScreenRect rects[] = {{0, 0, 639, 479}, {290, 215, 345, 262}, {10, 10, 368, 470}};
  const ScreenRect r = rects[state.range(0)];
  Graph::Framebuffer pixels{};
  std::mt19937 rng(1);
  for (auto& p : pixels) p = static_cast<std::uint8_t>(rng() & 15);
  const Palette palette = VgaPalette();
  std::vector<std::uint32_t> out(kScreenWidth * kScreenHeight), plain(out.size());
  std::uint32_t table[16];
  for (int i = 0; i < 16; ++i) {
    table[i] = 0xFF000000u | (std::uint32_t{palette[static_cast<std::size_t>(i)].R} << 16) |
               (std::uint32_t{palette[static_cast<std::size_t>(i)].G} << 8) |
               palette[static_cast<std::size_t>(i)].B;
  }
  double convert_seconds = 0, limit_seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ConvertRect(pixels, palette, PixelFormat::Argb8888, r, out.data(), kScreenWidth * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    for (int y = r.Y1; y <= r.Y2; ++y) {
      const std::uint8_t* src = pixels.data() + y * kScreenWidth;
      std::uint32_t* dst = plain.data() + y * kScreenWidth;
      for (int x = r.X1; x <= r.X2; ++x) dst[x] = table[src[x]];
    }
    benchmark::DoNotOptimize(plain.data());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    const double convert = std::chrono::duration<double>(t1 - t0).count();
    convert_seconds += convert;
    limit_seconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(convert);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["limit_us"] = 1e6 * limit_seconds / n;
  state.counters["ratio"] = limit_seconds > 0 ? convert_seconds / limit_seconds : 0;
  state.counters["pixels"] = static_cast<double>(r.Area());
}
BENCHMARK(BM_ConvertChangedRect)
    ->ArgName("rect")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Passes timed one by one, each beside its limit: plain stores of every pixel of the
// rectangles it repaired, each once (a lower bound of the repair's own stores).
struct Timed {
  std::vector<double> pass_us;
  std::vector<double> limit_us;
  std::vector<std::uint8_t> plain = std::vector<std::uint8_t>(kScreenWidth * kScreenHeight);

  template <class Step>
  void Time(Bench& b, Step step) {
    const auto t0 = Clock::now();
    step();
    const auto t1 = Clock::now();
    for (const ScreenRect& r : b.editor.LastRepaired()) {
      for (int y = r.Y1; y <= r.Y2; ++y)
        std::memset(plain.data() + y * kScreenWidth + r.X1, static_cast<int>(pass_us.size() & 15),
                    static_cast<std::size_t>(r.X2 - r.X1 + 1));
    }
    benchmark::DoNotOptimize(plain.data());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    pass_us.push_back(1e6 * std::chrono::duration<double>(t1 - t0).count());
    limit_us.push_back(1e6 * std::chrono::duration<double>(t2 - t1).count());
  }

  static double Sum(const std::vector<double>& v) {
    double s = 0;
    for (const double x : v) s += x;
    return s;
  }
  static double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
  }
  // The totals, the passes' median, p90 and worst as counters.
  void Report(benchmark::State& state) const {
    state.counters["passes"] = static_cast<double>(pass_us.size());
    state.counters["total_us"] = Sum(pass_us);
    state.counters["limit_us"] = Sum(limit_us);
    state.counters["ratio"] = Sum(limit_us) > 0 ? Sum(pass_us) / Sum(limit_us) : 0;
    state.counters["median_us"] = Quantile(pass_us, 0.5);
    state.counters["p90_us"] = Quantile(pass_us, 0.9);
    state.counters["worst_us"] = Quantile(pass_us, 1.0);
  }
};

// The pointer wandering near the middle, a small step a pass.
struct Wander {
  std::mt19937 rng{11};
  int x = 320, y = 240;
  void Step(Bench& b) {
    x = std::clamp(x + static_cast<int>(rng() % 13) - 6, 250, 390);
    y = std::clamp(y + static_cast<int>(rng() % 13) - 6, 190, 290);
    b.Mouse(0, x, y);
  }
};

// An editor's state kept apart, as undo keeps them, to go back to.
struct Kept {
  NullDisplay display;
  Graph graph{display};
  ScriptedKeyboard keyboard;
  BenchMouse mouse;
  RecordingConsole console;
  StdRandom random;
  Editor editor{EditorPlatform{graph, keyboard, mouse, console, random}};

  explicit Kept(const Bench& b) {
    graph.CopyStateFrom(b.graph);
    editor.CopyStateFrom(b.editor);
    random = b.random;
  }
  void RestoreInto(Bench& b) const {
    b.graph.CopyStateFrom(graph);
    b.editor.CopyStateFrom(editor);
    b.random = random;
  }
};

constexpr int kSettle = 200;  // passes after which any cached state has been made
constexpr int kFollowing = 60;

// What the redraw keeps between passes, and what happens when it is missing: a background
// change (b) or a kept state gone back to, then the pointer moving on, where Add puts the
// figures. part 0 times the pass of the change itself, part 1 the 60 passes after it; each
// beside the plain stores of the pixels those passes repaired. Run after 200 passes, as a
// user who has been working for a while finds it; the same change again every iteration.
void BM_AfterChange(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int cause = static_cast<int>(state.range(1));
  const int part = static_cast<int>(state.range(2));
  Bench b(n, kWhereAddPutsThem, kBounded);
  Wander wander;
  for (int i = 0; i < kSettle; ++i) wander.Step(b);
  const std::unique_ptr<Kept> kept = cause == 1 ? std::make_unique<Kept>(b) : nullptr;
  for (int i = 0; i < kSettle; ++i) wander.Step(b);
  Timed timed;
  for (auto _ : state) {
    Timed now;
    // Going back to a kept state copies it, which is not the redraw's work.
    if (cause == 1) kept->RestoreInto(b);
    const auto change = [&] {
      if (cause == 0) {
        b.Key('b');
      } else {
        wander.Step(b);
      }
    };
    if (part == 0) {
      now.Time(b, change);
    } else {
      change();
    }
    for (int i = 0; i < kFollowing; ++i) {
      if (part == 1) {
        now.Time(b, [&] { wander.Step(b); });
      } else {
        wander.Step(b);
      }
    }
    state.SetIterationTime(1e-6 * Timed::Sum(now.pass_us));
    timed.pass_us.insert(timed.pass_us.end(), now.pass_us.begin(), now.pass_us.end());
    timed.limit_us.insert(timed.limit_us.end(), now.limit_us.begin(), now.limit_us.end());
    // Back to the settled state the change started from, untimed.
    for (int i = 0; i < kSettle; ++i) wander.Step(b);
  }
  timed.Report(state);
}
BENCHMARK(BM_AfterChange)
    ->ArgNames({"n", "cause", "part"})
    ->ArgsProduct({{20000, 100000}, {0, 1}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Tab onto the oldest 2 % of 100 000 figures where Add puts them, one after the other
// (part 0), and a cursor key moving each as it is selected, which takes it out of where it
// was (part 1): every pass timed beside the plain stores of what it repaired.
void BM_OldFigures(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int part = static_cast<int>(state.range(1));
  Bench b(n, kWhereAddPutsThem, kBounded);
  Wander wander;
  for (int i = 0; i < kSettle; ++i) wander.Step(b);
  Timed timed;
  for (auto _ : state) {
    FigureList& list = *b.editor.List();
    ListNode* node = list.Head();
    for (int i = 0; i < n - n / 50 - 1; ++i) node = node->Next.get();
    list.SetPos(node);
    b.editor.RedrawAll();
    double seconds = 0;
    for (int i = 0; i < n / 50; ++i) {
      if (part == 0) {
        timed.Time(b, [&] { b.Key(kKeyTab); });
        seconds += 1e-6 * timed.pass_us.back();
      } else {
        b.Key(kKeyTab);
        timed.Time(b, [&] { b.Extended(i % 2 == 0 ? kScanRight : kScanLeft); });
        seconds += 1e-6 * timed.pass_us.back();
      }
    }
    state.SetIterationTime(seconds);
  }
  timed.Report(state);
}
BENCHMARK(BM_OldFigures)
    ->ArgNames({"n", "part"})
    ->ArgsProduct({{100000}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace figedit
