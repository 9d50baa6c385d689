// What the surface's primitives cost: full-screen and enormous figures, text, and a redraw
// like the editor's. Figures far outside the screen must cost about as little as their
// visible part.
#include <benchmark/benchmark.h>

#include <cstdint>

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
