/*
 * Finds the folder for screenshots and writes the picture there as a PNG. The folder is settled
 * first, by environment variable or the system's configuration, with the current folder as the
 * fallback, and its path is then passed in to the saving code. Saving encodes the whole picture in
 * memory, writes it to a temporary file and commits that under the first free timestamped name.
 * Failures come back as an empty result with a message in the caller's string.
 */
#include "platform/screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/graph.h"
#include "platform/png.h"
#include "platform/quoted.h"
#include "platform/safe_file.h"
#include "platform/utf8_path.h"

namespace figedit {

namespace {

constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
constexpr std::string_view kHome = "$HOME";
// How many screenshots one second can take before the names run out.
constexpr int kMaxShotsPerSecond = 1000;

// The error_code overload does not throw, so a path that is missing or cannot be examined simply
// counts as no folder.
bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(PathFromUtf8(path), error);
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
    // The size check matters: a lone quote is both front and back, and size() - 2 below would wrap
    // around.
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
        // Drops a folder set by an earlier line too, since this later assignment replaces it.
        found.reset();
        continue;
      }
      // With home "/home/u", "$HOME/Pictures" has become "/Pictures" here and gives
      // "/home/u/Pictures".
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
  if (!from_env.empty() && PathFromUtf8(from_env).is_absolute()) {
    // An absolute path that is no existing folder goes straight to ".", without asking the system
    // for its folder.
    return IsFolder(from_env) ? from_env : ".";
  }
  const std::optional<std::string> dir = SystemPicturesFolder();
  return dir && IsFolder(*dir) ? *dir : ".";
}

// tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 print as 2024-01.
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
  // The clock is read once, so every name tried below carries the same second and differs only in
  // its number.
  const std::time_t now = std::time(nullptr);
  const std::tm local = LocalTime(now);
  std::error_code ec;
  std::filesystem::path base = std::filesystem::absolute(PathFromUtf8(folder), ec);
  if (ec) base = PathFromUtf8(folder);
  const auto name = [&](int n) {
    return Utf8FromPath((base / PathFromUtf8(ScreenshotFileName(local, n))).lexically_normal());
  };
  std::string png;
  // Encoding comes before any file is opened, so running out of memory leaves nothing on disk.
  if (!EncodePng(surface, 0, 0, kScreenWidth, kScreenHeight, png)) {
    error = "out of memory";
    return std::nullopt;
  }
  // Written to a temporary file of its own, then given the first name of this second that
  // nothing has (not even a link), so that no file is ever overwritten or written through.
  ReplacingFile file;
  if (!file.OpenTemp(name(1)) || !file.Write(png)) {
    error = "cannot write " + Escaped(name(1)) + ": " + file.Error();
    return std::nullopt;
  }
  for (int n = 1; n <= kMaxShotsPerSecond; ++n) {
    if (file.CommitNew(name(n))) return name(n);
    // Only a name already taken is worth another number; any other failure ends the loop with its
    // reason.
    if (!file.Exists()) {
      error = "cannot write " + Escaped(name(n)) + ": " + file.Error();
      return std::nullopt;
    }
  }
  error = "too many screenshots in one second in " + Escaped(Utf8FromPath(base));
  return std::nullopt;
}

}  // namespace figedit
