// The pictures folder and the local time on POSIX systems.
#include <cstdlib>

#include "platform/safe_file.h"
#include "platform/screenshot.h"

namespace figedit {

namespace {

// user-dirs.dirs holds a few short lines; anything much larger is not one.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

// The one user-dirs.dirs names, in $XDG_CONFIG_HOME or else ~/.config.
std::optional<std::string> SystemPicturesFolder() {
  const std::string home = Env("HOME");
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') {
    if (home.empty()) return std::nullopt;
    config = home + "/.config";
  }
  // Only a small regular file: a FIFO or a device there would hang or never end.
  std::string text;
  std::string error;
  if (!ReadSmallRegularFile(config + "/user-dirs.dirs", kMaxUserDirsBytes, text, error)) {
    return std::nullopt;
  }
  return PicturesDirFromUserDirs(text, home);
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

}  // namespace figedit
