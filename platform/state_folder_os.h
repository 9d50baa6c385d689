// The folder where figedit keeps the user's sessions, and the few calls that look after it, one
// implementation per OS (state_folder_posix.cpp, state_folder_windows.cpp). Each call returns 0
// or the system's error code, which os::StateErrorText puts in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace figedit::os {

// Codes of our own (below locked_file_os.h's).
inline constexpr int kNoStateFolder = -20;     // neither its variable nor a home is set
inline constexpr int kNotPrivateFolder = -21;  // a link, not a folder, or others may write in it

// $XDG_STATE_HOME/figedit, or ~/.local/state/figedit (%LOCALAPPDATA%\figedit on Windows).
int StateFolder(std::string& folder);
// Makes folder, and the folders above it that are missing, for this user alone (0700). One
// that is there must be a real folder of this user's that nobody else may write in.
int MakePrivateFolder(const std::string& folder);

struct FolderEntry {
  std::string Name;
  std::uint64_t Size = 0;
  std::int64_t Modified = 0;  // nanoseconds since 1970, for ordering
  std::int64_t ModifiedSeconds = 0;
};
// The regular files in folder (no links, no folders), in no order.
int ListFiles(const std::string& folder, std::vector<FolderEntry>& files);
// Up to max_bytes of the regular file at path from offset (fewer at its end); never a link.
int ReadPart(const std::string& path, std::uint64_t offset, std::size_t max_bytes,
             std::string& text);
// The path of name in folder.
std::string InFolder(const std::string& folder, const std::string& name);
// How the folder is shown to the user: the home folder as "~" where it leads there.
std::string ShownFolder(const std::string& folder);
std::string StateErrorText(int code);

}  // namespace figedit::os
