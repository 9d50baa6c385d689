// POSIX paths are bytes, and the program's are UTF-8 already.
#include "platform/utf8_path.h"

namespace figedit {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::string(utf8));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  return path.string();
}

}  // namespace figedit
