/*
 * Carries one output file from opening through writes to its final name, with the system calls
 * left to the os functions. Which steps are allowed follows from handle_, temp_path_, published_
 * and direct_: a non-empty temp_path_ means there is a file still to rename or remove, while an
 * open handle without one is a direct target or a published file. Open or OpenTemp comes first,
 * then Write, then Commit, CommitNew, or Publish followed by Close. The free functions wrap this
 * for whole files, read small ones and compare names.
 */
#include "platform/safe_file.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/safe_file_os.h"
#include "platform/utf8_path.h"

namespace figedit {

ReplacingFile::~ReplacingFile() {
  if (!temp_path_.empty()) {
    Abandon();
  } else if (handle_ >= 0) {
    os::CloseFile(handle_);
  }
}

bool ReplacingFile::Fail(int code) {
  error_ = os::ErrorText(code);
  exists_ = os::IsExistsError(code);
  return false;
}

void ReplacingFile::Reset(const std::string& path) {
  Abandon();
  if (handle_ >= 0) os::CloseFile(handle_);
  handle_ = -1;
  published_ = false;
  synced_ = false;
  direct_ = false;
  path_ = path;
  where_ = path;
  error_.clear();
  exists_ = false;
}

bool ReplacingFile::Open(const std::string& path) {
  Reset(path);
  // No file can take a folder's name: said before anything is written, rather than when the
  // finished file is renamed.
  std::error_code status_error;
  // The link itself is looked at, not what it leads to; a missing path is no error here and goes
  // on to be created.
  if (std::filesystem::is_directory(
          std::filesystem::symlink_status(PathFromUtf8(path), status_error))) {
    error_ = std::make_error_code(std::errc::is_a_directory).message();
    return false;
  }
  std::string where;
  const int code = os::OpenTarget(path, handle_, where);
  if (code != 0) {
    handle_ = -1;
    return Fail(code);
  }
  // OpenTarget sets the handle only for a target written directly; otherwise it stays -1 and where
  // names the file to replace.
  direct_ = handle_ >= 0;
  return direct_ || CreateTemp(where, true);
}

bool ReplacingFile::OpenTemp(const std::string& path) {
  Reset(path);
  return CreateTemp(path, false);
}

bool ReplacingFile::CreateTemp(const std::string& where, bool keep) {
  where_ = where;
  const int code = os::CreateTempBeside(where, keep, handle_, temp_path_);
  if (code != 0) {
    handle_ = -1;
    temp_path_.clear();
    return Fail(code);
  }
  return true;
}

bool ReplacingFile::Write(std::string_view bytes) {
  if (handle_ < 0) return Fail(os::kNotOpen);
  const int code = os::WriteAll(handle_, bytes.data(), bytes.size());
  // Cleared on failure too, so a later Finish or Close syncs again.
  synced_ = false;
  return code == 0 || Fail(code);
}

bool ReplacingFile::Finish() {
  // A closed handle with a temporary name left is what CommitNew leaves when a name was taken: the
  // data is already synced, so another name can be tried.
  if (handle_ < 0) return !temp_path_.empty() || Fail(os::kNotOpen);
  int code = synced_ ? 0 : os::SyncFile(handle_);
  // Closed even when the sync failed, so the handle is not leaked; the sync's error is the one
  // reported.
  const int closed = os::CloseFile(handle_);
  handle_ = -1;
  if (code == 0) code = closed;
  if (code == 0) return true;
  Fail(code);
  Abandon();
  return false;
}

bool ReplacingFile::Commit() {
  // Publish has already done the rename, so only the sync and close remain.
  if (published_) return Close();
  if (!Finish()) return false;
  if (direct_) return true;
  const int code = os::RenameReplacing(temp_path_, where_);
  if (code != 0) {
    Fail(code);
    Abandon();
    return false;
  }
  temp_path_.clear();
  return true;
}

bool ReplacingFile::CommitNew(const std::string& path) {
  if (published_ || direct_) return Fail(os::kNotOpen);
  if (!Finish()) return false;
  const int code = os::RenameNew(temp_path_, path);
  if (code != 0) {
    Fail(code);
    // Taken: the file waits under its temporary name for another one.
    if (!exists_) Abandon();
    return false;
  }
  path_ = path;
  where_ = path;
  temp_path_.clear();
  return true;
}

bool ReplacingFile::Publish() {
  if (handle_ < 0 || published_) return Fail(os::kNotOpen);
  if (direct_) {
    published_ = true;
    return true;
  }
  // Synced before the rename, so that a crash cannot leave the target's name on data that never
  // reached the disk.
  int code = os::SyncFile(handle_);
  if (code == 0) code = os::RenameReplacing(temp_path_, where_);
  if (code != 0) {
    Fail(code);
    Abandon();
    return false;
  }
  synced_ = true;
  temp_path_.clear();
  published_ = true;
  return true;
}

bool ReplacingFile::Close() {
  if (!published_ || handle_ < 0) return Fail(os::kNotOpen);
  published_ = false;
  int code = synced_ ? 0 : os::SyncFile(handle_);
  const int closed = os::CloseFile(handle_);
  handle_ = -1;
  if (code == 0) code = closed;
  // Nothing is removed on failure: the file already stands under its real name.
  return code == 0 || Fail(code);
}

void ReplacingFile::Abandon() {
  // A published handle is left open here, for Reset or the destructor to close. error_ is
  // untouched, so callers can set the reason first.
  if (handle_ >= 0 && !published_) {
    os::CloseFile(handle_);
    handle_ = -1;
  }
  if (!temp_path_.empty()) {
    os::RemoveFile(temp_path_);
    temp_path_.clear();
  }
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error) {
  ReplacingFile file;
  if (file.Open(path) && file.Write(bytes) && file.Commit()) return true;
  error = file.Error();
  return false;
}

bool ReadSmallRegularFile(const std::string& path, std::size_t max_bytes, std::string& text,
                          std::string& error) {
  bool too_big = false;
  const int code = os::ReadRegularFile(path, max_bytes, text, too_big);
  if (code != 0) {
    error = os::ErrorText(code);
    return false;
  }
  // Exactly max_bytes still passes: with a limit of 10, 10 bytes are read and 11 refused.
  if (too_big) {
    error = "larger than " + std::to_string(max_bytes) + " bytes";
    return false;
  }
  return true;
}

void FailWritesPastTheSizeLimit() {
  os::IgnoreFileSizeSignal();
}

namespace {

// The name a write to path lands on, spelt in full: a link at its end is followed, as Open
// follows it, also to a file that is not there yet.
std::filesystem::path LandsOn(std::filesystem::path path, std::error_code& error) {
  namespace fs = std::filesystem;
  // Ends the walk when links form a circle.
  constexpr int kMaxLinks = 40;
  for (int links = 0; links < kMaxLinks; ++links) {
    std::error_code not_there;
    if (!fs::is_symlink(fs::symlink_status(path, not_there))) break;
    const fs::path next = fs::read_symlink(path, not_there);
    if (not_there) break;
    // A relative link counts from its own folder: /a/link leading to ../b/x becomes /a/../b/x,
    // which lexically_normal turns into /b/x.
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return fs::absolute(path, error).lexically_normal();
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code error;
  const std::filesystem::path path_a = PathFromUtf8(a);
  const std::filesystem::path path_b = PathFromUtf8(b);
  // Fails when a file is missing; the names are then compared instead.
  if (std::filesystem::equivalent(path_a, path_b, error) && !error) return true;
  // Names of files that are not there yet: the same when they lead to the same place.
  const std::filesystem::path full_a = LandsOn(path_a, error);
  if (error) return false;
  const std::filesystem::path full_b = LandsOn(path_b, error);
  return !error && full_a == full_b;
}

namespace os {

std::string RandomTag() {
  std::random_device device;
  const std::uint64_t bits =
      (static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(device());
  // 16 digits, padded with zeros, and the closing null.
  char tag[17];
  std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(bits));
  return tag;
}

}  // namespace os

}  // namespace figedit
