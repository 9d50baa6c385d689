#include <cstdlib>

#include "platform/sdl/host.h"

namespace figedit {

namespace {

bool Nonempty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

// A display server's only when its session is there (libwayland complains on standard error
// when asked to connect to no session), then the console's KMSDRM.
std::string VideoDriversToTry() {
  std::string drivers;
  if (Nonempty("DISPLAY")) drivers += "x11,";
  if (Nonempty("WAYLAND_DISPLAY")) drivers += "wayland,";
  return drivers + "KMSDRM";
}

void SetSystemHints() {}

bool BreakArrivesAs(SDL_Scancode) {
  return false;
}

}  // namespace figedit
