// What showing a frame costs before it reaches the host: the palette conversion of the whole
// screen for the window's texture (ARGB words) and the browser's canvas (RGBA bytes), and of
// the small rectangle a pointer movement changes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/frame.h"

namespace figedit {
namespace {

// A frame with every colour number in use, as a busy screen has.
std::unique_ptr<Graph::Framebuffer> BusyFrame() {
  auto pixels = std::make_unique<Graph::Framebuffer>();
  for (std::size_t i = 0; i < pixels->size(); ++i) {
    (*pixels)[i] = static_cast<std::uint8_t>((i * 7 + i / kScreenWidth) % 16);
  }
  return pixels;
}

void Convert(benchmark::State& state, PixelFormat format, ScreenRect rect) {
  const auto pixels = BusyFrame();
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  for (auto _ : state) {
    ConvertRect(*pixels, VgaPalette(), format, rect, out.data(), kScreenWidth * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const auto area = static_cast<std::int64_t>(rect.X2 - rect.X1 + 1) * (rect.Y2 - rect.Y1 + 1);
  state.SetItemsProcessed(state.iterations() * area);
}

// The pointer square's old and new places after a movement of a few pixels.
constexpr ScreenRect kPointerMove{300, 200, 315, 215};

BENCHMARK_CAPTURE(Convert, ScreenArgb8888, PixelFormat::Argb8888, kWholeScreen);
BENCHMARK_CAPTURE(Convert, ScreenRgba32, PixelFormat::Rgba32, kWholeScreen);
BENCHMARK_CAPTURE(Convert, PointerMoveArgb8888, PixelFormat::Argb8888, kPointerMove);
BENCHMARK_CAPTURE(Convert, PointerMoveRgba32, PixelFormat::Rgba32, kPointerMove);

}  // namespace
}  // namespace figedit
