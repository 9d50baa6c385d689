// The system calls under safe_file.h on Windows: CreateFileW with CREATE_NEW (which never opens
// what is already there, a link included), FlushFileBuffers, and MoveFileExW, which renames
// without replacing unless told to. Paths are UTF-8, the program's code page; codes are
// GetLastError's.
#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "platform/safe_file_os.h"
#include "platform/utf8_path.h"
#include "platform/windows_text.h"

namespace figedit::os {

namespace {

HANDLE AsHandle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

int LastError() {
  const DWORD code = GetLastError();
  return code == 0 ? static_cast<int>(ERROR_GEN_FAILURE) : static_cast<int>(code);
}

bool IsDisk(HANDLE file) {
  return GetFileType(file) == FILE_TYPE_DISK;
}

}  // namespace

// The new file takes the folder's permissions, as any new file there does: keep asks nothing
// more of Windows.
int CreateTempBeside(const std::string& target, bool /*keep*/, std::intptr_t& handle,
                     std::string& temp_path) {
  const std::filesystem::path path = PathFromUtf8(target);
  const std::wstring name = path.filename().wstring();
  if (name.empty() || name == L"." || name == L"..") return ERROR_DIRECTORY;
  // Short enough for any file system whatever the target's name.
  const std::wstring stem = L"." + name.substr(0, 64) + L".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        path.parent_path() / (stem + Utf16(RandomTag()) + L".tmp");
    // Shared for deletion, so that Publish can rename it while it stays open.
    const HANDLE file =
        CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle = reinterpret_cast<std::intptr_t>(file);
      temp_path = Utf8FromPath(candidate);
      return 0;
    }
    const DWORD cause = GetLastError();
    if (cause != ERROR_FILE_EXISTS && cause != ERROR_ALREADY_EXISTS) return LastError();
  }
  return ERROR_FILE_EXISTS;
}

// Links are rare on Windows and need privileges to make; the name is the file replaced.
int OpenTarget(const std::string& target, std::intptr_t& handle, std::string& where) {
  where = target;
  const std::wstring wide = Utf16(target);
  // Only looked at: nothing is read or written through this one.
  const HANDLE probe = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return 0;  // nothing there, or a folder
  const bool disk = IsDisk(probe);
  CloseHandle(probe);
  if (disk) return 0;
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  // Swapped for a regular file since: that one is replaced, not written into.
  if (IsDisk(file)) {
    CloseHandle(file);
    return 0;
  }
  handle = reinterpret_cast<std::intptr_t>(file);
  return 0;
}

int WriteAll(std::intptr_t handle, const char* data, std::size_t size) {
  const HANDLE file = AsHandle(handle);
  // Where a regular file stood before, to take back a write that fails part way.
  LARGE_INTEGER start{};
  const bool can_cut =
      IsDisk(file) && SetFilePointerEx(file, LARGE_INTEGER{}, &start, FILE_CURRENT) != 0;
  std::size_t done = 0;
  int cause = 0;
  while (done < size) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    DWORD written = 0;
    if (WriteFile(file, data + done, chunk, &written, nullptr) == 0) {
      cause = LastError();
      break;
    }
    if (written == 0) {
      cause = ERROR_WRITE_FAULT;
      break;
    }
    done += written;
  }
  if (cause != 0 && done > 0 && can_cut && SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
    SetEndOfFile(file);
  }
  return cause;
}

int SyncFile(std::intptr_t handle) {
  const HANDLE file = AsHandle(handle);
  // Pipes and devices have nothing to put on a disk.
  if (!IsDisk(file)) return 0;
  return FlushFileBuffers(file) != 0 ? 0 : LastError();
}

int CloseFile(std::intptr_t handle) {
  return CloseHandle(AsHandle(handle)) != 0 ? 0 : LastError();
}

int RenameReplacing(const std::string& from, const std::string& to) {
  const BOOL moved = MoveFileExW(Utf16(from).c_str(), Utf16(to).c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  return moved != 0 ? 0 : LastError();
}

int RenameNew(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the rename fails when the name is taken, with no race.
  const BOOL moved = MoveFileExW(Utf16(from).c_str(), Utf16(to).c_str(), MOVEFILE_WRITE_THROUGH);
  return moved != 0 ? 0 : LastError();
}

bool IsExistsError(int code) {
  return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
}

void RemoveFile(const std::string& path) {
  DeleteFileW(Utf16(path).c_str());
}

int ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string& text,
                    bool& too_big) {
  too_big = false;
  // Opening a console or a pipe does not wait; they are turned away before any read.
  const std::wstring wide = Utf16(path);
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const int cause = LastError();
    // A folder cannot be opened this way.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return kNotRegularFile;
    }
    return cause;
  }
  int result = 0;
  if (!IsDisk(file)) {
    result = kNotRegularFile;
  } else {
    std::string read_text;
    char buffer[4096];
    while (true) {
      DWORD got = 0;
      if (ReadFile(file, buffer, sizeof buffer, &got, nullptr) == 0) {
        result = LastError();
        break;
      }
      if (got == 0) break;
      if (read_text.size() + got > max_bytes) {
        too_big = true;
        break;
      }
      read_text.append(buffer, got);
    }
    if (result == 0 && !too_big) text = std::move(read_text);
  }
  CloseHandle(file);
  return result;
}

std::string ErrorText(int code) {
  if (code == kNotRegularFile) return "not a regular file";
  if (code == kNotOpen) return "the file is not open";
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text = length > 0 ? FromUtf16(std::wstring_view(message, length)) : "";
  LocalFree(message);
  // The system's messages end in a full stop and a line break.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(code) : text;
}

// Windows has no file size limit of this kind, nor its signal.
void IgnoreFileSizeSignal() {}

}  // namespace figedit::os
