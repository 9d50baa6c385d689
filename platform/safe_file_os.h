// The system calls under safe_file.h, one implementation per OS (safe_file_posix.cpp). Each
// returns 0 on success or the system's error code, which ErrorText puts in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace figedit::os {

// Codes of our own, which ErrorText puts in words too (every system's own are above 0).
inline constexpr int kNotRegularFile = -1;
inline constexpr int kNotOpen = -2;

// A new file in the folder of target under a name no one can guess, created exclusively and
// never through a link; its name goes to temp_path. With keep, and a file at target, it
// takes that file's permission bits (and its owner and group where the system lets it)
// before anything is written into it; otherwise it is made as any new file, by the umask.
// (Windows: the folder's permissions, as for any new file.)
int CreateTempBeside(const std::string& target, bool keep, std::intptr_t& handle,
                     std::string& temp_path);
// Where writing target goes. Links are followed to the file they lead to, which is then the
// one replaced (or created) and goes to where (Windows: target itself). When the end is a
// device, a pipe, a socket or one of the process's descriptors (/dev/stdout, /dev/fd/N),
// there is no file to replace: it is opened for writing as it is, into handle, and where is
// left alone. Never creates anything.
int OpenTarget(const std::string& target, std::intptr_t& handle, std::string& where);
// Writes all size bytes, going on after interrupted or partial writes. When it fails part
// way, a regular file is cut back to where it stood, so that it holds whole writes only.
int WriteAll(std::intptr_t handle, const char* data, std::size_t size);
// Puts the file's data on the disk.
int SyncFile(std::intptr_t handle);
int CloseFile(std::intptr_t handle);
// Renames from to to, replacing to, but never a link there on POSIX (which would be replaced
// rather than written through); then makes the rename itself last (syncs the folder).
int RenameReplacing(const std::string& from, const std::string& to);
// Renames from to to only when to does not exist (not even as a link); the code for "exists"
// is one IsExistsError accepts.
int RenameNew(const std::string& from, const std::string& to);
bool IsExistsError(int code);
void RemoveFile(const std::string& path);
// Reads path only when it is a regular file of at most max_bytes; a FIFO or a device is never
// read (nor waited on when opened). too_big is set when it holds more.
int ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string& text,
                    bool& too_big);
std::string ErrorText(int code);
// Lets a write past the process's file size limit fail with an error rather than a signal
// that ends the process; nothing where there is no such limit.
void IgnoreFileSizeSignal();

// 16 hexadecimal digits from the system's random source, for temporary names no one can guess
// (in safe_file.cpp, shared by every system).
std::string RandomTag();

}  // namespace figedit::os
