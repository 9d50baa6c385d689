// The calls of locked_file_os.h on POSIX systems: lstat before open, O_NOFOLLOW, flock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/locked_file_os.h"
#include "platform/safe_file_os.h"

namespace figedit::os {

namespace {

constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// What protected_regular refuses for creation: a file in a world-writable sticky folder that
// belongs neither to this user nor to the folder's owner. Another user put it there: opening
// it would hand them the drawing, and what they append would be replayed.
bool PlantedInSharedFolder(const std::string& path, const struct stat& file) {
  struct stat folder {};
  if (::stat(FolderOf(path).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return shared && file.st_uid != ::geteuid() && file.st_uid != folder.st_uid;
}

// The byte the Windows build locks (the last one a file could have, which no drawing
// reaches). Wine takes a POSIX lock on it for figedit.exe, so taking it here too keeps a
// figedit and a figedit.exe on one shared drawing apart, both ways.
constexpr off_t kSharedLockByte = 0x7FFFFFFFFFFFFFFE;

// The lock of that byte, owned by the open file as flock's is; EINVAL where the system has
// no such locks (there the flock alone keeps other figedits out).
int LockSharedByte(int fd, bool exclusive, bool& held) {
#ifdef F_OFD_SETLK
  struct flock range {};
  range.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
  range.l_whence = SEEK_SET;
  range.l_start = kSharedLockByte;
  range.l_len = 1;
  if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return 0;
  if (errno == EAGAIN || errno == EACCES) {
    held = true;
    return 0;
  }
  return errno;
#else
  (void)fd;
  (void)exclusive;
  (void)held;
  return EINVAL;
#endif
}

int Lock(int fd, bool exclusive, bool& held) {
  held = false;
  if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      held = true;
      return 0;
    }
    return errno == ENOLCK ? kNoLocks : errno;
  }
  const int code = LockSharedByte(fd, exclusive, held);
  if (held) ::flock(fd, LOCK_UN);
  return code == EINVAL || code == ENOLCK ? 0 : code;
}

int Finish(int fd, LockedOpen& opened, bool created) {
  // Reads and writes of a regular file wait as they should.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  bool held = false;
  if (const int code = Lock(fd, !opened.ReadOnly, held); code != 0) {
    if (code != kNoLocks || created) return code;
    // Nothing keeps a second writer out: the drawing is shown, not written.
    opened.NoLocks = true;
    opened.ReadOnly = true;
  }
  if (held) {
    opened.HeldElsewhere = true;
    opened.ReadOnly = true;
  }
  opened.Handle = fd;
  return 0;
}

}  // namespace

int OpenLocked(const std::string& path, LockedOpen& opened) {
  opened = LockedOpen{};
  struct stat before {};
  if (::lstat(path.c_str(), &before) != 0) return errno;
  if (S_ISLNK(before.st_mode)) return kIsLink;
  if (S_ISDIR(before.st_mode)) return EISDIR;
  if (!S_ISREG(before.st_mode)) return kNotRegularFile;
  if (PlantedInSharedFolder(path, before)) return kOthersInShared;
  int fd = ::open(path.c_str(), O_RDWR | kFlags);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(path.c_str(), O_RDONLY | kFlags);
    opened.ReadOnly = fd >= 0;
  }
  if (fd < 0) return errno == ELOOP ? kIsLink : errno;
  // The name may have been pointed elsewhere between the look and the open.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_dev != before.st_dev ||
      info.st_ino != before.st_ino) {
    ::close(fd);
    return kNotRegularFile;
  }
  if (const int code = Finish(fd, opened, false); code != 0) {
    ::close(fd);
    return code;
  }
  return 0;
}

int CreateLocked(const std::string& path, LockedOpen& opened) {
  opened = LockedOpen{};
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0666);
  if (fd < 0) return errno;
  if (const int code = Finish(fd, opened, true); code != 0 || opened.HeldElsewhere) {
    // A file nobody can lock, or one another program locked the moment it was made, is
    // not left behind empty.
    ::close(fd);
    ::unlink(path.c_str());
    opened = LockedOpen{};
    return code != 0 ? code : EEXIST;
  }
  return 0;
}

int LockOpenFile(std::intptr_t handle, bool& held) {
  return Lock(static_cast<int>(handle), true, held);
}

int LockHeldElsewhere(const std::string& path, bool& held) {
  held = false;
  const int fd = ::open(path.c_str(), O_RDONLY | kFlags);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  struct stat info {};
  int code = 0;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // A shared lock is refused only while someone writes the file.
    code = Lock(fd, false, held);
    if (code == kNoLocks) code = 0;
  }
  ::close(fd);
  return code;
}

int ReadWhole(std::intptr_t handle, std::size_t max_bytes, std::string& text, bool& too_big) {
  const int fd = static_cast<int>(handle);
  text.clear();
  too_big = false;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
    too_big = true;
    return 0;
  }
  if (::lseek(fd, 0, SEEK_SET) < 0) return errno;
  text.reserve(static_cast<std::size_t>(info.st_size));
  char block[1 << 16];
  while (true) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    if (text.size() + static_cast<std::size_t>(got) > max_bytes) {
      too_big = true;
      return 0;
    }
    text.append(block, static_cast<std::size_t>(got));
  }
  return 0;
}

int IdentifyOpen(std::intptr_t handle, FileIdentity& identity) {
  struct stat info {};
  if (::fstat(static_cast<int>(handle), &info) != 0) return errno;
  identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
              static_cast<std::uint64_t>(info.st_size)};
  return 0;
}

int IdentifyPath(const std::string& path, FileIdentity& identity) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno;
  identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
              static_cast<std::uint64_t>(info.st_size)};
  return 0;
}

int CanCreate(const std::string& path) {
  const std::string folder = FolderOf(path);
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno;
  return 0;
}

int SyncFolderOf(const std::string& path) {
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int code = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return code;
}

int SeekEnd(std::intptr_t handle) {
  return ::lseek(static_cast<int>(handle), 0, SEEK_END) < 0 ? errno : 0;
}

bool IsNotFound(int code) {
  return code == ENOENT;
}

}  // namespace figedit::os
