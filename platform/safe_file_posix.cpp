// The system calls under safe_file.h on POSIX systems (Linux, and the browser build's
// emulated file system): open with O_EXCL and O_NOFOLLOW, fsync, rename, and link for a
// rename that must not replace anything.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/safe_file_os.h"

namespace figedit::os {

namespace {

// Where the folder part of path ends: path = folder + "/" + name.
struct Split {
  std::string Folder;  // "." for a bare name
  std::string Name;
};

Split SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Makes a rename in folder last across a power loss. Some file systems cannot sync a
// folder; the rename has happened all the same, so that is no failure.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// As many links as the system itself follows in one name.
constexpr int kMaxLinks = 40;

// The name with every link in it resolved, or "" when there is none such.
std::string Resolved(const std::string& path) {
  char* full = ::realpath(path.c_str(), nullptr);
  if (full == nullptr) return {};
  std::string text = full;
  std::free(full);
  return text;
}

// When split names one of this process's descriptors (/proc/self/fd/N, also as /dev/fd/N or
// /dev/stdout), its number; -1 otherwise.
int OwnDescriptor(const Split& split) {
  if (split.Name.empty() || split.Name.size() > 9 ||
      split.Name.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  const std::string folder = Resolved(split.Folder);
  if (folder.empty() ||
      (folder != Resolved("/proc/self/fd") && folder != Resolved("/proc/thread-self/fd"))) {
    return -1;
  }
  return std::atoi(split.Name.c_str());
}

// A descriptor of ours is written through a copy of it, as writing to standard output is:
// at its place in the file, appending when it appends, and into a socket as well. One open
// only for reading is refused, as a write to it would be.
int OpenDescriptor(int number, std::intptr_t& handle) {
  const int flags = ::fcntl(number, F_GETFL);
  if (flags < 0) return errno;
  if ((flags & O_ACCMODE) == O_RDONLY) return EBADF;
  const int fd = ::fcntl(number, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return errno;
  handle = fd;
  return 0;
}

// The system's own rule for a link in a folder anyone may write in and no one may delete
// another's file from (/tmp): it is followed only when it is the follower's or the folder
// owner's, so that no one else's planted link sends a file somewhere else.
bool MayFollow(const std::string& folder, const struct stat& link) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return false;
  const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == info.st_uid;
}

int ReadLink(const std::string& path, std::string& text) {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (length < 0) return errno;
  if (static_cast<std::size_t>(length) >= sizeof buffer) return ENAMETOOLONG;
  if (length == 0) return ENOENT;
  text.assign(buffer, static_cast<std::size_t>(length));
  return 0;
}

// What is at the end of the links, info being its lstat: a regular file to replace, a
// folder to refuse, or a device or pipe to write into as it is.
int OpenEnd(const std::string& path, const struct stat& info, std::intptr_t& handle,
            std::string& where) {
  if (S_ISDIR(info.st_mode)) return EISDIR;
  where = path;
  if (S_ISREG(info.st_mode)) return 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  // Swapped for a regular file since: that one is replaced, not written into.
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode)) {
    ::close(fd);
    return 0;
  }
  handle = fd;
  return 0;
}

}  // namespace

int CreateTempBeside(const std::string& target, bool keep, std::intptr_t& handle,
                     std::string& temp_path) {
  const Split split = SplitPath(target);
  if (split.Name.empty() || split.Name == "." || split.Name == "..") return EISDIR;
  struct stat old {};
  keep = keep && ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // Hidden, and short enough for any file system whatever the target's name.
  const std::string stem = "." + split.Name.substr(0, 64) + ".";
  const std::string prefix = split.Folder == "/" ? "/" : split.Folder + "/";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = prefix + stem + RandomTag() + ".tmp";
    // A file that replaces another starts private and opens up no further than that one was.
    const int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
               keep ? 0600 : 0666);
    if (fd >= 0) {
      if (keep) {
        // Only where allowed (root, or a group of one's own); the owner first, since a
        // change of owner clears bits that the mode then sets.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
          [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        ::fchmod(fd, old.st_mode & 0777);
      }
      handle = fd;
      temp_path = candidate;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int OpenTarget(const std::string& target, std::intptr_t& handle, std::string& where) {
  std::string path = target;
  for (int links = 0; links <= kMaxLinks; ++links) {
    const Split split = SplitPath(path);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      const int cause = errno;
      // A descriptor that is not open is no file to create.
      if (cause == ENOENT && OwnDescriptor(split) >= 0) return EBADF;
      if (cause != ENOENT) return cause;
      where = path;  // a new file
      return 0;
    }
    if (!S_ISLNK(info.st_mode)) return OpenEnd(path, info, handle, where);
    const int number = OwnDescriptor(split);
    if (number >= 0) return OpenDescriptor(number, handle);
    // The system's other links to open files (another process's descriptors) lead nowhere
    // a name could be replaced: opened as they are, appending to a regular file.
    if (Resolved(split.Folder).rfind("/proc/", 0) == 0) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) return errno;
      handle = fd;
      return 0;
    }
    if (!MayFollow(split.Folder, info)) return EACCES;
    std::string next;
    const int code = ReadLink(path, next);
    if (code != 0) return code;
    // A relative link leads on from its own folder.
    path = next.front() == '/' ? next : (split.Folder == "/" ? "/" : split.Folder + "/") + next;
  }
  return ELOOP;
}

int WriteAll(std::intptr_t handle, const char* data, std::size_t size) {
  const int fd = static_cast<int>(handle);
  // Where a regular file stood before, to take back a write that fails part way (a disk
  // that fills mid-line); a pipe or a device has no place (-1) and keeps what went out. A
  // file that is appended to (standard output opened with >>) is written at its end.
  const int flags = ::fcntl(fd, F_GETFL);
  const off_t start = ::lseek(fd, 0, flags >= 0 && (flags & O_APPEND) != 0 ? SEEK_END : SEEK_CUR);
  std::size_t done = 0;
  int cause = 0;
  while (done < size) {
    const ssize_t written = ::write(fd, data + done, size - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      cause = errno;
      break;
    }
    if (written == 0) {
      cause = EIO;
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  if (cause != 0 && done > 0 && start >= 0 && ::ftruncate(fd, start) == 0) {
    ::lseek(fd, start, SEEK_SET);
  }
  return cause;
}

int SyncFile(std::intptr_t handle) {
  while (::fsync(static_cast<int>(handle)) != 0) {
    if (errno == EINTR) continue;
    // Files that cannot be synced (some special file systems) are written all the same.
    if (errno == EINVAL || errno == EROFS) return 0;
    return errno;
  }
  return 0;
}

int CloseFile(std::intptr_t handle) {
  // Retrying close after EINTR could close another thread's new file: Linux has closed it.
  if (::close(static_cast<int>(handle)) != 0 && errno != EINTR) return errno;
  return 0;
}

int RenameReplacing(const std::string& from, const std::string& to) {
  // A link put there since the name was looked at: the error O_NOFOLLOW gives for one.
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return ELOOP;
  if (std::rename(from.c_str(), to.c_str()) != 0) return errno;
  SyncFolder(SplitPath(to).Folder);
  return 0;
}

int RenameNew(const std::string& from, const std::string& to) {
  // A hard link fails when the name is taken, by a link as much as by a file, with no race.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    SyncFolder(SplitPath(to).Folder);
    return 0;
  }
  const int cause = errno;
  if (cause != EPERM && cause != ENOTSUP && cause != EOPNOTSUPP && cause != EMLINK &&
      cause != ENOSYS) {
    return cause;
  }
  // A file system without hard links: look first, then rename.
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) return EEXIST;
  return RenameReplacing(from, to);
}

bool IsExistsError(int code) {
  return code == EEXIST;
}

void RemoveFile(const std::string& path) {
  ::unlink(path.c_str());
}

int ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string& text,
                    bool& too_big) {
  too_big = false;
  // Looked at before it is opened, so that no device is opened at all.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return kNotRegularFile;
  // Non-blocking, so that a FIFO swapped in since is not waited on; then looked at again.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  int result = 0;
  if (::fstat(fd, &info) != 0) {
    result = errno;
  } else if (!S_ISREG(info.st_mode)) {
    result = kNotRegularFile;
  } else {
    std::string read_text;
    char buffer[4096];
    while (true) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        result = errno;
        break;
      }
      if (got == 0) break;
      if (read_text.size() + static_cast<std::size_t>(got) > max_bytes) {
        too_big = true;
        break;
      }
      read_text.append(buffer, static_cast<std::size_t>(got));
    }
    if (result == 0 && !too_big) text = std::move(read_text);
  }
  ::close(fd);
  return result;
}

std::string ErrorText(int code) {
  if (code == kNotRegularFile) return "not a regular file";
  if (code == kNotOpen) return "the file is not open";
  return std::strerror(code);
}

// SIGXFSZ ends the process by default; ignored, the write fails with EFBIG instead.
void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace figedit::os
