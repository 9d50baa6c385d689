// A browser's KeyboardEvent as the BIOS keyboard reports it. Pure, so it is tested natively;
// the browser adapter hands it the event's `code`, `key` and modifiers.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ports.h"

namespace figedit {

struct WebKeyModifiers {
  bool Ctrl = false;
  bool Alt = false;
  bool Meta = false;
  bool Shift = false;
};

// Undo and redo: Ctrl+Z, and Ctrl+Y or Ctrl+Shift+Z (Cmd on a Mac), as in the window. They
// belong to the page's drawing, not to the editor.
using WebHistoryKey = HistoryKey;

struct WebKeyCodes {
  // The BIOS codes in order: extended keys as 0 and the scan code, text as typed.
  std::vector<std::uint8_t> Codes;
  // Ctrl+Break: no code, it ends the program at the next keyboard poll.
  bool Break = false;
  // Undo or redo: no code.
  WebHistoryKey History = WebHistoryKey::None;
  // The page keeps the key from the browser (Tab would move the focus, Space and the arrows
  // scroll, F1 opens help). Ctrl and Meta combinations stay the browser's.
  bool PreventDefault = false;
};

// `code` names the physical key ("Numpad8", "KeyL"), `key` what it means under the layout
// and Num Lock ("ArrowUp" or "8", "l" or "L" or "л"). Navigation keys go by `key`, so the
// keypad's give their scan codes with Num Lock off and their digits with it on.
WebKeyCodes BiosCodesForWebKey(std::string_view code, std::string_view key, WebKeyModifiers mods);

}  // namespace figedit
