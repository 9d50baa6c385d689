// Windows paths are UTF-16: converted from and to the program's UTF-8 by the system.
#include "platform/utf8_path.h"

#include "platform/windows_text.h"

namespace figedit {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(Utf16(utf8));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  return FromUtf16(path.native());
}

}  // namespace figedit
