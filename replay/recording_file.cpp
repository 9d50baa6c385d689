#include "replay/recording_file.h"

#include "platform/locked_file_os.h"

namespace figedit {

namespace {

constexpr const char* kHeldElsewhere = "it is a drawing another figedit has open";

}  // namespace

bool RecordingFile::Open(const std::string& path) {
  error_.clear();
  published_ = false;
  stream_.clear();
  // A drawing another figedit has open is not replaced under it.
  bool held = false;
  if (os::LockHeldElsewhere(path, held) == 0 && held) {
    error_ = kHeldElsewhere;
    return false;
  }
  if (!file_.Open(path)) return Failed();
  // The recording takes the lock a drawing takes, so that a drawing opened on it while it
  // is written opens read-only; the lock goes with the file when it takes its name.
  if (!file_.Direct()) os::LockOpenFile(file_.Handle(), held);
  return true;
}

bool RecordingFile::Failed() {
  // The first reason is kept, so a failed close after a failed write still reports the write.
  if (error_.empty()) error_ = file_.Error();
  return false;
}

bool RecordingFile::Publish() {
  bool held = false;
  if (os::LockHeldElsewhere(file_.Path(), held) == 0 && held) {
    file_.Abandon();
    error_ = kHeldElsewhere;
    return false;
  }
  if (!file_.Publish()) return Failed();
  published_ = true;
  return true;
}

bool RecordingFile::Close() {
  stream_.flush();
  if (!published_) {
    file_.Abandon();
    return true;
  }
  published_ = false;
  return file_.Close() || Failed();
}

RecordingFile::LineBuffer::int_type RecordingFile::LineBuffer::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
  return traits_type::not_eof(c);
}

std::streamsize RecordingFile::LineBuffer::xsputn(const char* text, std::streamsize count) {
  pending_.append(text, static_cast<std::size_t>(count));
  return count;
}

int RecordingFile::LineBuffer::sync() {
  if (pending_.empty()) return 0;
  const bool written = owner_.file_.Write(pending_);
  // Dropped even when the write failed; the -1 below then turns the stream bad.
  pending_.clear();
  if (written) return 0;
  owner_.Failed();
  return -1;
}

}  // namespace figedit
