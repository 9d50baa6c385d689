// What the editor shows, pinned: seeded sessions of keys and mouse gestures over many
// overlapping figures run on the headless adapters, and after every pass a checksum of the
// framebuffer and of the editor's state, compared with the checksums recorded in
// tests/pinned/editor.txt. A change made for speed must leave every one as it was.
// FIGEDIT_PIN_RECORD=1 records them anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/headless/headless.h"
#include "platform/int33.h"
#include "platform/key_codes.h"
#include "platform/safe_file.h"
#include "platform/std_random.h"

namespace figedit {
namespace {

constexpr int kSessions = 12;
constexpr int kPasses = 1500;

struct Checksum {
  std::uint64_t value = 0xcbf29ce484222325u;  // FNV-1a
  void Add(std::uint64_t v) {
    for (int i = 0; i < 8; ++i, v >>= 8) {
      value ^= v & 0xFF;
      value *= 0x100000001b3u;
    }
  }
};

struct Rig {
  HeadlessDisplay display;
  std::unique_ptr<Graph> graph = std::make_unique<Graph>(display);
  ScriptedKeyboard keyboard;
  FakeMouseDriver mouse;
  RecordingConsole console;
  StdRandom random;
  Editor editor;

  explicit Rig(std::uint32_t seed)
      : random(seed), editor(EditorPlatform{*graph, keyboard, mouse, console, random}) {}
};

void AddFrame(Checksum& c, const Graph::Framebuffer& pixels) {
  for (std::size_t i = 0; i < pixels.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, pixels.data() + i, 8);
    c.value = (c.value ^ word) * 0x100000001b3u;
    c.value ^= c.value >> 29;
  }
}

std::uint64_t StateChecksum(const Rig& rig) {
  Checksum c;
  const Editor& e = rig.editor;
  c.Add(e.Color());
  c.Add(e.ButtonFlags());
  c.Add(static_cast<std::uint16_t>(e.LastX()));
  c.Add(static_cast<std::uint16_t>(e.LastY()));
  c.Add(rig.graph->GetBkColor());
  c.Add(rig.graph->GetColor());
  c.Add(static_cast<std::uint16_t>(e.Cursor()->X));
  c.Add(static_cast<std::uint16_t>(e.Cursor()->Y));
  std::uint64_t current = 0, at = 0;
  for (const ListNode* n = e.List()->Head(); n != nullptr; n = n->Next.get(), ++at) {
    if (n == e.List()->GetPos()) current = at + 1;
    const DrawState s = n->Fig->State();
    c.Add(static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.X)) |
          static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.Y)) << 16 |
          static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.W)) << 32 |
          static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.H)) << 48);
    c.Add(static_cast<std::uint64_t>(s.Color) | static_cast<std::uint64_t>(s.Start) << 16 |
          static_cast<std::uint64_t>(s.End) << 32 | static_cast<std::uint64_t>(s.Kind) << 48 |
          static_cast<std::uint64_t>(s.Mode) << 56);
    c.Add(s.Selected ? 1 : 0);
  }
  c.Add(current);
  return c.value;
}

// Session n: figures added where Add puts them (fast at first, then now and then), the
// pointer wandering and jumping, drags, presses on figures, the colour square and empty
// ground, right clicks, Tab, Space, the cursor keys, Del, b and keys that do nothing.
// Every fourth session makes figures huge or throws them off the screen now and then.
struct Pinned {
  std::uint64_t frames = 0;
  std::uint64_t states = 0;
  std::uint64_t shown = 0;  // every frame the display shows, after every pass
  std::string per_pass;     // the top 16 bits of the running frame checksum, per pass
};

Pinned RunSession(int n) {
  std::mt19937 rng(0x9e3779b9u * static_cast<std::uint32_t>(n + 1));
  const auto below = [&](std::uint32_t k) { return static_cast<int>(rng() % k); };
  auto rig = std::make_unique<Rig>(1000u + static_cast<std::uint32_t>(n));
  rig->mouse.x = 320;
  rig->mouse.y = 240;
  EXPECT_EQ(rig->editor.Init(), kExitOk);
  Checksum frames, states, shown;
  Pinned out;
  static constexpr char kHex[] = "0123456789abcdef";
  const bool wild = n % 4 == 3;
  for (int pass = 0; pass < kPasses; ++pass) {
    FakeMouseDriver& m = rig->mouse;
    const int figures = static_cast<int>(rig->editor.List()->Count());
    const int roll = below(1000);
    if (figures < 60 + n * 20 ? roll < 300 : roll < 25) {
      rig->keyboard.Type({static_cast<std::uint8_t>("lrce"[below(4)])});
    } else if (roll < 45) {
      rig->keyboard.Type({kKeyTab});
    } else if (roll < 60) {
      rig->keyboard.Type({kKeySpace});
    } else if (roll < 90) {
      static constexpr std::uint8_t kCursor[] = {kScanHome,  kScanUp,  kScanPgUp, kScanLeft,
                                                 kScanRight, kScanEnd, kScanDown, kScanPgDn};
      rig->keyboard.TypeExtended(kCursor[below(8)]);
    } else if (roll < 96) {
      rig->keyboard.TypeExtended(kScanDel);
    } else if (roll < 99) {
      rig->keyboard.Type({'b'});
    } else if (roll < 102) {
      rig->keyboard.Type({'x'});
    } else if (roll < 130) {
      m.buttons = static_cast<std::uint16_t>(m.buttons ^ kLeftButton);  // press or release
    } else if (roll < 140) {
      m.buttons = static_cast<std::uint16_t>(m.buttons ^ kRightButton);
    } else if (roll < 150) {
      m.x = static_cast<std::uint16_t>(5 + below(30));  // over the colour square
      m.y = static_cast<std::uint16_t>(5 + below(30));
    } else if (roll < 175) {
      m.x = static_cast<std::uint16_t>(230 + below(180));  // a jump into the crowd
      m.y = static_cast<std::uint16_t>(150 + below(180));
    } else if (wild && roll < 180) {
      // Far across the screen, with whatever buttons are held: a drag there makes the
      // current figure huge or takes it off the screen.
      m.x = static_cast<std::uint16_t>(below(640));
      m.y = static_cast<std::uint16_t>(below(480));
    } else {
      m.x = static_cast<std::uint16_t>(std::clamp(m.x + below(13) - 6, 0, 639));
      m.y = static_cast<std::uint16_t>(std::clamp(m.y + below(13) - 6, 0, 479));
    }
    rig->editor.Pass();
    AddFrame(frames, rig->graph->Pixels());
    AddFrame(shown, rig->display.last_frame);
    states.Add(StateChecksum(*rig));
    const std::uint64_t top = frames.value >> 48;
    for (int d = 3; d >= 0; --d) out.per_pass += kHex[(top >> (4 * d)) & 15];
  }
  out.frames = frames.value;
  out.states = states.value;
  out.shown = shown.value;
  rig->editor.Done();
  return out;
}

std::string Hex(std::uint64_t v) {
  std::ostringstream out;
  out << std::hex << v;
  return out.str();
}

// Sessions over a larger crowd with the background changed often, and the editor's state
// kept now and then and gone back to as undo does (the surface, the editor and the random
// source copied from a kept one): what the redraw keeps between passes must follow every
// such change. Tab runs round the crowd, so old figures are selected, moved and deleted.
Pinned RunRestoringSession(int n) {
  std::mt19937 rng(0x85ebca6bu * static_cast<std::uint32_t>(n + 7));
  const auto below = [&](std::uint32_t k) { return static_cast<int>(rng() % k); };
  auto rig = std::make_unique<Rig>(5000u + static_cast<std::uint32_t>(n));
  rig->mouse.x = 320;
  rig->mouse.y = 240;
  EXPECT_EQ(rig->editor.Init(), kExitOk);
  std::unique_ptr<Rig> kept;
  Checksum frames, states, shown;
  Pinned out;
  static constexpr char kHex[] = "0123456789abcdef";
  const int crowd = 150 + 90 * n;
  for (int pass = 0; pass < kPasses; ++pass) {
    FakeMouseDriver& m = rig->mouse;
    const int figures = static_cast<int>(rig->editor.List()->Count());
    const int roll = below(1000);
    if (pass % 97 == 40) {
      // A kept state, made as undo keeps them.
      kept = std::make_unique<Rig>(0);
      kept->graph->CopyStateFrom(*rig->graph);
      kept->editor.CopyStateFrom(rig->editor);
      kept->random = rig->random;
    }
    if (kept != nullptr && roll < 12) {
      // Back to it, as undo goes back before replaying.
      rig->graph->CopyStateFrom(*kept->graph);
      rig->editor.CopyStateFrom(kept->editor);
      rig->random = kept->random;
    } else if (figures < crowd ? roll < 400 : roll < 30) {
      rig->keyboard.Type({static_cast<std::uint8_t>("lrce"[below(4)])});
    } else if (roll < 130) {
      rig->keyboard.Type({kKeyTab});
    } else if (roll < 160) {
      rig->keyboard.Type({'b'});
    } else if (roll < 185) {
      rig->keyboard.Type({kKeySpace});
    } else if (roll < 240) {
      static constexpr std::uint8_t kCursor[] = {kScanHome,  kScanUp,  kScanPgUp, kScanLeft,
                                                 kScanRight, kScanEnd, kScanDown, kScanPgDn};
      rig->keyboard.TypeExtended(kCursor[below(8)]);
    } else if (roll < 255) {
      rig->keyboard.TypeExtended(kScanDel);
    } else if (roll < 285) {
      m.buttons = static_cast<std::uint16_t>(m.buttons ^ kLeftButton);  // press or release
    } else if (roll < 295) {
      m.buttons = static_cast<std::uint16_t>(m.buttons ^ kRightButton);
    } else if (roll < 300) {
      m.x = static_cast<std::uint16_t>(5 + below(30));  // over the colour square
      m.y = static_cast<std::uint16_t>(5 + below(30));
    } else if (roll < 330) {
      m.x = static_cast<std::uint16_t>(230 + below(180));  // a jump into the crowd
      m.y = static_cast<std::uint16_t>(150 + below(180));
    } else {
      m.x = static_cast<std::uint16_t>(std::clamp(m.x + below(13) - 6, 0, 639));
      m.y = static_cast<std::uint16_t>(std::clamp(m.y + below(13) - 6, 0, 479));
    }
    rig->editor.Pass();
    AddFrame(frames, rig->graph->Pixels());
    AddFrame(shown, rig->display.last_frame);
    states.Add(StateChecksum(*rig));
    const std::uint64_t top = frames.value >> 48;
    for (int d = 3; d >= 0; --d) out.per_pass += kHex[(top >> (4 * d)) & 15];
  }
  out.frames = frames.value;
  out.states = states.value;
  out.shown = shown.value;
  rig->editor.Done();
  return out;
}

// Records the sessions in path (FIGEDIT_PIN_RECORD set) or compares them with it.
void CheckPinned(const std::string& path, int sessions, Pinned (*run)(int)) {
  if (std::getenv("FIGEDIT_PIN_RECORD") != nullptr) {
    std::string text =
        "# What tests/editor_pinned_test.cpp shows: per session its number, the checksums of\n"
        "# every framebuffer, every state and every shown frame, then four hex digits a pass.\n";
    for (int n = 0; n < sessions; ++n) {
      const Pinned p = run(n);
      text += std::to_string(n) + " " + Hex(p.frames) + " " + Hex(p.states) + " " + Hex(p.shown) +
              " " + p.per_pass + "\n";
    }
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(path, text, error)) << path << ": " << error;
    GTEST_SKIP() << "recorded in " << path;
  }
  std::ifstream in(path);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int number = -1;
    std::string frames, states, shown, per_pass;
    fields >> number >> frames >> states >> shown >> per_pass;
    ASSERT_TRUE(fields && number == n) << path << ": session " << n << " is not readable";
    const Pinned got = run(n);
    if (got.per_pass != per_pass || Hex(got.frames) != frames) {
      std::size_t pass = 0;
      while (pass * 4 < per_pass.size() &&
             per_pass.compare(pass * 4, 4, got.per_pass, pass * 4, 4) == 0)
        ++pass;
      ADD_FAILURE() << "session " << n << ": the pixels first differ after pass " << pass;
    }
    EXPECT_EQ(Hex(got.states), states) << "session " << n << ": the states differ";
    EXPECT_EQ(Hex(got.shown), shown) << "session " << n << ": the shown frames differ";
    ++n;
  }
  EXPECT_EQ(n, sessions) << path << " holds too few sessions";
}

TEST(EditorPinnedTest, EveryPassShowsAndHoldsWhatWasRecorded) {
  CheckPinned(FIGEDIT_PINNED_EDITOR_FILE, kSessions, RunSession);
}

TEST(EditorPinnedTest, BackgroundChangesAndRestoresShowWhatWasRecorded) {
  CheckPinned(FIGEDIT_PINNED_RESTORES_FILE, 6, RunRestoringSession);
}

}  // namespace
}  // namespace figedit
