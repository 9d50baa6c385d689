// The calls of locked_file_os.h on POSIX systems: open with O_NOFOLLOW, flock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/locked_file_os.h"
#include "platform/safe_file_os.h"

namespace figedit::os {

int OpenLocked(const std::string& path, LockedOpen& opened) {
  opened = LockedOpen{};
  // O_NONBLOCK keeps the open from hanging on a FIFO before the regular-file check can refuse it.
  constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = ::open(path.c_str(), O_RDWR | kFlags);
  if (fd < 0 && errno == ENOENT) {
    // With O_EXCL, a file that appeared since the first open fails with EEXIST instead of being
    // reported as Created.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0666);
    opened.Created = fd >= 0;
  }
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(path.c_str(), O_RDONLY | kFlags);
    opened.ReadOnly = fd >= 0;
  }
  if (fd < 0) return errno;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return kNotRegularFile;
  }
  // Reads and writes of a regular file wait as they should.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Read-only openers share the lock with each other, but not with an editor holding it
  // exclusively.
  if (::flock(fd, (opened.ReadOnly ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      const int code = errno;
      ::close(fd);
      return code;
    }
    // The call still succeeds, without a lock. The descriptor may have been opened for writing, so
    // callers must heed ReadOnly.
    opened.HeldElsewhere = true;
    opened.ReadOnly = true;
  }
  opened.Handle = fd;
  return 0;
}

int ReadWhole(std::intptr_t handle, std::size_t max_bytes, std::string& text, bool& too_big) {
  const int fd = static_cast<int>(handle);
  text.clear();
  too_big = false;
  if (::lseek(fd, 0, SEEK_SET) < 0) return errno;
  char block[1 << 16];
  while (true) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    // Checked before appending, so text stays within max_bytes and a file of exactly that size
    // passes. The return is 0 even when too big, with text holding only the earlier blocks, so
    // callers must test too_big.
    if (text.size() + static_cast<std::size_t>(got) > max_bytes) {
      too_big = true;
      return 0;
    }
    text.append(block, static_cast<std::size_t>(got));
  }
  return 0;
}

int TruncateTo(std::intptr_t handle, std::uint64_t size) {
  const int fd = static_cast<int>(handle);
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) return errno;
  // ftruncate leaves the offset alone; after a cut, writing from the old offset would leave a gap
  // of zeros.
  if (::lseek(fd, 0, SEEK_END) < 0) return errno;
  return 0;
}

}  // namespace figedit::os
