// Fuzzes the surface alone: the input's bytes become drawing calls with any port, clip flag,
// colours, fill pattern, coordinates across the int range and angles, drawn one after the
// other on the same screen. After every call it checks (and aborts on a finding):
//   - the framebuffer is exactly the one before with the figure's whole pixel set, cut to
//     the clip rectangle, written over it (the oracle lists the figure on a canvas that
//     holds all of it, without the surface's clipping);
//   - the changed mark is set exactly when a pixel changed;
//   - the framebuffer holds only colour numbers 0 to 15.
//
// Input layout, one call after another until the bytes run out (past the end every byte
// is 0):
//   byte  kind (% 8): 0 Line, 1 Rectangle, 2 Bar, 3 Circle, 4 Ellipse, 5 Text, 6 the same
//         ellipse with a tip on a clip edge, 7 clear the screen
//   1     port: 0 keeps the port, 1 the full screen, else four 16-bit corners follow; the
//         low bit of the next byte is the clip flag (a port the surface refuses is kept)
//   2+2   colour and fill pattern, 16 bits each
//   4 x   coordinates: a tag byte (% 3) then 0 any 32-bit value, 1 a 16-bit signed value,
//         2 a place near the screen (-320 to 959) from 16 bits
//   2+2   start and end angles
//   Text: a length byte (% 64) and that many characters. Edge tips: a byte chooses the
//         edge and a delta of -2 to 2.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_bytes.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "tests/support/clip_oracle.h"
#include "tests/support/frame_difference.h"

namespace figedit {
namespace {

[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "surface fuzzer: %s\n", what.c_str());
  std::abort();
}

// A coordinate far out in int, in the int16 range, or near the screen.
int Coordinate(FuzzBytes& in) {
  switch (in.Next() % 3) {
    case 0:
      return static_cast<int>(in.Next32());
    case 1:
      return static_cast<std::int16_t>(in.Next16());
    default:
      return in.Next16() % 1280 - 320;
  }
}

int Clamp(std::int64_t v) {
  return static_cast<int>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

// Puts the ellipse's left, right, top or bottom tip within two pixels of a clip edge.
void TipOnEdge(test::Scene& s, std::uint8_t choice) {
  const ViewPortType clip = s.port.Clip ? s.port : ViewPortType{};
  const std::int64_t a = s.X2 < 0 ? -std::int64_t{s.X2} : s.X2;
  const std::int64_t b = s.Y2 < 0 ? -std::int64_t{s.Y2} : s.Y2;
  const int delta = choice % 5 - 2;
  const bool far_edge = (choice & 8) != 0, far_tip = (choice & 16) != 0;
  if ((choice & 32) == 0) {
    const std::int64_t cx = (far_edge ? clip.X2 : clip.X1) + delta + (far_tip ? -a : a);
    s.X1 = Clamp(cx - s.port.X1);
  } else {
    const std::int64_t cy = (far_edge ? clip.Y2 : clip.Y1) + delta + (far_tip ? -b : b);
    s.Y1 = Clamp(cy - s.port.Y1);
  }
}

void Run(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in(data, size);
  HeadlessDisplay display;
  Graph g(display);
  while (!in.Empty()) {
    const int kind = in.Next() % 8;
    if (kind == 7) {
      g.SetViewPort(0, 0, 639, 479, true);
      g.ClearViewPort();
      continue;
    }
    test::Scene s;
    const std::uint8_t port = in.Next();
    if (port == 1) {
      g.SetViewPort(0, 0, 639, 479, true);
    } else if (port > 1) {
      const int x1 = static_cast<std::int16_t>(in.Next16());
      const int y1 = static_cast<std::int16_t>(in.Next16());
      const int x2 = static_cast<std::int16_t>(in.Next16());
      const int y2 = static_cast<std::int16_t>(in.Next16());
      g.SetViewPort(x1, y1, x2, y2, (in.Next() & 1) != 0);
    }
    s.port = g.GetViewSettings();
    s.colour = in.Next16();
    s.fill_pattern = in.Next16();
    s.X1 = Coordinate(in);
    s.Y1 = Coordinate(in);
    s.X2 = Coordinate(in);
    s.Y2 = Coordinate(in);
    s.start = in.Next16();
    s.end = in.Next16();
    switch (kind) {
      case 0:
        s.kind = test::Scene::Kind::Line;
        break;
      case 1:
        s.kind = test::Scene::Kind::Rectangle;
        break;
      case 2:
        s.kind = test::Scene::Kind::Bar;
        break;
      case 3:
        s.kind = test::Scene::Kind::Circle;
        break;
      case 5:
        s.kind = test::Scene::Kind::Text;
        for (int n = in.Next() % 64; n > 0; --n) s.text += static_cast<char>(in.Next());
        break;
      default:
        s.kind = test::Scene::Kind::Ellipse;
        if (kind == 6) TipOnEdge(s, in.Next());
    }

    const Graph::Framebuffer before = g.Pixels();
    g.TakeChanged();
    test::DrawScene(g, s);
    // Figures up to 4 096 pixels across are listed whole, larger ones on a wide canvas, to
    // keep runs fast.
    const Graph::Framebuffer expected = test::ExpectedFrame(before, s, 4096);
    const std::string difference = test::FrameDifference(expected, g.Pixels());
    if (!difference.empty()) Broken(s.Describe() + "\n" + difference);
    if (g.Changed() != (expected != before)) Broken(s.Describe() + ": wrong changed mark");
    // Any bit above the low four of any pixel, eight pixels at a time.
    std::uint64_t high_bits = 0;
    for (std::size_t i = 0; i < g.Pixels().size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, g.Pixels().data() + i, 8);
      high_bits |= word;
    }
    if ((high_bits & 0xF0F0F0F0F0F0F0F0u) != 0)
      Broken("a colour number above 15 in the framebuffer");
  }
}

}  // namespace
}  // namespace figedit

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  figedit::Run(data, size);
  return 0;
}
