// What the surface's primitives cost: the reference workload and each kind of figure in it
// beside the plain-store limit (the same pixels stored by a bare loop, measured in the same
// iterations), full-screen and enormous figures, text, and a redraw like the editor's.
// Figures far outside the screen must cost about as little as their visible part.
//
// The reference workload: 10 000 figures, the four kinds in turn, each anchored at
// (320 + u(-100, 100), 240 + u(-80, 80)) with u uniform over the whole numbers between its
// bounds and a fixed seed, colour 1 + i mod 15: a line to (x + u(-40, 40), y + u(-40, 40)),
// a rectangle to (x + u(10, 40), y + u(10, 40)), a circle of radius u(10, 19), a half arc of
// radii u(10, 30) and u(10, 30) from 90 u(0, 3) degrees to 180 more. All drawn in their
// colours, then all in colour 0; 20 times over.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"

namespace figedit {
namespace {

struct Surface {
  HeadlessDisplay display;
  Graph graph{display};
};

// Alternates the pen so every iteration really stores its pixels.
void NextPen(Graph& g, std::int64_t i) {
  g.SetColor(static_cast<std::uint16_t>(1 + (i & 7)));
}

// ---------------------------------------------------------------------------------------
// The reference workload and its kinds, beside the plain-store limit

enum class Kind { Line, Rectangle, Circle, Arc };

struct Figure {
  Kind kind;
  int x, y;
  int p, q;  // the far corner, the radius (p), or the two radii
  std::uint16_t start;
};

std::vector<Figure> ReferenceFigures() {
  std::mt19937 random(20261222);
  const auto u = [&](int lo, int hi) {
    return lo + static_cast<int>(random() % static_cast<std::uint32_t>(hi - lo + 1));
  };
  std::vector<Figure> figures;
  for (int i = 0; i < 10000; ++i) {
    Figure f{static_cast<Kind>(i % 4), 0, 0, 0, 0, 0};
    f.x = 320 + u(-100, 100);
    f.y = 240 + u(-80, 80);
    switch (f.kind) {
      case Kind::Line:
        f.p = f.x + u(-40, 40);
        f.q = f.y + u(-40, 40);
        break;
      case Kind::Rectangle:
        f.p = f.x + u(10, 40);
        f.q = f.y + u(10, 40);
        break;
      case Kind::Circle:
        f.p = u(10, 19);
        break;
      case Kind::Arc:
        f.p = u(10, 30);
        f.q = u(10, 30);
        f.start = static_cast<std::uint16_t>(90 * u(0, 3));
        break;
    }
    figures.push_back(f);
  }
  return figures;
}

void DrawFigure(Graph& g, const Figure& f) {
  switch (f.kind) {
    case Kind::Line:
      g.Line(f.x, f.y, f.p, f.q);
      break;
    case Kind::Rectangle:
      g.Rectangle(f.x, f.y, f.p, f.q);
      break;
    case Kind::Circle:
      g.Circle(f.x, f.y, f.p);
      break;
    case Kind::Arc:
      g.Ellipse(f.x, f.y, f.start, static_cast<std::uint16_t>(f.start + 180), f.p, f.q);
      break;
  }
}

// The figures of a workload with the screen offsets each one stores, collected once by
// drawing it alone on a black screen.
struct Workload {
  std::vector<Figure> figures;
  std::vector<std::uint8_t> colours;
  // One round's stores in drawing order, both passes: the screen offset in the low 24 bits,
  // the colour in the top 8. Four bytes a store is the least a plain loop can read.
  std::vector<std::uint32_t> stores;
};

Workload MakeWorkload(bool (*keep)(Kind)) {
  Workload w;
  Surface s;
  s.graph.SetColor(15);
  const std::vector<Figure> all = ReferenceFigures();
  std::vector<std::uint32_t> offsets;  // every figure's pixels, one figure after the other
  std::vector<std::size_t> ends;       // where each figure's offsets end
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!keep(all[i].kind)) continue;
    const Figure& f = all[i];
    w.figures.push_back(f);
    w.colours.push_back(static_cast<std::uint8_t>(1 + i % 15));
    DrawFigure(s.graph, f);
    // Every figure lies within 200 pixels of the centre.
    for (int y = 20; y < 460; ++y)
      for (int x = 100; x < 540; ++x)
        if (s.graph.GetPixel(x, y) != 0) offsets.push_back(static_cast<std::uint32_t>(y * 640 + x));
    ends.push_back(offsets.size());
    s.graph.SetViewPort(0, 0, 639, 479, true);
    s.graph.ClearViewPort();
  }
  for (int pass = 0; pass < 2; ++pass) {
    std::size_t begin = 0;
    for (std::size_t i = 0; i < w.figures.size(); ++i) {
      const std::uint32_t colour = pass == 0 ? w.colours[i] : 0;
      for (std::size_t k = begin; k < ends[i]; ++k) w.stores.push_back(offsets[k] | colour << 24);
      begin = ends[i];
    }
  }
  return w;
}

constexpr int kRounds = 20;

// With presented, the changed mark is taken before every figure, as if each were drawn
// right after a frame was shown: every store then also works out whether its pixel changes.
void DrawWorkload(Graph& g, const Workload& w, bool presented) {
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t i = 0; i < w.figures.size(); ++i) {
      if (presented) g.TakeChanged();
      g.SetColor(w.colours[i]);
      DrawFigure(g, w.figures[i]);
    }
    g.SetColor(0);
    for (const Figure& f : w.figures) {
      if (presented) g.TakeChanged();
      DrawFigure(g, f);
    }
  }
}

// The limit: the same pixels in the same order and colours, stored by the tightest loop
// there is: one packed word read, masked and shifted per store, nothing else. (Unrolling it,
// splitting offsets from colours or pairs of fields measured no faster, or slower.)
void StoreWorkload(std::uint8_t* frame, const Workload& w) {
  const std::uint32_t* const stores = w.stores.data();
  const std::size_t n = w.stores.size();
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t v = stores[k];
      frame[v & 0xFFFFFFu] = static_cast<std::uint8_t>(v >> 24);
    }
    benchmark::ClobberMemory();
  }
}

// Times the drawing and its limit in the same iterations; reports the drawing's time, the
// limit's, their ratio and the drawing's cost per stored pixel.
void SideBySide(benchmark::State& state, const Workload& w, bool presented = false) {
  Surface s;
  std::vector<std::uint8_t> plain(640 * 480);
  using Clock = std::chrono::steady_clock;
  double draw_seconds = 0, limit_seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    DrawWorkload(s.graph, w, presented);
    benchmark::DoNotOptimize(s.graph.Pixels().data());
    const auto t1 = Clock::now();
    StoreWorkload(plain.data(), w);
    benchmark::DoNotOptimize(plain.data());
    const auto t2 = Clock::now();
    const double draw = std::chrono::duration<double>(t1 - t0).count();
    draw_seconds += draw;
    limit_seconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(draw);
  }
  const double n = static_cast<double>(state.iterations());
  const double stores = static_cast<double>(w.stores.size()) * kRounds;
  state.counters["limit_ms"] = 1e3 * limit_seconds / n;
  state.counters["ratio"] = draw_seconds / limit_seconds;
  state.counters["ns_per_pixel"] = 1e9 * draw_seconds / n / stores;
  state.counters["limit_ns_per_pixel"] = 1e9 * limit_seconds / n / stores;
  state.counters["stores"] = stores;
}

void BM_ReferenceWorkload(benchmark::State& state) {
  static const Workload w = MakeWorkload([](Kind) { return true; });
  SideBySide(state, w);
}
BENCHMARK(BM_ReferenceWorkload)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same with the changed mark clear before every figure: the fast paths' stores then
// compare each pixel too.
void BM_ReferenceWorkloadMarkClear(benchmark::State& state) {
  static const Workload w = MakeWorkload([](Kind) { return true; });
  SideBySide(state, w, true);
}
BENCHMARK(BM_ReferenceWorkloadMarkClear)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WorkloadLines(benchmark::State& state) {
  static const Workload w = MakeWorkload([](Kind k) { return k == Kind::Line; });
  SideBySide(state, w);
}
BENCHMARK(BM_WorkloadLines)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WorkloadRectangles(benchmark::State& state) {
  static const Workload w = MakeWorkload([](Kind k) { return k == Kind::Rectangle; });
  SideBySide(state, w);
}
BENCHMARK(BM_WorkloadRectangles)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WorkloadCircles(benchmark::State& state) {
  static const Workload w = MakeWorkload([](Kind k) { return k == Kind::Circle; });
  SideBySide(state, w);
}
BENCHMARK(BM_WorkloadCircles)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WorkloadHalfArcs(benchmark::State& state) {
  static const Workload w = MakeWorkload([](Kind k) { return k == Kind::Arc; });
  SideBySide(state, w);
}
BENCHMARK(BM_WorkloadHalfArcs)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------
// Single primitives

void BM_LineFullScreenDiagonal(benchmark::State& state) {
  Surface s;
  std::int64_t i = 0;
  for (auto _ : state) {
    NextPen(s.graph, i++);
    s.graph.Line(0, 0, 639, 479);
  }
  benchmark::DoNotOptimize(s.graph.Pixels().data());
}
BENCHMARK(BM_LineFullScreenDiagonal);

void BM_LineHuge(benchmark::State& state) {
  Surface s;
  std::int64_t i = 0;
  for (auto _ : state) {
    NextPen(s.graph, i++);
    s.graph.Line(320 - 65000, 240 - 30000, 320 + 65000, 240 + 30000);  // crosses the centre
  }
  benchmark::DoNotOptimize(s.graph.Pixels().data());
}
BENCHMARK(BM_LineHuge);

void BM_LineOffScreen(benchmark::State& state) {
  Surface s;
  for (auto _ : state) s.graph.Line(-65536, -65536, 65534, -1000);
  benchmark::DoNotOptimize(s.graph.Pixels().data());
}
BENCHMARK(BM_LineOffScreen);

void BM_CircleBig(benchmark::State& state) {
  Surface s;
  std::int64_t i = 0;
  for (auto _ : state) {
    NextPen(s.graph, i++);
    s.graph.Circle(320, 240, 230);
  }
  benchmark::DoNotOptimize(s.graph.Pixels().data());
}
BENCHMARK(BM_CircleBig);

void BM_CircleSmall(benchmark::State& state) {
  Surface s;
  std::int64_t i = 0;
  for (auto _ : state) {
    NextPen(s.graph, i++);
    s.graph.Circle(320, 240, 20);
  }
  benchmark::DoNotOptimize(s.graph.Pixels().data());
}
BENCHMARK(BM_CircleSmall);

// Centred on the screen with a radius far beyond it: nothing visible.
void BM_CircleHugeAroundScreen(benchmark::State& state) {
  Surface s;
  for (auto _ : state) s.graph.Circle(320, 240, 32767);
  benchmark::DoNotOptimize(s.graph.Pixels().data());
}
BENCHMARK(BM_CircleHugeAroundScreen);

// A huge circle whose outline crosses the screen.
void BM_CircleHugeCrossing(benchmark::State& state) {
  Surface s;
  std::int64_t i = 0;
  for (auto _ : state) {
    NextPen(s.graph, i++);
    s.graph.Circle(320, 240 + 65000, 65000);
  }
  benchmark::DoNotOptimize(s.graph.Pixels().data());
}
BENCHMARK(BM_CircleHugeCrossing);

void BM_EllipseArcBig(benchmark::State& state) {
  Surface s;
  std::int64_t i = 0;
  for (auto _ : state) {
    NextPen(s.graph, i++);
    s.graph.Ellipse(320, 240, 30, 300, 300, 200);
  }
  benchmark::DoNotOptimize(s.graph.Pixels().data());
}
BENCHMARK(BM_EllipseArcBig);

void BM_EllipseHugeOffScreen(benchmark::State& state) {
  Surface s;
  for (auto _ : state) s.graph.Ellipse(-32768, -32768, 0, 360, 65535, 65535);
  benchmark::DoNotOptimize(s.graph.Pixels().data());
}
BENCHMARK(BM_EllipseHugeOffScreen);

void BM_EllipseHugeCrossing(benchmark::State& state) {
  Surface s;
  std::int64_t i = 0;
  for (auto _ : state) {
    NextPen(s.graph, i++);
    s.graph.Ellipse(320, 240 + 30000, 0, 180, 65535, 30000);
  }
  benchmark::DoNotOptimize(s.graph.Pixels().data());
}
BENCHMARK(BM_EllipseHugeCrossing);

// A full ellipse a x 1 about the screen's centre, for a of 2^27 and 2147483007: only a
// stripe of the flat part shows, so it must cost about as much as that stripe.
void BM_EllipseFlatHuge(benchmark::State& state) {
  Surface s;
  const int a = static_cast<int>(state.range(0));
  std::int64_t i = 0;
  for (auto _ : state) {
    NextPen(s.graph, i++);
    s.graph.Ellipse(320, 240, 0, 360, a, 1);
  }
  benchmark::DoNotOptimize(s.graph.Pixels().data());
}
BENCHMARK(BM_EllipseFlatHuge)->Arg(1 << 27)->Arg(2147483007)->Unit(benchmark::kMicrosecond);

void BM_BarFullScreen(benchmark::State& state) {
  Surface s;
  std::int64_t i = 0;
  for (auto _ : state) {
    s.graph.SetFillStyle(SolidFill, static_cast<std::uint16_t>(1 + (i++ & 7)));
    s.graph.Bar(0, 0, 639, 479);
  }
  benchmark::DoNotOptimize(s.graph.Pixels().data());
}
BENCHMARK(BM_BarFullScreen);

// A full line of text, 80 characters.
void BM_TextLine(benchmark::State& state) {
  Surface s;
  const char* text =
      "The quick brown fox jumps over the lazy dog. 0123456789 ModifType - Move ~!@#$%";
  std::int64_t i = 0;
  for (auto _ : state) {
    NextPen(s.graph, i++);
    s.graph.OutTextXY(0, 100, text);
  }
  benchmark::DoNotOptimize(s.graph.Pixels().data());
}
BENCHMARK(BM_TextLine);

// What the editor does after a command: erase and redraw about forty figures of mixed kinds,
// write the status line and the colour square.
void BM_EditorRedraw(benchmark::State& state) {
  Surface s;
  Graph& g = s.graph;
  g.SetBkColor(8);
  std::int64_t pass = 0;
  for (auto _ : state) {
    const int shift = static_cast<int>(pass++ & 3);
    for (int f = 0; f < 40; ++f) {
      const int x = 200 + (f * 37) % 240 + shift, y = 150 + (f * 53) % 180;
      const int size = 10 + (f * 7) % 50;
      g.SetColor(static_cast<std::uint16_t>(f % 15 + 1));
      switch (f % 4) {
        case 0:
          g.Line(x, y, x + size, y + size);
          break;
        case 1:
          g.Rectangle(x, y, x + size, y + size);
          break;
        case 2:
          g.Circle(x, y, size);
          break;
        default:
          g.Ellipse(x, y, 0, 180, size + 20, size);
          break;
      }
    }
    g.SetColor(15);
    g.SetViewPort(10, 450, 210, 470, true);
    g.ClearViewPort();
    g.OutTextXY(0, 0, "ModifType - Move");
    g.SetViewPort(0, 0, 639, 479, true);
    g.SetFillStyle(SolidFill, 2);
    g.Bar(10, 10, 30, 30);
  }
  benchmark::DoNotOptimize(g.Pixels().data());
}
BENCHMARK(BM_EditorRedraw);

}  // namespace
}  // namespace figedit
