#include "platform/web/web_keys.h"

#include "platform/cp866.h"
#include "platform/key_codes.h"

namespace figedit {

namespace {

struct NamedKey {
  std::string_view Key;
  std::uint8_t Scan;  // 0 for the keys that give a plain code
  std::uint8_t Code;
};

// The keys that do not type text, by their `key` value.
constexpr NamedKey kNamedKeys[] = {
    {"Home", kScanHome, 0},      {"ArrowUp", kScanUp, 0},         {"PageUp", kScanPgUp, 0},
    {"ArrowLeft", kScanLeft, 0}, {"ArrowRight", kScanRight, 0},   {"End", kScanEnd, 0},
    {"ArrowDown", kScanDown, 0}, {"PageDown", kScanPgDn, 0},      {"Insert", kScanIns, 0},
    {"Delete", kScanDel, 0},     {"Escape", 0, kKeyEsc},          {"Tab", 0, kKeyTab},
    {"Enter", 0, kKeyEnter},     {"Backspace", 0, kKeyBackspace},
};

// F1 to F10 as 1 to 10; 0 for any other key.
int FunctionKeyNumber(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
  int n = 0;
  for (const char c : key.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 10 ? n : 0;
}

// The letter a to z of a Ctrl combination: from `key` where the layout gives a Latin letter,
// otherwise from the physical key ("KeyL"), as a Cyrillic layout reports it. 0 for none.
char CtrlLetter(std::string_view code, std::string_view key) {
  if (key.size() == 1) {
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return c;
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  }
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<char>(code[3] - 'A' + 'a');
  }
  return 0;
}

// One Unicode character in UTF-8: what `key` holds for a key that types.
bool IsOneCharacter(std::string_view key) {
  return !key.empty() &&
         key.size() == static_cast<std::size_t>(Utf8Length(static_cast<unsigned char>(key[0])));
}

}  // namespace

WebKeyCodes BiosCodesForWebKey(std::string_view code, std::string_view key, WebKeyModifiers mods) {
  WebKeyCodes out;
  // Chromium names Ctrl+Pause "Cancel"; its physical key is still "Pause".
  if (mods.Ctrl && (key == "Pause" || key == "Cancel" || code == "Pause")) {
    out.Break = true;
    out.PreventDefault = true;
    return out;
  }
  if ((mods.Ctrl || mods.Meta) && !mods.Alt) {
    const char letter = CtrlLetter(code, key);
    if (letter == 'z' || letter == 'y') {
      out.History = letter == 'y' || mods.Shift ? WebHistoryKey::Redo : WebHistoryKey::Undo;
      out.PreventDefault = true;
      return out;
    }
  }
  // The browser's own shortcuts (Ctrl+R, Ctrl+W, Meta+Q, ...) stay its own.
  const bool browser_combo = mods.Ctrl || mods.Meta;

  for (const NamedKey& named : kNamedKeys) {
    if (key != named.Key) continue;
    if (named.Scan != 0) {
      out.Codes = {kKeyExtended, named.Scan};
    } else {
      out.Codes = {named.Code};
    }
    // Tab never moves the focus away from the editor.
    out.PreventDefault = !browser_combo || named.Code == kKeyTab;
    return out;
  }
  if (const int f = FunctionKeyNumber(key); f != 0) {
    out.Codes = {kKeyExtended, static_cast<std::uint8_t>(kScanF1 + f - 1)};
    out.PreventDefault = !browser_combo;
    return out;
  }
  // Ctrl with a letter types a control code and no text; Alt combinations are left alone.
  if (mods.Ctrl && !mods.Alt && !mods.Meta) {
    if (const char letter = CtrlLetter(code, key); letter != 0) {
      out.Codes = {static_cast<std::uint8_t>(letter - 'a' + 1)};
    }
    return out;
  }
  if (browser_combo || !IsOneCharacter(key)) return out;  // Shift, Dead, F11, ...
  out.Codes = BiosCodesForText(key);
  out.PreventDefault = !out.Codes.empty();
  return out;
}

}  // namespace figedit
