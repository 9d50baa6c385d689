// The program keeps every path as UTF-8 text; std::filesystem takes the system's own form.
// On Windows that is UTF-16, which a path made straight from a narrow string would get byte by
// byte (or through the C library's code page), not from the UTF-8: every path goes through
// these two instead (utf8_path_windows.cpp, utf8_path_posix.cpp).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace figedit {

std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace figedit
