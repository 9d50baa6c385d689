/*
 * Translates SDL key presses and mouse buttons into BIOS key codes and INT 33h button bits,
 * keeping no state of its own. For a key press the window adapter asks IsBreakKey first and calls
 * BiosCodesForKey only when that says no. An empty result means the key has no code here; typed
 * characters come through SDL's text events.
 */
#include "platform/sdl/sdl_keys.h"

#include "platform/key_codes.h"
#include "platform/sdl/host.h"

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

// Navigation and function keys go by scancode, the physical key, while Ctrl letters go by keycode
// and so follow the keyboard layout. Shift, Ctrl and Alt leave the codes of the former unchanged.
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
  // Both numberings run without a gap from F1 to F10, so F3 gives kScanF1 + 2. F11 and F12 get no
  // code.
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
  return (mod & KMOD_CTRL) != 0 &&
         (scan == SDL_SCANCODE_PAUSE || scan == SDL_SCANCODE_CANCEL || BreakArrivesAs(scan));
}

// SDL counts middle before right, INT 33h has right before middle, so shifting by the button
// number would swap them.
std::uint16_t Int33ButtonBit(int host_button) {
  switch (host_button) {
    case SDL_BUTTON_LEFT:
      return kLeftButton;
    case SDL_BUTTON_MIDDLE:
      return kMiddleButton;
    case SDL_BUTTON_RIGHT:
      return kRightButton;
    default:
      return 0;
  }
}

}  // namespace figedit
