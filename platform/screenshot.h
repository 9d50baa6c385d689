// Screenshots: the picture as shown, saved as a PNG named by the date and time, in the
// user's pictures folder ($XDG_PICTURES_DIR, or the one named in user-dirs.dirs) or else
// the current folder.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace figedit {

class Graph;

// The pictures folder named in the text of a user-dirs.dirs file, with $HOME put in. Only the
// plain forms are taken, "$HOME/..." and "/...": the file is shell syntax, and nothing in
// it is run or expanded beyond $HOME. None when it names none, or only $HOME itself (which
// means the folder is turned off).
std::optional<std::string> PicturesDirFromUserDirs(std::string_view text, std::string_view home);

// The folder screenshots go to, from the environment and the user's configuration: an
// existing folder, else ".". An absolute $XDG_PICTURES_DIR wins; then the system's own
// pictures folder.
std::string ScreenshotFolder();

// The system's pictures folder, where it names one: on Windows the Pictures known folder
// (screenshot_windows.cpp), elsewhere the one user-dirs.dirs names (screenshot_posix.cpp).
std::optional<std::string> SystemPicturesFolder();

// The local time of t, from the system's thread-safe converter.
std::tm LocalTime(std::time_t t);

// "figedit-YYYY-MM-DD_HH-MM-SS.png", and with "-N" before ".png" for the n-th file of the
// same second (n from 2).
std::string ScreenshotFileName(const std::tm& local_time, int n = 1);

// Writes the surface into folder under a name for now that no file has yet. The path on
// success; none, with the reason, on failure.
std::optional<std::string> SaveScreenshot(const Graph& surface, const std::string& folder,
                                          std::string& error);

}  // namespace figedit
