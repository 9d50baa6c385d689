#include "platform/screenshot.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/png.h"

namespace figedit {

namespace {

constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
constexpr std::string_view kHome = "$HOME";

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::optional<std::string> PicturesDirFromUserDirs(std::string_view text, std::string_view home) {
  std::optional<std::string> found;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
      line.remove_suffix(1);
    }
    if (line.substr(0, kKey.size()) != kKey) continue;
    std::string_view value = line.substr(kKey.size());
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    // Anything the shell would expand or unquote is not a plain path: leave it alone.
    if (value.find_first_of("\"\\`") != std::string_view::npos) continue;
    std::string path;
    if (value.substr(0, kHome.size()) == kHome &&
        (value.size() == kHome.size() || value[kHome.size()] == '/')) {
      value.remove_prefix(kHome.size());
      if (value.find('$') != std::string_view::npos || home.empty()) continue;
      // "$HOME" or "$HOME/" turns the folder off.
      if (value.find_first_not_of('/') == std::string_view::npos) {
        found.reset();
        continue;
      }
      path = std::string(home) + std::string(value);
    } else if (!value.empty() && value.front() == '/' &&
               value.find('$') == std::string_view::npos) {
      path = std::string(value);
    } else {
      continue;
    }
    found = path;  // the last assignment wins, as in the shell
  }
  return found;
}

std::string ScreenshotFolder() {
  const std::string from_env = Env("XDG_PICTURES_DIR");
  if (!from_env.empty() && from_env.front() == '/') return IsFolder(from_env) ? from_env : ".";
  const std::string home = Env("HOME");
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') {
    if (home.empty()) return ".";
    config = home + "/.config";
  }
  std::ifstream file(config + "/user-dirs.dirs");
  if (!file) return ".";
  std::ostringstream text;
  text << file.rdbuf();
  const std::optional<std::string> dir = PicturesDirFromUserDirs(text.str(), home);
  return dir && IsFolder(*dir) ? *dir : ".";
}

std::string ScreenshotFileName(const std::tm& t, int n) {
  char name[64];
  std::snprintf(name, sizeof name, "figedit-%04d-%02d-%02d_%02d-%02d-%02d", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  std::string result = name;
  if (n > 1) result += "-" + std::to_string(n);
  return result + ".png";
}

std::optional<std::string> SaveScreenshot(const Graph& surface, const std::string& folder,
                                          std::string& error) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::error_code ec;
  std::filesystem::path base = std::filesystem::absolute(folder, ec);
  if (ec) base = folder;
  std::string path;
  for (int n = 1;; ++n) {
    path = (base / ScreenshotFileName(local, n)).lexically_normal().string();
    if (!std::filesystem::exists(path, ec)) break;
    if (n >= 1000) {
      error = "too many screenshots in one second in " + base.string();
      return std::nullopt;
    }
  }
  // Written under a hidden name and then renamed, so that the file never shows half written.
  const std::filesystem::path final_path = path;
  const std::string part =
      (final_path.parent_path() / ("." + final_path.filename().string() + ".part")).string();
  errno = 0;
  if (!WritePng(surface, part)) {
    const int cause = errno;
    std::filesystem::remove(part, ec);
    error = "cannot write " + path;
    if (cause != 0) error += std::string(": ") + std::strerror(cause);
    return std::nullopt;
  }
  std::filesystem::rename(part, final_path, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    error = "cannot write " + path + ": " + ec.message();
    return std::nullopt;
  }
  return path;
}

}  // namespace figedit
