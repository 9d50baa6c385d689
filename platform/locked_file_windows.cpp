// The calls of locked_file_os.h on Windows: CreateFileW opening a link as itself (which is then
// refused, as O_NOFOLLOW does), and LockFileEx on one byte far past any content. Windows'
// locks keep others from reading what they cover, so the lock covers nothing a reader reads:
// another figedit still reads the drawing, read-only.
#include <windows.h>

#include <vector>

#include "platform/locked_file_os.h"
#include "platform/safe_file_os.h"
#include "platform/windows_text.h"

namespace figedit::os {

namespace {

// The locked byte: the last one a file could have, which no drawing reaches.
constexpr DWORD kLockOffsetLow = 0xFFFFFFFEu;
// With the low half this makes byte 0x7FFFFFFFFFFFFFFE, the same offset as kSharedLockByte in the
// POSIX build. The two must stay equal, or the builds would no longer keep each other out.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFFu;

// A code of 0 would read as success to every caller, so it becomes ERROR_GEN_FAILURE. Call it
// before any other system call, such as CloseHandle, can overwrite the thread's last error.
int LastError() {
  const DWORD code = GetLastError();
  return code == 0 ? static_cast<int>(ERROR_GEN_FAILURE) : static_cast<int>(code);
}

// FILE_SHARE_DELETE is left out, so the file cannot be deleted or renamed while the handle is
// open.
HANDLE Open(const std::wstring& path, DWORD access, DWORD disposition) {
  // Others may read and write it as they please: what keeps a second editor out is the lock.
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Asks the open handle, not the name, so a name that came to lead to a folder or link after
// OpenLocked looked at its attributes is still refused.
bool IsPlainFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) != 0 &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

}  // namespace

// Two results in one: false means the call itself failed and GetLastError still says why; true
// means the question was answered, with held telling whether another handle has the byte.
bool LockByte(HANDLE file, bool exclusive, bool& held) {
  OVERLAPPED at{};
  // LockFileEx takes its offset from the OVERLAPPED, so the file's read and write position plays
  // no part.
  at.Offset = kLockOffsetLow;
  at.OffsetHigh = kLockOffsetHigh;
  held = false;
  const DWORD kind = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (LockFileEx(file, kind, 0, 1, 0, &at) != 0) return true;
  if (GetLastError() != ERROR_LOCK_VIOLATION) return false;
  held = true;
  return true;
}

// The caller sets ReadOnly first, since it picks a shared or an exclusive lock. A lock held
// elsewhere is still success, with the file open but no lock of its own. On failure the handle
// stays the caller's to close.
int Finish(HANDLE file, LockedOpen& opened) {
  if (!IsPlainFile(file)) return kNotRegularFile;
  bool held = false;
  if (!LockByte(file, !opened.ReadOnly, held)) return LastError();
  if (held) {
    opened.HeldElsewhere = true;
    opened.ReadOnly = true;
  }
  opened.Handle = reinterpret_cast<std::intptr_t>(file);
  return 0;
}

int OpenLocked(const std::string& path, LockedOpen& opened) {
  opened = LockedOpen{};
  const std::wstring wide = Utf16(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return kIsLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return kNotRegularFile;
  HANDLE file = Open(wide, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) {
    // A program writing it that shares it only for reading (a recording being made) holds
    // it as surely as a lock does.
    const bool shared_for_reading = GetLastError() == ERROR_SHARING_VIOLATION;
    if (shared_for_reading || GetLastError() == ERROR_ACCESS_DENIED) {
      file = Open(wide, GENERIC_READ, OPEN_EXISTING);
      opened.ReadOnly = file != INVALID_HANDLE_VALUE;
      // After a sharing violation a successful second open gives ReadOnly and HeldElsewhere; after
      // ERROR_ACCESS_DENIED it gives ReadOnly alone. Finish only ever sets these flags, so they
      // survive it.
      opened.HeldElsewhere = opened.ReadOnly && shared_for_reading;
    }
  }
  if (file == INVALID_HANDLE_VALUE) return LastError();
  if (const int code = Finish(file, opened); code != 0) {
    CloseHandle(file);
    return code;
  }
  return 0;
}

int CreateLocked(const std::string& path, LockedOpen& opened) {
  opened = LockedOpen{};
  const std::wstring wide = Utf16(path);
  // CREATE_NEW fails when the name exists, so the removal below can only concern a file made here.
  HANDLE file = Open(wide, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  if (const int code = Finish(file, opened); code != 0 || opened.HeldElsewhere) {
    // Closed before the delete, which our own handle would otherwise block.
    CloseHandle(file);
    DeleteFileW(wide.c_str());
    opened = LockedOpen{};
    return code != 0 ? code : static_cast<int>(ERROR_FILE_EXISTS);
  }
  return 0;
}

// A return of 0 is not yet the lock: the caller must look at held too.
int LockOpenFile(std::intptr_t handle, bool& held) {
  return LockByte(reinterpret_cast<HANDLE>(handle), true, held) ? 0 : LastError();
}

int LockHeldElsewhere(const std::string& path, bool& held) {
  held = false;
  HANDLE file = Open(Utf16(path), GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : LastError();
  }
  // The shared lock is only a probe, and closing the handle lets it go. The error code is taken
  // before that close.
  int code = 0;
  if (IsPlainFile(file) && !LockByte(file, false, held)) code = LastError();
  CloseHandle(file);
  return code;
}

int IdentifyOpen(std::intptr_t handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &info) == 0) {
    return LastError();
  }
  // The halves are widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1
  // and low 2 give 0x100000002.
  identity = {info.dwVolumeSerialNumber,
              (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
              (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow};
  return 0;
}

int IdentifyPath(const std::string& path, FileIdentity& identity) {
  // Access 0 asks for attributes only, so a program that shares the file with nobody does not stop
  // the look. FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened as well.
  HANDLE file = CreateFileW(
      Utf16(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  const int code = IdentifyOpen(reinterpret_cast<std::intptr_t>(file), identity);
  CloseHandle(file);
  return code;
}

int CanCreate(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  // The separator is kept, so "C:\a.fig" gives "C:\" and not "C:", which would mean the current
  // folder of that drive.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const DWORD attributes = GetFileAttributesW(Utf16(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return static_cast<int>(ERROR_DIRECTORY);
  return 0;
}

int SyncFolderOf(const std::string&) {
  // NTFS journals a new name with the file's own metadata.
  return 0;
}

int SeekEnd(std::intptr_t handle) {
  return SetFilePointerEx(reinterpret_cast<HANDLE>(handle), LARGE_INTEGER{}, nullptr, FILE_END) == 0
             ? LastError()
             : 0;
}

int ReadWhole(std::intptr_t handle, std::size_t max_bytes, std::string& text, bool& too_big) {
  const HANDLE file = reinterpret_cast<HANDLE>(handle);
  text.clear();
  too_big = false;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) == 0) return LastError();
  if (static_cast<std::uint64_t>(size.QuadPart) > max_bytes) {
    too_big = true;
    return 0;
  }
  if (SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) == 0) return LastError();
  std::vector<char> block(1 << 16);
  while (true) {
    DWORD got = 0;
    if (ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) == 0) {
      return LastError();
    }
    if (got == 0) break;
    // The file may have grown since its size was taken. With max_bytes 100000, reads of 65536 and
    // then 40000 bytes stop here, and text keeps the first 65536.
    if (text.size() + got > max_bytes) {
      too_big = true;
      return 0;
    }
    text.append(block.data(), got);
  }
  return 0;
}

// ERROR_DIRECTORY from CanCreate does not count: there the name exists but is no folder.
bool IsNotFound(int code) {
  return code == static_cast<int>(ERROR_FILE_NOT_FOUND) ||
         code == static_cast<int>(ERROR_PATH_NOT_FOUND);
}

}  // namespace figedit::os
