/*
 * Supplies the Windows answers for the SDL adapter: one video driver, the icon hints, and the
 * scancodes IsBreakKey also accepts with Ctrl.
 */
#include "platform/sdl/host.h"

namespace figedit {

std::string VideoDriversToTry() {
  return "windows";
}

void SetSystemHints() {
  // The icon resource's number (packaging/windows/figedit.rc.in).
  SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON, "1");
  SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON_SMALL, "1");
}

bool BreakArrivesAs(SDL_Scancode scan) {
  return scan == SDL_SCANCODE_SCROLLLOCK || scan == SDL_SCANCODE_NUMLOCKCLEAR;
}

}  // namespace figedit
