/*
 * Loads a drawing's recording from disk, keeps it open and extends or shortens it in step with the
 * history. Open parses the text and turns line numbers into byte offsets; Append and CutTo then
 * work on those offsets, so dropping undone inputs is a plain truncation. Open has to come first,
 * since writes do nothing without a handle. The first failed write stops later ones, and Close
 * reports whether that happened.
 */
#include "document/drawing_file.h"

#include <cstring>

#include "platform/key_codes.h"
#include "platform/locked_file_os.h"
#include "platform/safe_file_os.h"

namespace figedit {

namespace {

// The byte offsets just after the given lines (1-based, ascending) of text.
std::vector<std::uint64_t> LineEnds(const std::string& text,
                                    const std::vector<std::uint64_t>& lines) {
  std::vector<std::uint64_t> ends;
  ends.reserve(lines.size());
  std::uint64_t line = 0;
  std::size_t at = 0;
  for (const std::uint64_t wanted : lines) {
    while (line < wanted) {
      const void* newline = std::memchr(text.data() + at, '\n', text.size() - at);
      at = newline == nullptr
               ? text.size()
               : static_cast<std::size_t>(static_cast<const char*>(newline) - text.data()) + 1;
      ++line;
    }
    ends.push_back(at);
  }
  return ends;
}

}  // namespace

DrawingFile::~DrawingFile() {
  if (handle_ >= 0) os::CloseFile(handle_);
}

void DrawingFile::Fail(int code) {
  // The first error is the one kept. Both fields are set before the handler runs, because the
  // handler reads Error(), and a failure it caused in turn would return here.
  if (failed_) return;
  failed_ = true;
  error_ = os::ErrorText(code);
  if (on_failure_) on_failure_();
}

void DrawingFile::Write(const std::string& text, bool sync) {
  if (!Writable()) return;
  if (const int code = os::WriteAll(handle_, text.data(), text.size()); code != 0) {
    Fail(code);
    return;
  }
  // Moves on after a complete write, so it stays at the end of the last whole input when one fails
  // half-way.
  size_ += text.size();
  if (sync) {
    if (const int code = os::SyncFile(handle_); code != 0) Fail(code);
  }
}

DrawingFile::Opened DrawingFile::Open(const std::string& path, std::uint32_t new_seed) {
  os::LockedOpen opened;
  if (const int code = os::OpenLocked(path, opened); code != 0) {
    error_ = os::ErrorText(code);
    return Opened::CannotOpen;
  }
  handle_ = opened.Handle;
  created_ = opened.Created;
  read_only_ = opened.ReadOnly;
  held_elsewhere_ = opened.HeldElsewhere;

  std::string text;
  bool too_big = false;
  if (const int code = os::ReadWhole(handle_, kMaxDrawingBytes, text, too_big); code != 0) {
    error_ = os::ErrorText(code);
    return Opened::CannotOpen;
  }
  if (too_big) {
    error_ = "it is larger than " + std::to_string(kMaxDrawingBytes >> 20) + " MiB";
    return Opened::CannotOpen;
  }
  if (text.empty()) {
    // A new drawing (or an empty file, which holds nothing to lose).
    seed_ = new_seed;
    Write(FormatHeader(seed_), true);
    header_end_ = size_;
    return failed_ ? Opened::CannotOpen : Opened::Ready;
  }

  TextSource source(text);
  RecordingReader reader(source);
  RecordingSummary header;
  RecordingError fault;
  if (reader.ReadHeader(header, fault) == RecordingReader::Item::Fault) {
    error_ = fault.Message;
    fault_line_ = fault.Line;
    return Opened::Refused;
  }
  seed_ = header.Seed;
  recorded_by_ = header.RecordedBy;
  // Braces make a vector of one element, the header's last line number; parentheses would make
  // that many zeros. It is taken before Next moves the reader on.
  const std::vector<std::uint64_t> header_lines{reader.Lines()};
  std::vector<std::uint64_t> lines;
  RecordedInput input;
  RecordingReader::Item item;
  while ((item = reader.Next(input, fault)) == RecordingReader::Item::Input) {
    // Leaving here keeps item at Input, so the Esc is not taken for a fault, and it stays out of
    // inputs_ and lines.
    if (input.Kind == InputKind::Key && input.Count == 1 && input.Values[0] == kKeyEsc) break;
    inputs_.push_back(input);
    lines.push_back(reader.Lines());
  }
  if (item == RecordingReader::Item::Fault) {
    inputs_.clear();
    error_ = fault.Message;
    fault_line_ = fault.Line;
    return Opened::Refused;
  }
  header_end_ = LineEnds(text, header_lines).front();
  ends_ = LineEnds(text, lines);
  size_ = ends_.empty() ? header_end_ : ends_.back();
  if (!read_only_ && size_ != text.size()) {
    if (const int code = os::TruncateTo(handle_, size_); code != 0) Fail(code);
  }
  return Opened::Ready;
}

void DrawingFile::Append(const RecordedInput& input, bool settled) {
  Write(FormatInput(input), settled);
  // After a failed or read-only write no offset is added, so ends_ matches the inputs the file
  // holds.
  if (Writable()) ends_.push_back(size_);
}

void DrawingFile::CutTo(std::size_t inputs) {
  if (!Writable() || inputs > ends_.size()) return;
  // With header_end_ 40 and ends_ 52, 60 and 75, keeping 2 inputs cuts the file to 60 and keeping
  // none cuts it to 40. The offsets shrink after the file did, so a failure leaves them unchanged.
  const std::uint64_t size = inputs == 0 ? header_end_ : ends_[inputs - 1];
  if (const int code = os::TruncateTo(handle_, size); code != 0) {
    Fail(code);
    return;
  }
  ends_.resize(inputs);
  size_ = size;
}

bool DrawingFile::Close(std::uint32_t passes) {
  if (handle_ < 0) return !failed_;
  Write(FormatEnd(passes), true);
  // Closing can report a late write error, which counts as a failed save unless nothing could be
  // written anyway.
  if (const int code = os::CloseFile(handle_); code != 0 && !read_only_) Fail(code);
  handle_ = -1;
  return !failed_;
}

}  // namespace figedit
