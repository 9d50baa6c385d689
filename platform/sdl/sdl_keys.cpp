#include "platform/sdl/sdl_keys.h"

#include <array>
#include <cstring>

#include "platform/key_codes.h"

namespace figedit {

namespace {

std::vector<std::uint8_t> Extended(std::uint8_t scan) {
  return {kKeyExtended, scan};
}

// The scan code of a navigation key on the keypad, 0 for other keys.
std::uint8_t KeypadNavigation(SDL_Scancode scan) {
  switch (scan) {
    case SDL_SCANCODE_KP_7:
      return kScanHome;
    case SDL_SCANCODE_KP_8:
      return kScanUp;
    case SDL_SCANCODE_KP_9:
      return kScanPgUp;
    case SDL_SCANCODE_KP_4:
      return kScanLeft;
    case SDL_SCANCODE_KP_6:
      return kScanRight;
    case SDL_SCANCODE_KP_1:
      return kScanEnd;
    case SDL_SCANCODE_KP_2:
      return kScanDown;
    case SDL_SCANCODE_KP_3:
      return kScanPgDn;
    case SDL_SCANCODE_KP_0:
      return kScanIns;
    case SDL_SCANCODE_KP_PERIOD:
      return kScanDel;
    default:
      return 0;
  }
}

}  // namespace

std::vector<std::uint8_t> BiosCodesForKey(SDL_Keycode key, SDL_Scancode scan, Uint16 mod) {
  if (const std::uint8_t nav = KeypadNavigation(scan); nav != 0) {
    // With Num Lock on these keys type digits, which arrive as text.
    if ((mod & KMOD_NUM) != 0) return {};
    return Extended(nav);
  }
  switch (scan) {
    case SDL_SCANCODE_HOME:
      return Extended(kScanHome);
    case SDL_SCANCODE_UP:
      return Extended(kScanUp);
    case SDL_SCANCODE_PAGEUP:
      return Extended(kScanPgUp);
    case SDL_SCANCODE_LEFT:
      return Extended(kScanLeft);
    case SDL_SCANCODE_RIGHT:
      return Extended(kScanRight);
    case SDL_SCANCODE_END:
      return Extended(kScanEnd);
    case SDL_SCANCODE_DOWN:
      return Extended(kScanDown);
    case SDL_SCANCODE_PAGEDOWN:
      return Extended(kScanPgDn);
    case SDL_SCANCODE_INSERT:
      return Extended(kScanIns);
    case SDL_SCANCODE_DELETE:
      return Extended(kScanDel);
    case SDL_SCANCODE_ESCAPE:
      return {kKeyEsc};
    case SDL_SCANCODE_TAB:
      return {kKeyTab};
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return {kKeyEnter};
    case SDL_SCANCODE_BACKSPACE:
      return {kKeyBackspace};
    default:
      break;
  }
  if (scan >= SDL_SCANCODE_F1 && scan <= SDL_SCANCODE_F10) {
    return Extended(static_cast<std::uint8_t>(kScanF1 + (scan - SDL_SCANCODE_F1)));
  }
  // Ctrl with a letter types a control code and no text; Alt combinations are left alone.
  if ((mod & KMOD_CTRL) != 0 && (mod & KMOD_ALT) == 0 && key >= SDLK_a && key <= SDLK_z) {
    return {static_cast<std::uint8_t>(key - SDLK_a + 1)};
  }
  return {};
}

bool IsBreakKey(SDL_Scancode scan, Uint16 mod) {
  return (mod & KMOD_CTRL) != 0 && (scan == SDL_SCANCODE_PAUSE || scan == SDL_SCANCODE_CANCEL);
}

namespace {

// The code page 866 byte of a Unicode character, or 0 when it has none in the letters the
// code page carries beyond ASCII.
std::uint8_t Cp866Letter(char32_t c) {
  if (c >= U'\u0410' && c <= U'\u042F') return static_cast<std::uint8_t>(0x80 + (c - U'\u0410'));
  if (c >= U'\u0430' && c <= U'\u043F') return static_cast<std::uint8_t>(0xA0 + (c - U'\u0430'));
  if (c >= U'\u0440' && c <= U'\u044F') return static_cast<std::uint8_t>(0xE0 + (c - U'\u0440'));
  switch (c) {
    case U'\u0401':  // Ё
      return 0xF0;
    case U'\u0451':  // ё
      return 0xF1;
    case U'\u0404':  // Є
      return 0xF2;
    case U'\u0454':  // є
      return 0xF3;
    case U'\u0407':  // Ї
      return 0xF4;
    case U'\u0457':  // ї
      return 0xF5;
    case U'\u040E':  // Ў
      return 0xF6;
    case U'\u045E':  // ў
      return 0xF7;
    default:
      return 0;
  }
}

}  // namespace

std::vector<std::uint8_t> BiosCodesForText(std::string_view utf8) {
  std::vector<std::uint8_t> codes;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int length = 1;
    char32_t c = lead;
    if (lead >= 0xF0) {
      length = 4;
      c = lead & 0x07u;
    } else if (lead >= 0xE0) {
      length = 3;
      c = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
      length = 2;
      c = lead & 0x1Fu;
    } else if (lead >= 0x80) {
      ++i;  // a stray continuation byte
      continue;
    }
    if (i + static_cast<std::size_t>(length) > utf8.size()) break;
    for (int k = 1; k < length; ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3Fu);
    }
    i += static_cast<std::size_t>(length);
    if (c >= 0x20 && c < 0x7F) {
      codes.push_back(static_cast<std::uint8_t>(c));
    } else if (const std::uint8_t letter = Cp866Letter(c); letter != 0) {
      codes.push_back(letter);
    }
  }
  return codes;
}

void ConvertFrame(const Graph::Framebuffer& pixels, const Palette& palette, void* out,
                  int pitch_bytes) {
  std::array<std::uint32_t, 16> argb{};
  for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = ToArgb8888(palette[i]);
  auto* row_bytes = static_cast<unsigned char*>(out);
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* src = pixels.data() + static_cast<std::size_t>(y) * kScreenWidth;
    std::uint32_t row[kScreenWidth];
    for (int x = 0; x < kScreenWidth; ++x) row[x] = argb[src[x] & 0x0Fu];
    std::memcpy(row_bytes + static_cast<std::ptrdiff_t>(y) * pitch_bytes, row, sizeof row);
  }
}

}  // namespace figedit
