// A file held under an advisory lock for as long as a program edits it: opened in place,
// never through a link, and only a regular file. One implementation per OS
// (locked_file_posix.cpp); each call returns 0 or the system's error code, which
// os::LockedErrorText puts in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace figedit::os {

// Codes of our own (below safe_file_os.h's).
inline constexpr int kIsLink = -10;          // the name is a symbolic link
inline constexpr int kOthersInShared = -11;  // another user's file in a folder anyone writes to
inline constexpr int kNoLocks = -12;         // the file system cannot lock files

struct LockedOpen {
  std::intptr_t Handle = -1;
  bool ReadOnly = false;       // opened for reading only: see HeldElsewhere
  bool HeldElsewhere = false;  // another program holds the lock
  bool NoLocks = false;        // the file system cannot lock it: opened for reading only
};

// What a file is, to notice another program replacing or changing it.
struct FileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::uint64_t Size = 0;
  bool SameFile(const FileIdentity& other) const {
    return Device == other.Device && Inode == other.Inode;
  }
};

// Opens an existing file for reading and writing and takes its lock without waiting. What
// the name is gets looked at first, so a device, a FIFO, a folder or a link is refused
// without being opened. Where the lock is held elsewhere, or the file may only be read, it is
// opened for reading only. ENOENT (as the system says it) when there is none.
int OpenLocked(const std::string& path, LockedOpen& opened);
// Creates the file, exclusively, and takes its lock; where the lock cannot be had the new
// file is removed again.
int CreateLocked(const std::string& path, LockedOpen& opened);
// Takes the lock of a file opened otherwise (a recording being written), without waiting:
// EWOULDBLOCK-like failures give held = true.
int LockOpenFile(std::intptr_t handle, bool& held);
// Whether another program holds the lock of the file at path; false when there is none.
int LockHeldElsewhere(const std::string& path, bool& held);
// Reads the whole file from its start, at most max_bytes; too_big is set when it holds more
// (its size is looked at first, so a large file is not read at all).
int ReadWhole(std::intptr_t handle, std::size_t max_bytes, std::string& text, bool& too_big);
// The open file's identity and size, and those of the file a name leads to now (not
// following a link).
int IdentifyOpen(std::intptr_t handle, FileIdentity& identity);
int IdentifyPath(const std::string& path, FileIdentity& identity);
// Whether a folder entry may be created at path: the folder exists and may be written.
int CanCreate(const std::string& path);
// Makes a new name in the folder of path last through a power loss.
int SyncFolderOf(const std::string& path);
// Moves the write position to the end of the file.
int SeekEnd(std::intptr_t handle);
// Whether a code says there is no such file (or no such folder on the way to it).
bool IsNotFound(int code);
// The words for a code of this file's or of safe_file_os.h's.
std::string LockedErrorText(int code);

}  // namespace figedit::os
