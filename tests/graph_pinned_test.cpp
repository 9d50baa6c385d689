// The surface's output, pinned: a large seeded set of scenes (every primitive, every kind of
// port and clipping, repairs, radii and angles at their extremes, text, the background) is
// drawn and checksummed, and the checksums must equal the ones recorded below. Any change to
// how the rasteriser works must leave every pixel, the changed mark, the changed rectangle
// and the damage as they were.
//
// To record new values after a deliberate change of the output, run
//     FIGEDIT_PIN_RECORD=1 build/tests/graph_pinned_test
// and paste the table it prints over kPinned.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/graph.h"
#include "platform/headless/headless.h"

namespace figedit {
namespace {

struct Surface {
  HeadlessDisplay display;
  Graph g{display};
};

// FNV-1a over 64-bit words: order-sensitive and fast enough to run after every call.
class Checksum {
 public:
  void Add(std::uint64_t word) {
    hash_ ^= word;
    hash_ *= 0x100000001b3u;
  }
  void AddRect(const ScreenRect& r) {
    Add(static_cast<std::uint32_t>(r.X1) | std::uint64_t{static_cast<std::uint32_t>(r.Y1)} << 32);
    Add(static_cast<std::uint32_t>(r.X2) | std::uint64_t{static_cast<std::uint32_t>(r.Y2)} << 32);
  }
  void AddFrame(const Graph::Framebuffer& f) {
    for (std::size_t i = 0; i < f.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, f.data() + i, 8);
      Add(word);
    }
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325u;
};

// Draws from a seeded generator whose ranges do not depend on the standard library.
class Scenes {
 public:
  explicit Scenes(std::uint64_t seed) : random_(seed) {}

  std::int64_t Pick(std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(random_() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  int PickInt(std::int64_t lo, std::int64_t hi) { return static_cast<int>(Pick(lo, hi)); }
  bool OneIn(int n) { return Pick(0, n - 1) == 0; }

  // Braced lists evaluate in order, so the draws come out the same with every compiler.
  struct Corners {
    int X1, Y1, X2, Y2;
  };
  Corners AnyCorners() { return {Coordinate(), Coordinate(), Coordinate(), Coordinate()}; }

  int Coordinate() {
    switch (Pick(0, 9)) {
      case 0:
        return PickInt(-32768, 32767);
      case 1:
        return PickInt(-65536, 65534);
      case 2:
        return PickInt(INT_MIN, INT_MAX);
      case 3:
        return OneIn(2) ? INT_MIN : INT_MAX;
      default:
        return PickInt(-100, 740);
    }
  }
  int Radius() {
    switch (Pick(0, 11)) {
      case 0:
        return PickInt(0, 2);
      case 1:
        return PickInt(300, 40000);
      case 2:
        return PickInt(40000, INT_MAX);
      case 3:
        return -PickInt(0, 300);
      case 4:
        return OneIn(2) ? INT_MIN : INT_MAX;
      case 5:
        return 32767;
      default:
        return PickInt(3, 300);
    }
  }
  std::uint16_t Angle() {
    switch (Pick(0, 4)) {
      case 0:
        return static_cast<std::uint16_t>(90 * Pick(0, 4));
      case 1:
        return static_cast<std::uint16_t>(Pick(0, 65535));
      case 2:
        return static_cast<std::uint16_t>(OneIn(2) ? 65535 : 32768 + Pick(-2, 2));
      default:
        return static_cast<std::uint16_t>(Pick(0, 359));
    }
  }
  std::uint16_t Colour() {
    return static_cast<std::uint16_t>(OneIn(6) ? Pick(0, 65535) : Pick(0, 15));
  }

  void SetPort(Graph& g) {
    switch (Pick(0, 3)) {
      case 0:
        g.SetViewPort(0, 0, 639, 479, true);
        break;
      case 1: {
        // Also ports the surface refuses, which keep the current one.
        const Corners c{PickInt(-5, 645), PickInt(-5, 485), PickInt(-5, 645), PickInt(-5, 485)};
        g.SetViewPort(c.X1, c.Y1, c.X2, c.Y2, !OneIn(3));
        break;
      }
      default: {
        const int x1 = PickInt(0, 639), y1 = PickInt(0, 479);
        const int x2 = PickInt(x1, 639), y2 = PickInt(y1, 479);
        g.SetViewPort(x1, y1, x2, y2, !OneIn(3));
      }
    }
  }

  // One call of any kind with any arguments.
  void AnyCall(Graph& g) {
    switch (Pick(0, 13)) {
      case 0:
        SetPort(g);
        break;
      case 1:
        g.SetColor(Colour());
        break;
      case 2: {
        const auto pattern = static_cast<std::uint16_t>(Pick(0, 2));
        g.SetFillStyle(pattern, Colour());
      } break;
      case 3: {
        const Corners c = AnyCorners();
        g.Bar(c.X1, c.Y1, c.X2, c.Y2);
      } break;
      case 4:
      case 5: {
        const Corners c = AnyCorners();
        g.Line(c.X1, c.Y1, c.X2, c.Y2);
      } break;
      case 6: {
        const Corners c = AnyCorners();
        g.Rectangle(c.X1, c.Y1, c.X2, c.Y2);
      } break;
      case 7: {
        const Corners c = AnyCorners();
        g.Circle(c.X1, c.Y1, Radius());
      } break;
      case 8:
      case 9: {
        const Corners c = AnyCorners();
        const std::uint16_t start = Angle(), end = Angle();
        const int a = Radius(), b = Radius();
        g.Ellipse(c.X1, c.Y1, start, end, a, b);
      } break;
      case 10: {
        std::string text;
        for (int n = PickInt(0, 30); n > 0; --n) text += static_cast<char>(Pick(0, 255));
        const int x = PickInt(-300, 700), y = PickInt(-10, 490);
        g.OutTextXY(x, y, text);
        break;
      }
      case 11:
        if (OneIn(4)) g.ClearViewPort();
        break;
      case 12:
        g.SetBkColor(static_cast<std::uint16_t>(Pick(0, 17)));
        break;
      default:
        if (OneIn(3)) g.TakeChanged();
        break;
    }
  }

  // The editor's figures near the middle, as the reference workload places them, drawn in
  // their colours and then erased, with the status line and the colour square.
  void EditorCalls(Graph& g, int figures) {
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < figures; ++i) {
        const int x = 320 + PickInt(-100, 100), y = 240 + PickInt(-80, 80);
        g.SetColor(static_cast<std::uint16_t>(pass == 0 ? 1 + i % 15 : 0));
        switch (i % 4) {
          case 0: {
            const Corners c{x, y, x + PickInt(-40, 40), y + PickInt(-40, 40)};
            g.Line(c.X1, c.Y1, c.X2, c.Y2);
          } break;
          case 1: {
            const Corners c{x, y, x + PickInt(10, 40), y + PickInt(10, 40)};
            g.Rectangle(c.X1, c.Y1, c.X2, c.Y2);
          } break;
          case 2:
            g.Circle(x, y, PickInt(10, 19));
            break;
          default: {
            const auto start =
                static_cast<std::uint16_t>(OneIn(2) ? 90 * Pick(0, 3) : Pick(0, 359));
            const int a = PickInt(10, 30), b = PickInt(10, 30);
            g.Ellipse(x, y, start, static_cast<std::uint16_t>(start + 180), a, b);
          }
        }
      }
      g.SetViewPort(10, 450, 210, 470, true);
      g.ClearViewPort();
      g.SetColor(15);
      g.OutTextXY(0, 0, "ModifType - Move");
      g.SetViewPort(0, 0, 639, 479, true);
      g.SetFillStyle(SolidFill, 2);
      g.Bar(10, 10, 30, 30);
    }
  }

  // Ellipses, arcs and circles with their tips within two pixels of the clip's edges.
  void TipOnEdge(Graph& g) {
    SetPort(g);
    const ViewPortType port = g.GetViewSettings();
    const ViewPortType clip = port.Clip ? port : ViewPortType{};
    const int a = PickInt(0, 1) == 0 ? PickInt(0, 400) : Radius();
    const int b = OneIn(3) ? PickInt(0, 2) : Radius();
    const std::int64_t ma = a < 0 ? -std::int64_t{a} : a, mb = b < 0 ? -std::int64_t{b} : b;
    std::int64_t cx = Pick(clip.X1, clip.X2), cy = Pick(clip.Y1, clip.Y2);
    if (OneIn(2)) {
      cx = (OneIn(2) ? clip.X1 : clip.X2) + Pick(-2, 2) + (OneIn(2) ? ma : -ma);
    } else {
      cy = (OneIn(2) ? clip.Y1 : clip.Y2) + Pick(-2, 2) + (OneIn(2) ? mb : -mb);
    }
    const auto rel = [](std::int64_t v) {
      return static_cast<int>(v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : v));
    };
    g.SetColor(Colour());
    if (OneIn(4)) {
      g.Circle(rel(cx - port.X1), rel(cy - port.Y1), a);
    } else {
      const std::uint16_t start = Angle(), end = Angle();
      g.Ellipse(rel(cx - port.X1), rel(cy - port.Y1), start, end, a, b);
    }
  }

 private:
  std::mt19937_64 random_;
};

struct Pinned {
  std::uint64_t frames;   // every framebuffer, after every call
  std::uint64_t changes;  // the changed mark, the changed rectangle and the damage after each
};

constexpr int kGroups = 96;
constexpr int kCallsPerGroup = 60;

// Draws group n and returns its checksums.
Pinned DrawGroup(int n) {
  Scenes scenes(0x5eed0000u + static_cast<std::uint64_t>(n));
  Surface s;
  Checksum frames, changes;
  const auto record = [&] {
    frames.AddFrame(s.g.Pixels());
    changes.Add(s.g.Changed() ? 1 : 0);
    changes.AddRect(s.g.ChangedRect());
    for (const ScreenRect& r : s.g.Damage()) changes.AddRect(r);
    changes.Add(static_cast<std::uint64_t>(s.g.Damage().Count()));
  };
  for (int call = 0; call < kCallsPerGroup; ++call) {
    // Every other call starts from a shown frame and a repaired screen.
    if (call % 2 == 0) {
      s.g.TakeChanged();
      s.g.ClearDamage();
    }
    switch (n % 4) {
      case 0:
        scenes.AnyCall(s.g);
        break;
      case 1:
        if (call % 20 == 0) {
          scenes.EditorCalls(s.g, 24);
        } else {
          scenes.TipOnEdge(s.g);
        }
        break;
      case 2: {
        // Drawing inside a repair, cut to its rectangle as well.
        if (call % 10 == 0) {
          s.g.ClearDamage();
          const int x1 = scenes.PickInt(-20, 639), y1 = scenes.PickInt(-20, 479);
          const int x2 = scenes.PickInt(x1, 660), y2 = scenes.PickInt(y1, 500);
          s.g.BeginRepair(ScreenRect{x1, y1, x2, y2});
        }
        scenes.AnyCall(s.g);
        if (call % 10 == 9) s.g.EndRepair();
        break;
      }
      default:
        if (scenes.OneIn(2)) {
          scenes.TipOnEdge(s.g);
        } else {
          scenes.AnyCall(s.g);
        }
    }
    record();
  }
  return {frames.Value(), changes.Value()};
}

// Recorded from the surface as it drew after clipped ellipses were put right.
constexpr Pinned kPinned[kGroups] = {
    {0x4f7e5aa32423387eu, 0x2065376a2982280au}, {0x9df65532a7b9dd7eu, 0x0d13c37257a3dde0u},
    {0x9ba1fb3882ef503au, 0x630d7ccc7cbb051du}, {0x489287ea19a5b0e8u, 0x320e2e1e8c8de677u},
    {0x375e166573a71fb4u, 0xb0ba9d0537aaf0b5u}, {0xd1264ee700d9600fu, 0x9d7f1125a40ae22fu},
    {0x146f0d5b22177615u, 0xc378104368bc368cu}, {0x005da0bf52345df5u, 0x57d04bd0efb9f557u},
    {0x6186c425c41e43a6u, 0x4f6908e02818c175u}, {0x9170148eeb9bb2adu, 0x8f5aaf49590a3997u},
    {0x43a3e8ad4797f525u, 0x0789b785a6942bcdu}, {0xc3b11fdde34816f0u, 0x5e622871fc195eaau},
    {0xd06164648e4fadc6u, 0xe18a9fae2d751c32u}, {0xad6d3a9a20d9c901u, 0xfd39f9d81691f543u},
    {0xd4add33b5896958du, 0x823a25799072030du}, {0x1b98520075b4f7b6u, 0xc0cfaae2fa585a58u},
    {0x709bf68ed6e7d4f2u, 0x1c3dfd60aac5ecf8u}, {0x811d41bd99dac649u, 0xbfc8dec57de945d0u},
    {0xee1bc24138e940fdu, 0x4526e3c407806f24u}, {0x4251f7f648b2ec59u, 0x476b48a4d2b940c0u},
    {0x0ac5dfdf3eb58551u, 0x9764b90f3a9230dau}, {0x392b5c27023caaddu, 0x0cbc44e7b6005b3eu},
    {0xdb20e4e42a9d4325u, 0xc50ca435d0e8e564u}, {0xdc134db6e1a9052bu, 0xbf17d2294e4e9822u},
    {0x1636772b30e224dau, 0x24df5d595546e2ecu}, {0xe533cccf051002f2u, 0xcbb856c6395c1c56u},
    {0xecfe8d9dba011965u, 0x90e79b9a12d08bc5u}, {0xf24ecf3763aa27aau, 0xa677d114a9933f54u},
    {0x59801ea7fb9acf83u, 0x6124c730e8b90e94u}, {0x8f53ceaee1204b42u, 0x646752b04f4ca368u},
    {0x65e298b4ffbaf9a1u, 0x615aab4740a0efb5u}, {0x87fd003ad1b5c640u, 0xdb985dab2b35aed4u},
    {0x4d7c1c95d6ac8b25u, 0xf13a5711692b36b6u}, {0x8f82324763865f3eu, 0x1bf328e2148d3531u},
    {0x82d3c1ccf3cd4325u, 0xb76c415deb6c6a41u}, {0xc72c4d00f0af533fu, 0x11f01b36c1b37472u},
    {0x237ec2812e3773c0u, 0xac118bcc1e8b17ddu}, {0xbf19143b8520e1b0u, 0x251848919af163eeu},
    {0xdb20e4e42a9d4325u, 0x975e812750193395u}, {0x6a3cd0b66da181d8u, 0x1d68065bc56f6be0u},
    {0xa18660f80def20deu, 0x84ed3879668c5818u}, {0x02689e1600b57a4au, 0x0559fc470ec69a17u},
    {0x3185bb6e2b8619acu, 0x4aa044ef3162ca4cu}, {0x70ec9a469d9011d2u, 0xf6061222741b09b5u},
    {0x7e98a17d2ade2cabu, 0x6cc39e9933d3a2c1u}, {0x242428942c71d37eu, 0x022051ef081ab284u},
    {0x8772a5deca3a4efeu, 0xc1e4bee206d34784u}, {0x405d5f25a0ff70f7u, 0x9cec160036c58d42u},
    {0xecfefd5dec7c3ba2u, 0x8e30a4891bc3d590u}, {0x7d2945acb67915e2u, 0x15df782267cd47f0u},
    {0x9e08c6d22a9d4325u, 0x885a2c6cbea86651u}, {0x4b63784477b3b140u, 0xb0bb9feec4973cd8u},
    {0x3904176486fcade9u, 0x8833b103184212c4u}, {0x21ac755bb43a5702u, 0x1ff9607bbbb69e81u},
    {0x37aaa2bc6b7b0813u, 0xe0ced212eac6d498u}, {0x01d868cd00f81078u, 0x30c3b6a829a95f59u},
    {0x539fc0b482da2ecdu, 0x9284bd2f56a9693cu}, {0x5de0af55edd3892cu, 0x464271b9579aa9fdu},
    {0x08315eb49219494fu, 0x5dcda119466d8b69u}, {0xeb217d89b7dae89fu, 0x41dd227e6353a2afu},
    {0xc8e96c51f7ee27aau, 0xf10704eec52309cbu}, {0x71049f8f497f044bu, 0xc23be3593456fe45u},
    {0x03c0ef87828d6520u, 0x0055fa99a393ee88u}, {0x677716f39ebf2563u, 0xf6f229b04962bd47u},
    {0x80d92f6a9d86bb7fu, 0xfddc25ddfb4dd778u}, {0x80c7fd0b7d2cf8bfu, 0xd4fb1d1b45ab8773u},
    {0x7161f4b6b92d6625u, 0x35122271b6d96b88u}, {0x3580dab5ecb8864eu, 0x48165d85f40a76efu},
    {0x200e246369a58d77u, 0xf7bd2a03aeddf678u}, {0xa5c48f02afa9e0a6u, 0xa378c4ca35719760u},
    {0x8be26f29731cd9b1u, 0x288d8b7b9c345a09u}, {0xe1c348b6ec3ce961u, 0x12444d27b60f04e6u},
    {0x441adaa0e259c4e2u, 0x641662b847a7880au}, {0xf2c238c6d24c5c20u, 0xc18e787a64586289u},
    {0xa9008409b95afd25u, 0x78c7c58834464a70u}, {0xb818fbbb1e776123u, 0x457d864e09b53f36u},
    {0x637ca605e5199e45u, 0x9fe120922cb08691u}, {0x1cca1d970cd76e3au, 0xdf17ae81ecf31f3cu},
    {0xaed6a7682a3c6558u, 0x9fa52e6a10508cdbu}, {0x9d5f680d224d9511u, 0xdc5c2ee68e17780eu},
    {0xaef68f759b0bfce0u, 0x148fc98c7ce1a409u}, {0x932d480a1cc3526cu, 0x9b907f9269304f5eu},
    {0xdb20e4e42a9d4325u, 0xe7d73fe7b8dddcd1u}, {0x8758b3480c6501aau, 0x4d0d9404cbad311fu},
    {0xd78699fba462f4fdu, 0x585f8c0abe557761u}, {0x71d855b5c8132242u, 0x243531048b4560a2u},
    {0x8e48bcb50df78055u, 0x2f10eda9664e10d8u}, {0xc1c418ebaa4e3abdu, 0x4e763ba19fafd651u},
    {0xe1cd2c2dc8c16828u, 0x7d8bca40f77bd71du}, {0x276d57f54698df38u, 0x868b181ede38b160u},
    {0xdb20e4e42a9d4325u, 0x8078dc0d4bdb9805u}, {0x34e94c456fba512cu, 0x8f88d0ec6355fffau},
    {0xee5f89ac2f56b1b0u, 0x57e59e067fafa2e0u}, {0x28bb85465d3634d7u, 0x79c572b7d094a46bu},
    {0x8c58644ce5312bc5u, 0x658ffdd7d500fa3bu}, {0x0896b10d001a4fd5u, 0xe1c53cde41e8695bu},
};

TEST(PinnedOutputTest, EveryPixelAndMarkAsRecorded) {
  if (std::getenv("FIGEDIT_PIN_RECORD") != nullptr) {
    std::printf("constexpr Pinned kPinned[kGroups] = {\n");
    for (int n = 0; n < kGroups; ++n) {
      const Pinned p = DrawGroup(n);
      std::printf("    {0x%016llxu, 0x%016llxu},\n", static_cast<unsigned long long>(p.frames),
                  static_cast<unsigned long long>(p.changes));
    }
    std::printf("};\n");
    GTEST_SKIP() << "recorded; paste the table over kPinned";
  }
  for (int n = 0; n < kGroups; ++n) {
    const Pinned p = DrawGroup(n);
    EXPECT_EQ(p.frames, kPinned[n].frames) << "group " << n << ": the pixels differ";
    EXPECT_EQ(p.changes, kPinned[n].changes)
        << "group " << n << ": the changed mark, changed rectangle or damage differ";
  }
}

}  // namespace
}  // namespace figedit
