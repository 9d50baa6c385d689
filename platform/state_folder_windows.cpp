// The state folder on Windows: figedit in the user's local application data, which is the
// user's own already.
#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/locked_file_os.h"
#include "platform/safe_file_os.h"
#include "platform/state_folder_os.h"
#include "platform/windows_text.h"

#include <algorithm>

namespace figedit::os {

namespace {

// FILETIME counts 100 ns from 1601; 1970 is this many of them later.
constexpr std::int64_t kUnixEpoch = 116444736000000000;

// Joins the two 32-bit halves into 100 ns ticks, then moves the origin to 1970. A time of
// 116444736010000000 ticks is 10000000 past the epoch, so it gives 1000000000 ns, one second.
// Times before 1970 come out negative.
std::int64_t Nanoseconds(const FILETIME& time) {
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  return (ticks - kUnixEpoch) * 100;
}

// Judges by the attributes alone. They describe a link itself, not its target, so a link or
// junction to a real folder is still refused.
int CheckFolder(const std::string& folder) {
  const DWORD attributes = GetFileAttributesW(Utf16(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return static_cast<int>(GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return kNotPrivateFolder;
  }
  return 0;
}

}  // namespace

// On failure folder keeps what it held.
int StateFolder(std::string& folder) {
  PWSTR wide = nullptr;
  int result = kNoStateFolder;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &wide) == S_OK) {
    // The program's code page is UTF-8 (its manifest says so), so are its narrow paths.
    folder = FromUtf16(wide) + "\\figedit";
    result = 0;
  }
  // Runs on both paths: the buffer is the caller's to free even when the call failed, and a null
  // pointer is ignored.
  CoTaskMemFree(wide);
  return result;
}

// For "C:\a\b" the loop makes "C:\a", then finds no further separator and makes the whole path,
// since substr with npos takes everything.
int MakePrivateFolder(const std::string& folder) {
  // Each folder on the way, after the drive ("C:\"), made where it is missing.
  for (std::size_t slash = folder.find_first_of("\\/", 3);;
       slash = folder.find_first_of("\\/", slash + 1)) {
    const std::string part = folder.substr(0, slash);
    // A plain file of that name also gives ERROR_ALREADY_EXISTS; for the last part, CheckFolder
    // then turns it down.
    if (!CreateDirectoryW(Utf16(part).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      return static_cast<int>(GetLastError());
    }
    if (slash == std::string::npos) break;
  }
  return CheckFolder(folder);
}

int ListFiles(const std::string& folder, std::vector<FolderEntry>& files) {
  files.clear();
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(Utf16(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // No match at all counts as an empty folder, not as an error.
    return code == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(code);
  }
  do {
    if ((found.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
      // In a do-while, continue still evaluates the condition, so the search moves on. "." and
      // ".." are folders and drop out here.
      continue;
    }
    FolderEntry file;
    file.Name = FromUtf16(found.cFileName);
    file.Size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    file.Modified = Nanoseconds(found.ftLastWriteTime);
    file.ModifiedSeconds = file.Modified / 1000000000;
    files.push_back(file);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return 0;
}

int ReadPart(const std::string& path, std::uint64_t offset, std::size_t max_bytes,
             std::string& text) {
  text.clear();
  // Sharing all three ways lets others write, rename or delete the file while it is open here.
  HANDLE file = CreateFileW(
      Utf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  int result = 0;
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (GetFileType(file) != FILE_TYPE_DISK) {
    result = kNotRegularFile;
  } else if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) {
    result = static_cast<int>(GetLastError());
  } else {
    text.resize(max_bytes);
    std::size_t done = 0;
    while (done < max_bytes) {
      DWORD got = 0;
      // ReadFile counts in a DWORD, so a larger size_t goes in steps of at most 1 MiB: 2.5 MiB
      // takes three reads.
      const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(max_bytes - done, 1 << 20));
      if (!ReadFile(file, text.data() + done, asked, &got, nullptr)) {
        result = static_cast<int>(GetLastError());
        break;
      }
      // Success with no bytes is the end of the file.
      if (got == 0) break;
      done += got;
    }
    // Cuts the buffer to what was read; after an error the part already read is dropped too.
    text.resize(result == 0 ? done : 0);
  }
  CloseHandle(file);
  return result;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder + "\\" + name;
}

std::string ShownFolder(const std::string& folder) {
  return folder;
}

// Codes other than these two, kNotRegularFile among them, go on to LockedErrorText.
std::string StateErrorText(int code) {
  if (code == kNoStateFolder) return "the local application data folder is unknown";
  if (code == kNotPrivateFolder) return "it is not a folder (a link, or a file)";
  return LockedErrorText(code);
}

}  // namespace figedit::os
