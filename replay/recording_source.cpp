/*
 * Opens a recording by path, has CheckRecording go through it, and hands over a source that can be
 * opened again for the replay. A file whose position can be taken is read in place, with all
 * cursors sharing one open FILE; other input is first copied into a string. A history is swapped
 * after the check for the text of the recording found in it. The messages and the result depend on
 * what the check reported, and the caller's struct is filled only on success.
 */
#include "replay/recording_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/locked_file_os.h"
#include "platform/quoted.h"

namespace figedit {

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A file that can be read again from any position it has been at: every cursor keeps its
// own position and reads through the one open file.
class FileSource final : public RecordingSource {
 public:
  FileSource(FilePtr file, const std::fpos_t& start) : file_(std::move(file)), start_(start) {}

  // Holds a reference to its source, so the source must outlive its cursors.
  class FileCursor final : public Cursor {
   public:
    FileCursor(FileSource& source) : source_(source), at_(source.start_) {}
    bool Read(char* out, std::size_t size, std::size_t& got) override {
      std::FILE* file = source_.file_.get();
      got = 0;
      // Cleared so that Failed() does not report an errno left by an earlier call; if it is still
      // 0 after a failure, EIO stands in.
      errno = 0;
      // Another cursor may have moved the shared file since this one last read, so the position is
      // put back before reading.
      if (std::fsetpos(file, &at_) != 0) return source_.Failed();
      got = std::fread(out, 1, size, file);
      if (std::ferror(file) != 0) {
        // The error flag belongs to the shared FILE and stays set until cleared; left alone, it
        // would make the next cursor's good read look failed.
        std::clearerr(file);
        return source_.Failed();
      }
      std::clearerr(file);
      // The position is saved for the next Read. At the end of the file this is still a success,
      // with got 0.
      return std::fgetpos(file, &at_) == 0 || source_.Failed();
    }

   private:
    FileSource& source_;
    std::fpos_t at_;
  };

  std::unique_ptr<Cursor> Open() override { return std::make_unique<FileCursor>(*this); }
  // Why the last read failed, in the system's words; empty when none did.
  const std::string& ReadError() const { return read_error_; }

 private:
  bool Failed() {
    read_error_ = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }

  FilePtr file_;
  std::fpos_t start_;
  std::string read_error_;
};

// A recording read whole, from a pipe or a terminal.
class HeldSource final : public RecordingSource {
 public:
  // text_ is declared before source_ and so is built first; source_ is made from the member, not
  // from the parameter, which has been moved from.
  explicit HeldSource(std::string text) : text_(std::move(text)), source_(text_) {}
  std::unique_ptr<Cursor> Open() override { return source_.Open(); }

 private:
  std::string text_;
  TextSource source_;
};

// Reads what a pipe gives, up to the limit. False with the reason.
bool ReadHeld(std::FILE* file, std::string& text, std::string& reason) {
  std::vector<char> buffer(1 << 16);
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
    // Tested before appending, so text never grows past the limit: exactly 64 MiB is accepted, one
    // byte more is refused.
    if (text.size() + got > kMaxPipedRecording) {
      reason = "a recording read from a pipe may hold at most " +
               std::to_string(kMaxPipedRecording >> 20) + " MiB; save it to a file first";
      return false;
    }
    text.append(buffer.data(), got);
  }
  // fread gives 0 both at the end and on an error; only ferror tells them apart.
  if (std::ferror(file) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

LoadResult LoadRecording(const std::string& path, LoadedRecording& loaded, std::ostream& messages) {
  const std::string shown = Escaped(path);
  const auto cannot_read = [&](const std::string& reason) {
    messages << "figedit: cannot read the recording " << shown << ": " << reason << "\n";
    return LoadResult::CannotRead;
  };
  errno = 0;
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return cannot_read(std::strerror(errno));

  std::unique_ptr<RecordingSource> source;
  FileSource* file_source = nullptr;
  std::fpos_t start;
  // Whether the position can be taken decides the source: a pipe fails here and is read into
  // memory instead.
  if (std::fgetpos(file.get(), &start) == 0) {
    auto opened = std::make_unique<FileSource>(std::move(file), start);
    // A plain pointer kept to ask for ReadError() after the check. The object belongs to source,
    // so the pointer must not be used once source is replaced below.
    file_source = opened.get();
    source = std::move(opened);
  } else {
    std::string text;
    std::string reason;
    if (!ReadHeld(file.get(), text, reason)) return cannot_read(reason);
    source = std::make_unique<HeldSource>(std::move(text));
  }

  RecordingSummary summary;
  RecordingError error;
  Recording history;
  if (!CheckRecording(*source, summary, error, &history)) {
    // A failed check can mean bad content or a read that broke off. A stored read error shows it
    // was the latter, which is reported as unreadable and without a line number.
    if (file_source != nullptr && !file_source->ReadError().empty()) {
      return cannot_read(file_source->ReadError());
    }
    messages << "figedit: " << shown << ":" << error.Line << ": " << error.Message << "\n";
    return LoadResult::Refused;
  }
  // A drawing's history replays as the recording of what it shows, held in memory.
  if (summary.History) source = std::make_unique<HeldSource>(FormatRecording(history));
  bool open_elsewhere = false;
  // The lock is looked up only for a cut recording. If the lookup fails, the ordinary cut-short
  // message is given.
  if (summary.Cut && os::LockHeldElsewhere(path, open_elsewhere) == 0 && open_elsewhere) {
    messages << "figedit: " << shown
             << " is a drawing another figedit has open; replaying what it holds so far\n";
  } else if (summary.Cut) {
    messages << "figedit: " << shown << ": the recording was cut short after line "
             << summary.LastWholeLine << " (it has no end line); replaying what it holds";
    if (summary.CutLineDropped) {
      messages << ", without line " << summary.LastWholeLine + 1 << ", which was cut in half";
    }
    messages << "\n";
  }
  messages << OtherVersionWarning(shown, summary.RecordedBy);
  loaded.Source = std::move(source);
  loaded.Summary = std::move(summary);
  return LoadResult::Loaded;
}

std::string OtherVersionWarning(const std::string& shown_path, const std::string& recorded_by) {
  if (recorded_by.empty() || recorded_by == ProgramVersion()) return "";
  return "figedit: warning: " + shown_path + " was recorded by figedit " + Quoted(recorded_by) +
         " and is replayed by figedit " + std::string(ProgramVersion()) +
         "; what it shows may differ\n";
}

}  // namespace figedit
