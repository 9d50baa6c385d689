// The pictures folder and the local time on Windows.
#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/screenshot.h"
#include "platform/windows_text.h"

namespace figedit {

std::optional<std::string> SystemPicturesFolder() {
  PWSTR wide = nullptr;
  std::optional<std::string> folder;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &wide) == S_OK) {
    // The program's code page is UTF-8 (its manifest says so), so are its narrow paths.
    folder = FromUtf16(wide);
  }
  CoTaskMemFree(wide);
  return folder;
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  localtime_s(&local, &t);
  return local;
}

}  // namespace figedit
