// The state folder on POSIX systems: the XDG base directories, made with mkdir 0700.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/locked_file_os.h"
#include "platform/safe_file_os.h"
#include "platform/state_folder_os.h"

namespace figedit::os {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A folder that is there, a real one (not a link), this user's, and only this user's to
// write in.
int CheckPrivate(const std::string& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) {
    return kNotPrivateFolder;
  }
  return 0;
}

}  // namespace

int StateFolder(std::string& folder) {
  // A relative XDG_STATE_HOME is to be ignored, as the base directory rules say.
  std::string base = Env("XDG_STATE_HOME");
  if (base.empty() || base.front() != '/') {
    const std::string home = Env("HOME");
    if (home.empty() || home.front() != '/') return kNoStateFolder;
    base = home + "/.local/state";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  folder = base + "/figedit";
  return 0;
}

int MakePrivateFolder(const std::string& folder) {
  // The folders above are made 0700 too, as the base directory rules ask of a missing one;
  // only the last one has to be this user's alone.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) break;
  }
  return CheckPrivate(folder);
}

int ListFiles(const std::string& folder, std::vector<FolderEntry>& files) {
  files.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return errno;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat info {};
    if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode)) continue;
    FolderEntry file;
    file.Name = name;
    file.Size = static_cast<std::uint64_t>(info.st_size);
    file.ModifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    file.Modified = file.ModifiedSeconds * 1000000000 + info.st_mtim.tv_nsec;
    files.push_back(file);
  }
  ::closedir(dir);
  return 0;
}

int ReadPart(const std::string& path, std::uint64_t offset, std::size_t max_bytes,
             std::string& text) {
  text.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat info {};
  int result = 0;
  if (::fstat(fd, &info) != 0) {
    result = errno;
  } else if (!S_ISREG(info.st_mode)) {
    result = kNotRegularFile;
  } else {
    text.resize(max_bytes);
    std::size_t done = 0;
    while (done < max_bytes) {
      const ssize_t got =
          ::pread(fd, text.data() + done, max_bytes - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) result = errno;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    text.resize(result == 0 ? done : 0);
  }
  ::close(fd);
  return result;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

std::string ShownFolder(const std::string& folder) {
  std::string home = Env("HOME");
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  if (home.size() > 1 && folder.size() > home.size() && folder.compare(0, home.size(), home) == 0 &&
      folder[home.size()] == '/') {
    return "~" + folder.substr(home.size());
  }
  return folder;
}

std::string StateErrorText(int code) {
  if (code == kNoStateFolder) return "neither XDG_STATE_HOME nor HOME is set";
  if (code == kNotPrivateFolder) {
    return "it is not a folder of this user's alone (a link, or others may write in it)";
  }
  return LockedErrorText(code);
}

}  // namespace figedit::os
