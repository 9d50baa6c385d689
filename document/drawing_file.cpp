#include "document/drawing_file.h"

#include "platform/safe_file_os.h"
#include "replay/recording.h"

namespace figedit {

namespace {

// The name of the file a diverted session goes on in: beside the drawing, with "-kept" and
// a number before its extension ("picture-kept.figedit", "picture-kept-2.figedit").
std::string KeptName(const std::string& path, int n) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.find_last_of('.');
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = has_ext ? path.substr(0, dot) : path;
  const std::string ext = has_ext ? path.substr(dot) : "";
  return stem + "-kept" + (n > 1 ? "-" + std::to_string(n) : "") + ext;
}

}  // namespace

DrawingFile::~DrawingFile() {
  if (handle_ >= 0) os::CloseFile(handle_);
}

void DrawingFile::Fail(int code) {
  Fail(os::LockedErrorText(code));
}

void DrawingFile::Fail(const std::string& reason) {
  if (failed_) return;
  failed_ = true;
  error_ = reason;
  if (on_failure_) on_failure_();
}

bool DrawingFile::Unchanged() {
  os::FileIdentity open;
  os::FileIdentity named;
  if (os::IdentifyOpen(handle_, open) != 0) return false;
  // Replaced, renamed or removed: the name leads elsewhere now. Grown or cut: someone else
  // wrote it.
  return os::IdentifyPath(path_, named) == 0 && named.SameFile(open) && open.Size == size_;
}

bool DrawingFile::Divert() {
  const std::string drawing = path_;
  for (int n = 1; n <= 99; ++n) {
    const std::string beside = KeptName(drawing, n);
    os::LockedOpen opened;
    const int code = os::CreateLocked(beside, opened);
    if (code != 0 && os::IsExistsError(code)) continue;
    if (code != 0) {
      Fail(code);
      return false;
    }
    os::CloseFile(handle_);
    handle_ = opened.Handle;
    path_ = beside;
    diverted_ = true;
    // The drawing as this session has it: every line of its history, undone ones included.
    const std::string text = FormatHeader(seed_, kRecordingVersion) + FormatHistory(*history_);
    if (const int written = os::WriteAll(handle_, text.data(), text.size()); written != 0) {
      Fail(written);
      return false;
    }
    size_ = text.size();
    os::SyncFile(handle_);
    os::SyncFolderOf(path_);
    if (on_divert_) on_divert_();
    return true;
  }
  Fail(
      std::string("the drawing was changed by another program, and no file beside it could "
                  "be made"));
  return false;
}

void DrawingFile::Write(const std::string& text, bool sync) {
  if (!begun_) {
    pending_ += text;
    return;
  }
  if (!Writable()) return;
  if (!Unchanged() && !Divert()) return;
  if (const int code = os::WriteAll(handle_, text.data(), text.size()); code != 0) {
    Fail(code);
    return;
  }
  size_ += text.size();
  if (sync) {
    if (const int code = os::SyncFile(handle_); code != 0) Fail(code);
  }
}

DrawingFile::Opened DrawingFile::Open(const std::string& path, std::uint32_t new_seed,
                                      History& history) {
  path_ = path;
  history_ = &history;
  os::LockedOpen opened;
  if (const int code = os::OpenLocked(path, opened); code != 0) {
    if (!os::IsNotFound(code)) {
      error_ = os::LockedErrorText(code);
      return Opened::CannotOpen;
    }
    // A new drawing: made once the session has started, where it can be made.
    if (const int folder = os::CanCreate(path); folder != 0) {
      error_ = "it cannot be made there (" + os::LockedErrorText(folder) + ")";
      return Opened::CannotOpen;
    }
    created_ = true;
    seed_ = new_seed;
    history.SetSeed(seed_);
    pending_ = FormatHeader(seed_, kRecordingVersion);
    return Opened::Ready;
  }
  handle_ = opened.Handle;
  read_only_ = opened.ReadOnly;
  held_elsewhere_ = opened.HeldElsewhere;
  no_locks_ = opened.NoLocks;

  std::string known;
  bool too_big = false;
  if (const int code = os::ReadWhole(handle_, kMaxDrawingBytes, known, too_big); code != 0) {
    error_ = os::LockedErrorText(code);
    return Opened::CannotOpen;
  }
  if (too_big) {
    error_ = "it is larger than " + std::to_string(kMaxDrawingBytes >> 20) + " MiB";
    return Opened::CannotOpen;
  }
  size_ = known.size();
  if (known.empty()) {
    // An empty file holds nothing to lose: it becomes a new drawing.
    seed_ = new_seed;
    history.SetSeed(seed_);
    pending_ = FormatHeader(seed_, kRecordingVersion);
    return Opened::Ready;
  }

  TextSource source(known);
  HistoryRead read;
  RecordingError fault;
  if (!ReadHistory(source, history, read, fault)) {
    error_ = fault.Message;
    fault_line_ = fault.Line;
    return Opened::Refused;
  }
  seed_ = history.Seed();
  recorded_by_ = read.RecordedBy;
  // What goes on after what is there, once the session has begun. A last line cut in half
  // is ended and voided, so that what follows is read as it was written; an older version's
  // drawing goes on in this one's.
  if (known.back() != '\n') {
    pending_ += '\n';
    if (read.CutLineDropped) pending_ += std::string(kVoidMark) + "\n";
  }
  if (read.Ended) pending_ += FormatEnd(read.EndedAt);
  if (read.Version < kRecordingVersion) {
    pending_ += "figedit recording " + std::to_string(kRecordingVersion) + "\n";
  }
  if (recorded_by_ != ProgramVersion()) pending_ += FormatRecordedBy();
  return Opened::Ready;
}

bool DrawingFile::Begin() {
  if (begun_ || read_only_) return !failed_;
  if (handle_ < 0) {
    os::LockedOpen opened;
    if (const int code = os::CreateLocked(path_, opened); code != 0) {
      begun_ = true;
      Fail(code);
      return false;
    }
    handle_ = opened.Handle;
    size_ = 0;
    os::SyncFolderOf(path_);
  }
  begun_ = true;
  if (const int code = os::SeekEnd(handle_); code != 0) {
    Fail(code);
    return false;
  }
  std::string pending;
  pending.swap(pending_);
  Write(pending, true);
  return !failed_;
}

void DrawingFile::Append(const RecordedInput& input, bool settled) {
  Write(FormatInput(input), settled);
}

void DrawingFile::AppendStep(bool undo, std::uint32_t pass) {
  Write(undo ? FormatUndo(pass) : FormatRedo(pass), true);
}

void DrawingFile::Stop(const std::string& reason) {
  Fail(reason);
}

bool DrawingFile::Close(std::uint32_t passes) {
  if (handle_ < 0) return !failed_;
  if (begun_) Write(FormatEnd(passes), true);
  if (const int code = os::CloseFile(handle_); code != 0 && begun_ && !read_only_) Fail(code);
  handle_ = -1;
  return !failed_;
}

}  // namespace figedit
