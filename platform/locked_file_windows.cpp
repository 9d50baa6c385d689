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
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFFu;

int LastError() {
  const DWORD code = GetLastError();
  return code == 0 ? static_cast<int>(ERROR_GEN_FAILURE) : static_cast<int>(code);
}

HANDLE Open(const std::wstring& path, DWORD access, DWORD disposition) {
  // Others may read and write it as they please: what keeps a second editor out is the lock.
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool IsPlainFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) != 0 &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

}  // namespace

int OpenLocked(const std::string& path, LockedOpen& opened) {
  opened = LockedOpen{};
  const std::wstring wide = Utf16(path);
  HANDLE file = Open(wide, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
    file = Open(wide, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    opened.Created = file != INVALID_HANDLE_VALUE;
  }
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    file = Open(wide, GENERIC_READ, OPEN_EXISTING);
    opened.ReadOnly = file != INVALID_HANDLE_VALUE;
  }
  if (file == INVALID_HANDLE_VALUE) return LastError();
  if (!IsPlainFile(file)) {
    CloseHandle(file);
    return kNotRegularFile;
  }
  OVERLAPPED at{};
  at.Offset = kLockOffsetLow;
  at.OffsetHigh = kLockOffsetHigh;
  const DWORD kind = LOCKFILE_FAIL_IMMEDIATELY | (opened.ReadOnly ? 0 : LOCKFILE_EXCLUSIVE_LOCK);
  if (LockFileEx(file, kind, 0, 1, 0, &at) == 0) {
    if (GetLastError() != ERROR_LOCK_VIOLATION) {
      const int code = LastError();
      CloseHandle(file);
      return code;
    }
    opened.HeldElsewhere = true;
    opened.ReadOnly = true;
  }
  opened.Handle = reinterpret_cast<std::intptr_t>(file);
  return 0;
}

int ReadWhole(std::intptr_t handle, std::size_t max_bytes, std::string& text, bool& too_big) {
  const HANDLE file = reinterpret_cast<HANDLE>(handle);
  text.clear();
  too_big = false;
  if (SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) == 0) return LastError();
  std::vector<char> block(1 << 16);
  while (true) {
    DWORD got = 0;
    if (ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) == 0) {
      return LastError();
    }
    if (got == 0) break;
    if (text.size() + got > max_bytes) {
      too_big = true;
      return 0;
    }
    text.append(block.data(), got);
  }
  return 0;
}

int TruncateTo(std::intptr_t handle, std::uint64_t size) {
  const HANDLE file = reinterpret_cast<HANDLE>(handle);
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(size);
  if (SetFilePointerEx(file, at, nullptr, FILE_BEGIN) == 0 || SetEndOfFile(file) == 0) {
    return LastError();
  }
  if (SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_END) == 0) return LastError();
  return 0;
}

}  // namespace figedit::os
