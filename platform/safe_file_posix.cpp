// The system calls under safe_file.h on POSIX systems (Linux, and the browser build's
// emulated file system): open with O_EXCL and O_NOFOLLOW, fsync, rename, and link for a
// rename that must not replace anything.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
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

}  // namespace

int CreateTempBeside(const std::string& target, std::intptr_t& handle, std::string& temp_path) {
  const Split split = SplitPath(target);
  if (split.Name.empty() || split.Name == "." || split.Name == "..") return EISDIR;
  // Hidden, and short enough for any file system whatever the target's name.
  const std::string stem = "." + split.Name.substr(0, 64) + ".";
  const std::string prefix = split.Folder == "/" ? "/" : split.Folder + "/";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = prefix + stem + RandomTag() + ".tmp";
    const int fd = ::open(candidate.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      handle = fd;
      temp_path = candidate;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int OpenDevice(const std::string& target, std::intptr_t& handle, bool& is_device) {
  is_device = false;
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
    return 0;
  }
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  // Swapped for a regular file since: that one is replaced, not written into.
  if (::fstat(fd, &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return 0;
  }
  handle = fd;
  is_device = true;
  return 0;
}

int WriteAll(std::intptr_t handle, const char* data, std::size_t size) {
  const int fd = static_cast<int>(handle);
  // Where a regular file stood before, to take back a write that fails part way (a disk
  // that fills mid-line); a pipe or a device has no place (-1) and keeps what went out.
  const off_t start = ::lseek(fd, 0, SEEK_CUR);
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
