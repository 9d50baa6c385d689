// A file held under an advisory lock for as long as a program edits it: opened in place,
// never through a link, and only a regular file. One implementation per OS
// (locked_file_posix.cpp); each call returns 0 or the system's error code, which
// os::ErrorText (safe_file_os.h) puts in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace figedit::os {

struct LockedOpen {
  std::intptr_t Handle = -1;
  bool Created = false;        // there was no file: an empty one was made
  bool ReadOnly = false;       // opened for reading only: see HeldElsewhere
  bool HeldElsewhere = false;  // another program holds the lock
};

// Opens path for reading and writing and takes its lock without waiting; creates the file
// when there is none. Where the lock is held elsewhere, or the file may only be read, it is
// opened for reading only.
int OpenLocked(const std::string& path, LockedOpen& opened);
// Reads the whole file from its start, at most max_bytes; too_big is set when it holds more.
int ReadWhole(std::intptr_t handle, std::size_t max_bytes, std::string& text, bool& too_big);
// Cuts the file to size bytes; writes go on at its end.
int TruncateTo(std::intptr_t handle, std::uint64_t size);

}  // namespace figedit::os
