// The editor's keys, in one table: what each key does, the words --help shows for it, and so
// whether it is an action a drawing's undo steps over. The editor's key handling, undo and
// the help all read it, so a new key is one new row.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "figures/figure.h"
#include "platform/key_codes.h"

namespace figedit {

enum class KeyCommand : std::uint8_t {
  Quit,            // Esc: ends the run, changes nothing
  NextFigure,      // Tab: select the next older figure, or the newest after the oldest
  ModifyCurrent,   // a cursor key: the current figure by (Dx, Dy), as its mode says
  DeleteCurrent,   // Del
  AddFigure,       // l r c e: a figure of Kind in the drawing colour
  NextMode,        // Space: the current figure's next mode
  NextBackground,  // b
};

struct KeyBinding {
  std::uint8_t Code;  // the BIOS code: a character, or 0 for an extended key
  std::uint8_t Scan;  // an extended key's scan code
  KeyCommand Command;
  std::int16_t Dx = 0;
  std::int16_t Dy = 0;
  std::uint8_t Kind = 0;
  // The help's words for the key, on the first row of the keys that share them.
  std::string_view HelpKeys = "";
  std::string_view Help = "";
};

// A cursor key's step, in pixels.
inline constexpr std::int16_t kKeyStep = 5;

inline constexpr std::array<KeyBinding, 16> kKeyBindings = {{
    {'l', 0, KeyCommand::AddFigure, 0, 0, kLineKind, "l r c e",
     "add a line, rectangle, circle or elliptical arc"},
    {'r', 0, KeyCommand::AddFigure, 0, 0, kRectKind},
    {'c', 0, KeyCommand::AddFigure, 0, 0, kCircleKind},
    {'e', 0, KeyCommand::AddFigure, 0, 0, kEllipseKind},
    {kKeyTab, 0, KeyCommand::NextFigure, 0, 0, 0, "Tab", "select the next older figure"},
    {kKeyExtended, kScanHome, KeyCommand::ModifyCurrent, -kKeyStep, -kKeyStep, 0,
     "arrows, Home, End, PgUp, PgDn", "change the current figure by 5 pixels, as its mode says"},
    {kKeyExtended, kScanUp, KeyCommand::ModifyCurrent, 0, -kKeyStep},
    {kKeyExtended, kScanPgUp, KeyCommand::ModifyCurrent, kKeyStep, -kKeyStep},
    {kKeyExtended, kScanLeft, KeyCommand::ModifyCurrent, -kKeyStep, 0},
    {kKeyExtended, kScanRight, KeyCommand::ModifyCurrent, kKeyStep, 0},
    {kKeyExtended, kScanEnd, KeyCommand::ModifyCurrent, -kKeyStep, kKeyStep},
    {kKeyExtended, kScanDown, KeyCommand::ModifyCurrent, 0, kKeyStep},
    {kKeyExtended, kScanPgDn, KeyCommand::ModifyCurrent, kKeyStep, kKeyStep},
    {kKeySpace, 0, KeyCommand::NextMode, 0, 0, 0, "Space",
     "next mode of the current figure (Color, Move, Size, Aux)"},
    {kKeyExtended, kScanDel, KeyCommand::DeleteCurrent, 0, 0, 0, "Del",
     "delete the current figure"},
    {'b', 0, KeyCommand::NextBackground, 0, 0, 0, "b", "next background colour"},
}};

// Esc is apart: it ends the run and is no action.
inline constexpr KeyBinding kQuitBinding{
    kKeyEsc, 0, KeyCommand::Quit, 0, 0, 0, "Esc", "quit (as does closing the window)"};

// The row of a key (an extended one's scan code in scan); null when the editor does nothing
// with it.
constexpr const KeyBinding* FindKeyBinding(std::uint8_t code, std::uint8_t scan) {
  if (code == kQuitBinding.Code) return &kQuitBinding;
  for (const KeyBinding& b : kKeyBindings) {
    if (b.Code == code && (code != kKeyExtended || b.Scan == scan)) return &b;
  }
  return nullptr;
}

}  // namespace figedit
