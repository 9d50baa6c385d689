// The surface's output, pinned: a large seeded set of scenes (every primitive, every kind of
// port and clipping, repairs, radii and angles at their extremes, text, the background) is
// drawn and checksummed after every call, and the checksums must equal the ones recorded in
// tests/pinned/surface.txt. What is pinned is what a user sees: every framebuffer, and the
// frames a display shows when it presents the surface (the changed rectangle when the
// changed mark is set, with the background colour of that moment). How the surface keeps
// its damage and marks may change freely as long as those stay the same. On a failure the
// test names the first call after which the pixels (or the shown frame) differ.
//
// To record new values after a deliberate change of the output, run
//     FIGEDIT_PIN_RECORD=1 build/tests/graph_pinned_test
// which rewrites the file.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/safe_file.h"

namespace figedit {
namespace {

// FNV-1a over 64-bit words: order-sensitive and fast enough to run after every call.
class Checksum {
 public:
  void Add(std::uint64_t word) {
    hash_ ^= word;
    hash_ *= 0x100000001b3u;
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

// What a display shows of the surface: at every present, the changed rectangle when the
// changed mark is set, and the background colour as it is then.
class ShownFrame {
 public:
  ShownFrame() { Rehash(); }

  void Present(Graph& g) {
    const ScreenRect r = Intersection(g.ChangedRect(), kWholeScreen);
    const std::uint16_t bk = g.GetBkColor();
    if (!g.TakeChanged()) return;
    for (int y = r.Y1; y <= r.Y2 && !r.Empty(); ++y) {
      const std::size_t at =
          static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(r.X1);
      std::memcpy(frame_.data() + at, g.Pixels().data() + at,
                  static_cast<std::size_t>(r.X2 - r.X1 + 1));
    }
    bk_ = bk;
    Rehash();
  }
  std::uint64_t Hash() const { return hash_; }

 private:
  void Rehash() {
    Checksum c;
    c.AddFrame(frame_);
    c.Add(bk_);
    hash_ = c.Value();
  }

  Graph::Framebuffer frame_{};
  std::uint16_t bk_ = 0;
  std::uint64_t hash_ = 0;
};

// The surface as the scenes draw on it: every call goes through, and while a failure is being
// explained each is also written to the log.
class Calls {
 public:
  std::string* log = nullptr;

  void SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
    Note("SetViewPort", x1, y1, x2, y2, clip);
    g_.SetViewPort(x1, y1, x2, y2, clip);
  }
  ViewPortType GetViewSettings() const { return g_.GetViewSettings(); }
  void SetColor(std::uint16_t colour) {
    Note("SetColor", colour);
    g_.SetColor(colour);
  }
  void SetFillStyle(std::uint16_t pattern, std::uint16_t colour) {
    Note("SetFillStyle", pattern, colour);
    g_.SetFillStyle(pattern, colour);
  }
  void SetBkColor(std::uint16_t colour) {
    Note("SetBkColor", colour);
    g_.SetBkColor(colour);
  }
  void Bar(int x1, int y1, int x2, int y2) {
    Note("Bar", x1, y1, x2, y2);
    g_.Bar(x1, y1, x2, y2);
  }
  void Line(int x1, int y1, int x2, int y2) {
    Note("Line", x1, y1, x2, y2);
    g_.Line(x1, y1, x2, y2);
  }
  void Rectangle(int x1, int y1, int x2, int y2) {
    Note("Rectangle", x1, y1, x2, y2);
    g_.Rectangle(x1, y1, x2, y2);
  }
  void Circle(int x, int y, int radius) {
    Note("Circle", x, y, radius);
    g_.Circle(x, y, radius);
  }
  void Ellipse(int x, int y, std::uint16_t start, std::uint16_t end, int a, int b) {
    Note("Ellipse", x, y, start, end, a, b);
    g_.Ellipse(x, y, start, end, a, b);
  }
  void OutTextXY(int x, int y, const std::string& text) {
    std::ostringstream bytes;
    bytes << '"';
    for (const char c : text) {
      const auto u = static_cast<unsigned char>(c);
      if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\') {
        bytes << c;
      } else {
        static constexpr char kHex[] = "0123456789abcdef";
        bytes << "\\x" << kHex[u >> 4] << kHex[u & 15];
      }
    }
    bytes << '"';
    Note("OutTextXY", x, y, bytes.str());
    g_.OutTextXY(x, y, text);
  }
  void ClearViewPort() {
    Note("ClearViewPort");
    g_.ClearViewPort();
  }
  void BeginRepair(const ScreenRect& r) {
    Note("BeginRepair", r.X1, r.Y1, r.X2, r.Y2);
    g_.BeginRepair(r);
  }
  void EndRepair() {
    Note("EndRepair");
    g_.EndRepair();
  }
  void ClearDamage() { g_.ClearDamage(); }
  // The display presents the surface.
  void Present() {
    if (log != nullptr) *log += "  (the display presents the surface)\n";
    shown_.Present(g_);
  }

  const Graph& Surface() const { return g_; }
  const ShownFrame& Shown() const { return shown_; }

 private:
  template <class... Args>
  void Note(const char* name, const Args&... args) {
    if (log == nullptr) return;
    std::ostringstream out;
    out << "  " << name << "(";
    const char* separator = "";
    [[maybe_unused]] const auto put = [&](const auto& arg) {
      out << separator;
      separator = ", ";
      if constexpr (std::is_arithmetic_v<std::decay_t<decltype(arg)>>) {
        out << +arg;
      } else {
        out << arg;
      }
    };
    (put(args), ...);
    *log += out.str() + ")\n";
  }

  HeadlessDisplay display_;
  Graph g_{display_};
  ShownFrame shown_;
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

  void SetPort(Calls& g) {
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
  void AnyCall(Calls& g) {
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
        if (OneIn(3)) g.Present();
        break;
    }
  }

  // The editor's figures near the middle, as the reference workload places them, drawn in
  // their colours and then erased, with the status line and the colour square.
  void EditorCalls(Calls& g, int figures) {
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
  void TipOnEdge(Calls& g) {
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

constexpr int kGroups = 96;
constexpr int kCallsPerGroup = 60;

// A group's checksums: its totals over every call, and after each call the top 16 bits of
// the running checksum, four hex digits a call, to name the first call that differs.
struct Pinned {
  std::uint64_t frames = 0;  // every framebuffer, after every call
  std::uint64_t shown = 0;   // the shown frame, after every call
  std::string frame_calls;
  std::string shown_calls;
};

std::string Hex(std::uint64_t v, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kHex[v & 15];
  return out;
}

// Draws group n and returns its checksums; with log, every call of the group is written
// there, and the text of each call's drawing goes to steps.
Pinned DrawGroup(int n, std::vector<std::string>* steps = nullptr) {
  Scenes scenes(0x5eed0000u + static_cast<std::uint64_t>(n));
  Calls s;
  Checksum frames, shown;
  Pinned pinned;
  std::string step;
  if (steps != nullptr) s.log = &step;
  for (int call = 0; call < kCallsPerGroup; ++call) {
    step.clear();
    // Every other call starts from a shown frame and a repaired screen.
    if (call % 2 == 0) {
      s.Present();
      s.ClearDamage();
    }
    switch (n % 4) {
      case 0:
        scenes.AnyCall(s);
        break;
      case 1:
        if (call % 20 == 0) {
          scenes.EditorCalls(s, 24);
        } else {
          scenes.TipOnEdge(s);
        }
        break;
      case 2: {
        // Drawing inside a repair, cut to its rectangle as well.
        if (call % 10 == 0) {
          s.ClearDamage();
          const int x1 = scenes.PickInt(-20, 639), y1 = scenes.PickInt(-20, 479);
          const int x2 = scenes.PickInt(x1, 660), y2 = scenes.PickInt(y1, 500);
          s.BeginRepair(ScreenRect{x1, y1, x2, y2});
        }
        scenes.AnyCall(s);
        if (call % 10 == 9) s.EndRepair();
        break;
      }
      default:
        if (scenes.OneIn(2)) {
          scenes.TipOnEdge(s);
        } else {
          scenes.AnyCall(s);
        }
    }
    frames.AddFrame(s.Surface().Pixels());
    shown.Add(s.Shown().Hash());
    pinned.frame_calls += Hex(frames.Value() >> 48, 4);
    pinned.shown_calls += Hex(shown.Value() >> 48, 4);
    if (steps != nullptr) steps->push_back(step);
  }
  pinned.frames = frames.Value();
  pinned.shown = shown.Value();
  return pinned;
}

std::string Line(int n, const Pinned& p) {
  return std::to_string(n) + " " + Hex(p.frames, 16) + " " + Hex(p.shown, 16) + " " +
         p.frame_calls + " " + p.shown_calls + "\n";
}

// The recorded groups, in order; fewer when the file is short or cannot be read.
std::vector<Pinned> ReadPinned(const std::string& path) {
  std::vector<Pinned> out;
  std::ifstream in(path);
  std::string text;
  while (out.size() < kGroups && std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream fields(text);
    int n = -1;
    std::string frames, shown;
    Pinned p;
    fields >> n >> frames >> shown >> p.frame_calls >> p.shown_calls;
    if (!fields || n != static_cast<int>(out.size())) break;
    p.frames = std::stoull(frames, nullptr, 16);
    p.shown = std::stoull(shown, nullptr, 16);
    out.push_back(p);
  }
  return out;
}

// The first call whose four digits differ, or -1.
int FirstDifferingCall(const std::string& want, const std::string& got) {
  for (int call = 0; call < kCallsPerGroup; ++call) {
    if (want.compare(static_cast<std::size_t>(call) * 4, 4, got, static_cast<std::size_t>(call) * 4,
                     4) != 0) {
      return call;
    }
  }
  return -1;
}

// Which call of group n first differs, and what it and the call before it drew.
std::string Explain(int n, const std::string& what, const std::string& want,
                    const std::string& got) {
  const int call = FirstDifferingCall(want, got);
  std::ostringstream out;
  out << "group " << n << ": " << what;
  if (call < 0) return out.str() + " (only in the totals)";
  std::vector<std::string> steps;
  DrawGroup(n, &steps);
  out << " first after call " << call << " of " << kCallsPerGroup << ":\n"
      << steps[static_cast<std::size_t>(call)];
  if (call > 0)
    out << "after call " << call - 1 << ":\n" << steps[static_cast<std::size_t>(call - 1)];
  return out.str();
}

TEST(PinnedOutputTest, EveryPixelAndShownFrameAsRecorded) {
  const std::string path = FIGEDIT_PINNED_FILE;
  if (std::getenv("FIGEDIT_PIN_RECORD") != nullptr) {
    std::string text =
        "# What tests/graph_pinned_test.cpp draws: per group its number, the checksums of every\n"
        "# framebuffer and of every shown frame, then four hex digits per call of each.\n";
    for (int n = 0; n < kGroups; ++n) text += Line(n, DrawGroup(n));
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(path, text, error)) << path << ": " << error;
    GTEST_SKIP() << "recorded in " << path;
  }
  const std::vector<Pinned> pinned = ReadPinned(path);
  ASSERT_EQ(pinned.size(), static_cast<std::size_t>(kGroups)) << path << " holds too few groups";
  for (int n = 0; n < kGroups; ++n) {
    const Pinned& want = pinned[static_cast<std::size_t>(n)];
    const Pinned got = DrawGroup(n);
    if (got.frames != want.frames || got.frame_calls != want.frame_calls) {
      ADD_FAILURE() << Explain(n, "the pixels differ", want.frame_calls, got.frame_calls);
    } else if (got.shown != want.shown || got.shown_calls != want.shown_calls) {
      ADD_FAILURE() << Explain(n, "the shown frames differ", want.shown_calls, got.shown_calls);
    }
  }
}

}  // namespace
}  // namespace figedit
