#include "platform/sdl/host.h"

namespace figedit {

std::string VideoDriversToTry() {
  return "windows";
}

bool BreakArrivesAs(SDL_Scancode scan) {
  return scan == SDL_SCANCODE_SCROLLLOCK || scan == SDL_SCANCODE_NUMLOCKCLEAR;
}

}  // namespace figedit
