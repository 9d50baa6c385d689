// The browser's keys as BIOS codes: KeyboardEvent `code` and `key` with the modifiers, as
// Chromium and Firefox report them, and which keys the page keeps from the browser.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/web/web_keys.h"

namespace figedit {
namespace {

// Rows of key events go through BiosCodesForWebKey, and the fields of its result are compared: the
// codes typed, whether the page keeps the key, Break, and the undo or redo request. Each row
// stands alone, with no state carried from one call to the next by the tests. The constants give
// their flags in the order Ctrl, Alt, Meta; the fourth, Shift, stays false and is written out only
// in the rows that need it.
constexpr WebKeyModifiers kNone{};
constexpr WebKeyModifiers kCtrl{true, false, false};
constexpr WebKeyModifiers kCtrlAlt{true, true, false};
constexpr WebKeyModifiers kAlt{false, true, false};
constexpr WebKeyModifiers kMeta{false, false, true};

TEST(WebKeyTranslationTest, EventsGiveTheWindowsBiosCodes) {
  // An entry in codes is either one byte, the character typed, or a zero followed by a second byte
  // for keys without a character, such as {0, 72} for Up. An empty list means that the key types
  // nothing. The field prevent is independent of that: a key can type a code and still be left to
  // the browser.
  struct Case {
    const char* name;
    const char* code;
    const char* key;
    WebKeyModifiers mods;
    std::vector<std::uint8_t> codes;
    bool prevent;
  };
  // Without Ctrl the result follows key, what the press produces: Numpad8 gives {0, 72} when key
  // is ArrowUp but '8' when key is the digit. With Ctrl a letter follows code, its place on the
  // keyboard, so KeyL gives 12 (L is the twelfth letter) even when key is a Cyrillic letter. Ctrl
  // also hands the browser its shortcut, with Tab as the exception: it is kept with or without
  // Ctrl. A character with no single-byte code, such as the euro sign, types nothing and is not
  // kept.
  const std::vector<Case> cases = {
      {"Esc", "Escape", "Escape", kNone, {27}, true},
      {"Tab", "Tab", "Tab", kNone, {9}, true},
      {"Ctrl+Tab still never moves the focus", "Tab", "Tab", kCtrl, {9}, true},
      {"Enter", "Enter", "Enter", kNone, {13}, true},
      {"keypad Enter", "NumpadEnter", "Enter", kNone, {13}, true},
      {"Backspace", "Backspace", "Backspace", kNone, {8}, true},
      {"Home", "Home", "Home", kNone, {0, 71}, true},
      {"Up", "ArrowUp", "ArrowUp", kNone, {0, 72}, true},
      {"PgUp", "PageUp", "PageUp", kNone, {0, 73}, true},
      {"Left", "ArrowLeft", "ArrowLeft", kNone, {0, 75}, true},
      {"Right", "ArrowRight", "ArrowRight", kNone, {0, 77}, true},
      {"End", "End", "End", kNone, {0, 79}, true},
      {"Down", "ArrowDown", "ArrowDown", kNone, {0, 80}, true},
      {"PgDn", "PageDown", "PageDown", kNone, {0, 81}, true},
      {"Ins", "Insert", "Insert", kNone, {0, 82}, true},
      {"Del", "Delete", "Delete", kNone, {0, 83}, true},
      {"F1", "F1", "F1", kNone, {0, 59}, true},
      {"F10", "F10", "F10", kNone, {0, 68}, true},
      {"F11 has no code and stays the browser's", "F11", "F11", kNone, {}, false},
      {"F12 too", "F12", "F12", kNone, {}, false},
      {"keypad 8, Num Lock off", "Numpad8", "ArrowUp", kNone, {0, 72}, true},
      {"keypad 7, Num Lock off", "Numpad7", "Home", kNone, {0, 71}, true},
      {"keypad ., Num Lock off", "NumpadDecimal", "Delete", kNone, {0, 83}, true},
      {"keypad 8, Num Lock on types the digit", "Numpad8", "8", kNone, {'8'}, true},
      {"letter as typed", "KeyL", "l", kNone, {'l'}, true},
      {"upper case as typed", "KeyL", "L", kNone, {'L'}, true},
      {"Space", "Space", " ", kNone, {32}, true},
      {"a layout's letter", "KeyK", "л", kNone, {0xAB}, true},
      {"a layout's capital", "Backquote", "Ё", kNone, {0xF0}, true},
      {"no single-byte code", "KeyE", "€", kNone, {}, false},
      {"Alt with a letter types it", "KeyL", "l", kAlt, {'l'}, true},
      {"Ctrl+L types 12 and leaves the browser its shortcut", "KeyL", "l", kCtrl, {12}, false},
      {"Ctrl+Shift+L", "KeyL", "L", kCtrl, {12}, false},
      {"Ctrl with a Cyrillic layout goes by the key's place", "KeyL", "д", kCtrl, {12}, false},
      {"Ctrl+Alt+L", "KeyL", "l", kCtrlAlt, {}, false},
      {"Meta+L", "KeyL", "l", kMeta, {}, false},
      {"Ctrl+Right is still Right", "ArrowRight", "ArrowRight", kCtrl, {0, 77}, false},
      {"Shift alone", "ShiftLeft", "Shift", kNone, {}, false},
      {"a dead key", "BracketLeft", "Dead", kNone, {}, false},
      {"Pause without Ctrl", "Pause", "Pause", kNone, {}, false},
  };
  // EXPECT does not stop the loop, so one run shows every failing row, and the name tells them
  // apart.
  for (const Case& c : cases) {
    const WebKeyCodes got = BiosCodesForWebKey(c.code, c.key, c.mods);
    EXPECT_EQ(got.Codes, c.codes) << c.name;
    EXPECT_EQ(got.PreventDefault, c.prevent) << c.name;
    // Holds for the row with Pause as well: without Ctrl it is no Break.
    EXPECT_FALSE(got.Break) << c.name;
  }
}

TEST(WebKeyTranslationTest, CtrlWithPauseIsBreakHoweverTheBrowserNamesIt) {
  struct Case {
    const char* code;
    const char* key;
  };
  // Only the first element spells out Case; the compiler takes the list's type from it and builds
  // the others to match.
  for (const Case c : {Case{"Pause", "Pause"}, {"Pause", "Cancel"}, {"Pause", "Unidentified"}}) {
    // Code and modifier are the same in all three rows and only key differs, so the answer cannot
    // depend on key, which may even be "Unidentified".
    const WebKeyCodes got = BiosCodesForWebKey(c.code, c.key, kCtrl);
    EXPECT_TRUE(got.Break) << c.key;
    // Break travels in its own flag and never as a code, so a caller that looks only at Codes
    // would miss it.
    EXPECT_TRUE(got.Codes.empty()) << c.key;
    EXPECT_TRUE(got.PreventDefault) << c.key;
  }
}

TEST(WebKeyTranslationTest, UndoAndRedoWithCtrlOrCmdTypeNoCode) {
  struct Case {
    const char* name;
    const char* code;
    const char* key;
    WebKeyModifiers mods;
    WebHistoryKey history;
  };
  // Shift is what turns Z from undo into redo, under Ctrl and Cmd alike, while Y is redo without
  // it. The Cyrillic row shows that the letter is again found by its place. Adding Alt to Ctrl
  // cancels the request.
  const std::vector<Case> cases = {
      {"Ctrl+Z", "KeyZ", "z", kCtrl, WebHistoryKey::Undo},
      {"Cmd+Z", "KeyZ", "z", kMeta, WebHistoryKey::Undo},
      {"Ctrl+Y", "KeyY", "y", kCtrl, WebHistoryKey::Redo},
      {"Ctrl+Shift+Z", "KeyZ", "Z", {true, false, false, true}, WebHistoryKey::Redo},
      {"Cmd+Shift+Z", "KeyZ", "Z", {false, false, true, true}, WebHistoryKey::Redo},
      {"Ctrl+Z in a Cyrillic layout", "KeyZ", "я", kCtrl, WebHistoryKey::Undo},
      {"Ctrl+Alt+Z is not undo", "KeyZ", "z", kCtrlAlt, WebHistoryKey::None},
      {"z alone types z", "KeyZ", "z", kNone, WebHistoryKey::None},
  };
  for (const Case& c : cases) {
    const WebKeyCodes got = BiosCodesForWebKey(c.code, c.key, c.mods);
    EXPECT_EQ(got.History, c.history) << c.name;
    // Codes and PreventDefault are checked only for undo and redo. The other rows cannot share
    // these expectations, since a plain z must still type its letter.
    if (c.history != WebHistoryKey::None) {
      EXPECT_TRUE(got.Codes.empty()) << c.name;
      EXPECT_TRUE(got.PreventDefault) << c.name;
    }
  }
}

}  // namespace
}  // namespace figedit
