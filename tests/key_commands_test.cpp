// The key table is the editor's: a key counts as an action for undo exactly when it changes
// what the editor holds in some state, and the help lists every key of the table.

#include "editor/key_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/command_line.h"
#include "replay/history.h"
#include "tests/support/editor_harness.h"

namespace figedit {
namespace {

struct Held {
  Graph::Framebuffer Pixels{};
  std::vector<DrawState> Figures;
  int Current = -1;
  std::uint16_t Background = 0;
  std::uint16_t Colour = 0;
  friend bool operator==(const Held&, const Held&) = default;
};

Held HeldBy(const test::EditorHarness& h) {
  Held held;
  held.Pixels = h.Frame();
  for (const Figure* f : h.Figures()) held.Figures.push_back(f->State());
  held.Current = h.CurrentIndex();
  held.Background = h.graph.GetBkColor();
  held.Colour = h.editor.Color();
  return held;
}

// Editors in the states a key may meet: no figures; figures, the newest current; one
// selected with Tab; one in Size mode.
const std::vector<std::function<void(test::EditorHarness&)>> kStates = {
    [](test::EditorHarness&) {},
    [](test::EditorHarness& h) {
      for (const char k : {'l', 'r', 'c', 'e'}) h.AddFigure(k, 300, 220, 15);
    },
    [](test::EditorHarness& h) {
      for (const char k : {'l', 'r', 'c', 'e'}) h.AddFigure(k, 300, 220, 15);
      h.Key(kKeyTab);
    },
    [](test::EditorHarness& h) {
      for (const char k : {'l', 'r', 'c', 'e'}) h.AddFigure(k, 300, 220, 15);
      h.Key(kKeyTab);
      h.Key(kKeySpace);
      h.Key(kKeySpace);
    },
};

TEST(KeyCommandsTest, AKeyIsAnActionExactlyWhenItChangesTheEditor) {
  for (int extended = 0; extended <= 1; ++extended) {
    for (int value = 1; value <= 255; ++value) {
      const auto code = static_cast<std::uint8_t>(extended != 0 ? 0 : value);
      const auto scan = static_cast<std::uint8_t>(extended != 0 ? value : 0);
      SCOPED_TRACE((extended != 0 ? "scan code " : "key code ") + std::to_string(value));
      bool changes = false;
      for (const auto& make : kStates) {
        test::EditorHarness h;
        ASSERT_EQ(h.Start(), kExitOk);
        make(h);
        h.Passes(2);
        const Held before = HeldBy(h);
        if (extended != 0) {
          h.Extended(scan);
        } else {
          h.Key(code);
        }
        changes = changes || !(HeldBy(h) == before);
        h.Stop();
      }
      const RecordedInput key = extended != 0 ? RecordedInput{1, InputKind::Key, 2, {0, scan, 0}}
                                              : RecordedInput{1, InputKind::Key, 1, {code, 0, 0}};
      EXPECT_EQ(StartsAction(key, 0), changes);
      EXPECT_EQ(FindKeyBinding(code, scan) != nullptr && code != kKeyEsc, changes);
    }
  }
}

TEST(KeyCommandsTest, TheHelpListsEveryKeyOfTheTable) {
  const std::string help = UsageText();
  for (const KeyBinding& b : kKeyBindings) {
    if (b.HelpKeys.empty()) continue;
    EXPECT_NE(help.find("  " + std::string(b.HelpKeys)), std::string::npos) << b.HelpKeys;
    EXPECT_NE(help.find(std::string(b.Help)), std::string::npos) << b.Help;
  }
  EXPECT_NE(help.find("  Esc"), std::string::npos);
}

}  // namespace
}  // namespace figedit
