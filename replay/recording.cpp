#include "replay/recording.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/ports.h"
#include "platform/quoted.h"
#include "replay/history.h"

namespace figedit {

namespace {

struct KindInfo {
  InputKind Kind;
  std::string_view Name;
  std::uint8_t Count;  // values the line holds (keys: 1, or 2 after a 0)
  std::uint16_t Max;   // the largest value
  bool Hex;            // written in hexadecimal, as registers usually are
};

constexpr std::array<KindInfo, kInputKinds> kKinds = {{
    {InputKind::Key, "key", 1, 0xFF, false},
    {InputKind::Mouse, "mouse", 3, 0xFFFF, false},
    {InputKind::Reset, "reset", 2, 0xFFFF, true},
    {InputKind::Vector, "vector", 2, 0xFFFF, true},
    {InputKind::Mode, "mode", 1, 0xFF, true},
}};

const KindInfo& Info(InputKind kind) {
  return kKinds[static_cast<std::size_t>(kind)];
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Bytes a reader asks its source for at a time; a whole line always fits after what is left.
constexpr std::size_t kReadSize = 1 << 16;
constexpr std::size_t kBufferSize = kReadSize + kMaxRecordingLine;
// A block of blank lines, to skip such runs a block at a time.
constexpr std::array<char, 64> kBlankBlock = [] {
  std::array<char, 64> block{};
  for (char& c : block) c = '\n';
  return block;
}();
// A version named by the comment is shown in messages; more than this is not a version.
constexpr std::size_t kMaxVersionLength = 64;

// The words of a line, separated by blanks and tabs; a word that starts with # begins a
// comment, which runs to the end of the line. Only the first few words are kept: no line of
// the format has more, and the count says how many there were.
struct Words {
  static constexpr std::size_t kKept = 6;
  std::array<std::string_view, kKept> Word{};
  std::size_t Count = 0;

  explicit Words(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      if (i < line.size() && line[i] == '#') break;
      const std::size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      if (i > start) {
        if (Count < kKept) Word[Count] = line.substr(start, i - start);
        ++Count;
      }
    }
  }
  bool Empty() const { return Count == 0; }
  std::string_view operator[](std::size_t i) const { return i < kKept ? Word[i] : ""; }
};

// A whole number, decimal or with 0x hexadecimal, no larger than max.
bool ParseNumber(std::string_view word, std::uint64_t max, std::uint64_t& value) {
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  }
  if (word.empty()) return false;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value, base);
  return ec == std::errc() && ptr == end && value <= max;
}

// Appends a value as the program writes it: decimal, or hexadecimal in capitals after 0x.
void AppendNumber(std::string& line, std::uint16_t value, bool hex) {
  char text[8];
  if (hex) line += "0x";
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, hex ? 16 : 10);
  for (char* c = text; c != end; ++c) {
    line += hex && *c >= 'a' && *c <= 'f' ? static_cast<char>(*c - 'a' + 'A') : *c;
  }
  (void)ec;  // eight places hold any 16-bit value
}

std::string ExpectedHeader(int version = kRecordingVersion) {
  return std::string(kRecordingMagic) + " " + std::to_string(version);
}

class TextCursor final : public RecordingSource::Cursor {
 public:
  explicit TextCursor(std::string_view text) : text_(text) {}
  bool Read(char* out, std::size_t size, std::size_t& got) override {
    got = std::min(size, text_.size());
    std::memcpy(out, text_.data(), got);
    text_.remove_prefix(got);
    return true;
  }

 private:
  std::string_view text_;
};

}  // namespace

std::string_view ProgramVersion() {
  return FIGEDIT_VERSION;
}

std::unique_ptr<RecordingSource::Cursor> TextSource::Open() {
  return std::make_unique<TextCursor>(text_);
}

RecordingReader::RecordingReader(RecordingSource& source)
    : cursor_(source.Open()), buffer_(std::make_unique<char[]>(kBufferSize)) {}

RecordingReader::~RecordingReader() = default;

bool RecordingReader::Refill() {
  if (at_eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  std::size_t got = 0;
  if (!cursor_->Read(buffer_.get() + end_, std::min(kReadSize, kBufferSize - end_), got)) {
    read_failed_ = true;
    at_eof_ = true;
    return false;
  }
  if (got == 0) at_eof_ = true;
  end_ += got;
  return got > 0;
}

RecordingReader::Got RecordingReader::NextLine(std::string_view& line) {
  std::size_t searched = begin_;
  while (true) {
    const char* start = buffer_.get() + begin_;
    const void* newline = std::memchr(buffer_.get() + searched, '\n', end_ - searched);
    if (newline != nullptr) {
      const std::size_t length =
          static_cast<std::size_t>(static_cast<const char*>(newline) - start);
      if (length + 1 > kMaxRecordingLine) {
        begin_ += length + 1;
        return TakeVoidedLine() ? Got::Voided : Got::TooLong;
      }
      line = std::string_view(start, length);
      begin_ += length + 1;
      ++line_number_;
      if (version_ >= 1) {
        // Looking ahead for the mark may move the buffer: a line at its edge is kept apart.
        if (end_ - begin_ < kVoidMark.size() + 2 && !at_eof_) {
          held_line_.assign(line);
          line = held_line_;
        }
        if (TakeVoidMark()) return Got::Voided;
      }
      return Got::Line;
    }
    searched = end_;
    if (end_ - begin_ >= kMaxRecordingLine) {
      // Over long: a cut last line if the file ends soon without another line break, else a
      // fault. What is looked through is not kept.
      std::size_t seen = end_ - begin_;
      begin_ = end_ = 0;
      while (seen <= kMaxCutTail) {
        if (!Refill()) {
          if (read_failed_) return Got::ReadError;
          line = {};
          piece_too_long_ = true;
          return Got::LastPiece;
        }
        if (const void* found = std::memchr(buffer_.get(), '\n', end_); found != nullptr) {
          begin_ = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.get()) + 1;
          return TakeVoidedLine() ? Got::Voided : Got::TooLong;
        }
        seen += end_;
        begin_ = end_ = 0;
      }
      return Got::TooLong;
    }
    if (at_eof_) {
      if (read_failed_) return Got::ReadError;
      if (begin_ == end_) return Got::Eof;
      line = std::string_view(start, end_ - begin_);
      begin_ = end_;
      return Got::LastPiece;
    }
    const std::size_t offset = searched - begin_;
    Refill();
    searched = begin_ + offset;
  }
}

RecordingReader::Item RecordingReader::Fail(std::uint64_t line, std::string message) {
  fault_.Line = line;
  fault_.Message = std::move(message);
  done_ = Item::Fault;
  return Item::Fault;
}

RecordingReader::Item RecordingReader::ReadHeader(RecordingSummary& header, RecordingError& error) {
  const auto fail = [&](std::uint64_t line, std::string message) {
    Fail(line, std::move(message));
    error = fault_;
    return Item::Fault;
  };
  if (header_read_) return fail(line_number_, "the header was read twice");
  header_read_ = true;
  // A byte-order mark, as some editors put before UTF-8 text, is not part of the first line.
  while (end_ - begin_ < kByteOrderMark.size() && Refill()) {
  }
  if (std::string_view(buffer_.get() + begin_, end_ - begin_).substr(0, 3) == kByteOrderMark) {
    begin_ += kByteOrderMark.size();
  }

  std::string_view line;
  Got got = NextLine(line);
  if (got == Got::Eof) return fail(1, "empty file, not a figedit recording");
  if (got == Got::ReadError) return fail(1, "the file could not be read");
  if (got != Got::Line) {
    // A first line cut in half, or none at all.
    const Words words(line);
    if (got == Got::LastPiece && words.Count > 0 && words[0] == "figedit") {
      return fail(1, "the recording was cut short in its first line: there is nothing to replay");
    }
    return fail(1, "not a figedit recording: the first line must be '" +
                       ExpectedHeader(kOldestRecordingVersion) + "'");
  }
  {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const Words words(line);
    if (words.Count != 3 || words[0] != "figedit" || words[1] != "recording") {
      return fail(1, "not a figedit recording: the first line must be '" +
                         ExpectedHeader(kOldestRecordingVersion) + "'");
    }
    std::uint64_t version = 0;
    if (!ParseNumber(words[2], 0xFFFF, version) || version == 0) {
      return fail(1, "the version " + Quoted(words[2]) + " is not a whole number from 1");
    }
    if (version < static_cast<std::uint64_t>(kOldestRecordingVersion) ||
        version > static_cast<std::uint64_t>(kRecordingVersion)) {
      return fail(1, "recording version " + std::to_string(version) +
                         " is not one this figedit reads (it reads versions " +
                         std::to_string(kOldestRecordingVersion) + " to " +
                         std::to_string(kRecordingVersion) + ")");
    }
    version_ = static_cast<int>(version);
  }

  header.RecordedBy.clear();
  while (true) {
    got = NextLine(line);
    if (got == Got::Voided) continue;
    if (got == Got::TooLong) {
      return fail(line_number_ + 1,
                  "the line is longer than " + std::to_string(kMaxRecordingLine) + " bytes");
    }
    if (got == Got::ReadError) return fail(line_number_ + 1, "the file could not be read");
    if (got != Got::Line) {
      return fail(line_number_ + 1,
                  "the recording was cut short before its seed line: there is nothing to replay");
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    NoteRecordedBy(line);
    header.RecordedBy = latest_recorded_by_;
    const Words words(line);
    if (words.Empty()) continue;  // blank or a comment
    std::uint64_t seed = 0;
    if (words[0] != "seed" || words.Count != 2) {
      return fail(line_number_, "expected the seed line 'seed N' after the first line");
    }
    if (!ParseNumber(words[1], 0xFFFFFFFFu, seed)) {
      return fail(line_number_,
                  "the seed " + Quoted(words[1]) + " is not a whole number from 0 to 4294967295");
    }
    header.Seed = static_cast<std::uint32_t>(seed);
    return Item::Input;
  }
}

void RecordingReader::NoteRecordedBy(std::string_view line) {
  if (line.substr(0, kRecordedByComment.size()) != kRecordedByComment) return;
  const Words version(line.substr(kRecordedByComment.size()));
  if (version.Count == 1 && version[0].size() <= kMaxVersionLength) {
    latest_recorded_by_ = std::string(version[0]);
  }
}

bool RecordingReader::TakeVoidMark() {
  if (version_ < 1) return false;
  // The mark alone on its line, with LF or CRLF.
  const std::size_t longest = kVoidMark.size() + 2;
  while (end_ - begin_ < longest && Refill()) {
  }
  const std::string_view ahead(buffer_.get() + begin_, std::min(end_ - begin_, longest));
  std::size_t length = 0;
  if (ahead.substr(0, kVoidMark.size() + 1) == std::string(kVoidMark) + "\n") {
    length = kVoidMark.size() + 1;
  } else if (ahead.substr(0, kVoidMark.size() + 2) == std::string(kVoidMark) + "\r\n") {
    length = kVoidMark.size() + 2;
  } else {
    return false;
  }
  begin_ += length;
  ++line_number_;
  return true;
}

bool RecordingReader::TakeVoidedLine() {
  // The over-long line just passed counts only when the mark voids it.
  ++line_number_;
  if (TakeVoidMark()) return true;
  --line_number_;
  return false;
}

bool RecordingReader::OtherKind(std::string_view line) const {
  // The second word, past the pass, names the kind.
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  const std::size_t start = i;
  while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
  const std::string_view kind = line.substr(start, i - start);
  if (kind == Info(only_kind_).Name) return false;
  for (const KindInfo& k : kKinds) {
    if (kind == k.Name) return true;
  }
  return false;
}

// What one line holds: nothing (blank, a comment), an input, the end line, or a fault, which
// Fail has kept.
RecordingReader::Item RecordingReader::Interpret(std::string_view line, bool whole,
                                                 RecordedInput& input) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const Words words(line);
  if (words.Empty()) {
    if (whole) NoteRecordedBy(line);
    return Item::Cut;  // stands for "nothing here"
  }
  // A piece of a last line is never failed on: it is a cut line, unless it is a whole end.
  const std::uint64_t n = whole ? line_number_ : line_number_ + 1;
  const auto fail = [&](std::string message) { return Fail(n, std::move(message)); };
  const auto pass_number = [&](std::string_view word, std::uint32_t& pass) {
    std::uint64_t value = 0;
    if (!ParseNumber(word, 0xFFFFFFFFu, value)) {
      fail("the pass " + Quoted(word) + " is not a whole number from 0 to 4294967295");
      return false;
    }
    pass = static_cast<std::uint32_t>(value);
    if (pass < last_pass_) {
      fail("pass " + std::to_string(pass) + " is before pass " + std::to_string(last_pass_) +
           " of a line above; passes never go back");
      return false;
    }
    return true;
  };

  if (version_ < kRecordingVersion && words.Count == 3 && words[0] == "figedit" &&
      words[1] == "recording" && words[2] == std::to_string(kRecordingVersion)) {
    // A drawing of an older version that a later figedit went on with: the rest of the file
    // is of the new version. Where the old part had ended, that counts as a session's end.
    version_ = kRecordingVersion;
    last_pass_ = 0;
    const bool ended = end_seen_;
    end_seen_ = false;
    return ended ? Item::End : Item::Cut;
  }
  if (end_seen_) return fail("nothing may follow the end line");
  if (words[0] == "end") {
    if (words.Count != 2) return fail("the end line is 'end PASSES'");
    std::uint32_t passes = 0;
    if (!pass_number(words[1], passes)) return Item::Fault;
    end_pass_ = passes;
    if (version_ >= 2) {
      // A session's end: the next one goes on from where the drawing was rebuilt, which
      // the reader of the history checks.
      last_pass_ = 0;
    } else {
      last_pass_ = passes;
      end_seen_ = true;
    }
    return Item::End;
  }
  if (version_ >= 2 && (words[1] == "undo" || words[1] == "redo")) {
    if (words.Count != 2) return fail("an undo or redo line is 'PASS undo' or 'PASS redo'");
    if (!pass_number(words[0], input.Pass)) return Item::Fault;
    // The editor goes back or forward to a state of an earlier pass.
    last_pass_ = 0;
    return words[1] == "undo" ? Item::Undo : Item::Redo;
  }
  if (words.Count < 2) {
    return fail("expected 'PASS KIND VALUES...' or 'end PASSES', not " + Quoted(words[0]));
  }
  if (!pass_number(words[0], input.Pass)) return Item::Fault;
  const KindInfo* info = nullptr;
  for (const KindInfo& k : kKinds) {
    if (words[1] == k.Name) info = &k;
  }
  if (info == nullptr) {
    return fail("unknown input " + Quoted(words[1]) + " (known: key, mouse, reset, vector, mode)");
  }
  input.Kind = info->Kind;
  input.Values = {};
  if (only_ && info->Kind != only_kind_) {
    // A reader of one kind takes the others' lines as read: the check read them whole.
    last_pass_ = input.Pass;
    return Item::Cut;
  }
  const std::size_t given = words.Count - 2;
  std::size_t count = info->Count;
  if (info->Kind == InputKind::Key) {
    // The count follows from the first value, however it is written: 0 (0x0, 00) is the
    // prefix of an extended key, whose scan code follows.
    std::uint64_t first = 0;
    if (given == 0 || given > 2) return fail("a key line holds one key code, or 0 and a scan code");
    if (!ParseNumber(words[2], info->Max, first)) {
      return fail("the value " + Quoted(words[2]) + " is not a whole number from 0 to " +
                  std::to_string(info->Max));
    }
    count = first == 0 ? 2 : 1;
  }
  if (given != count) {
    if (info->Kind == InputKind::Key) {
      return fail("a key line holds one key code, or 0 and a scan code");
    }
    return fail("a " + std::string(info->Name) + " line holds " + std::to_string(count) +
                " values, not " + std::to_string(given));
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t value = 0;
    if (!ParseNumber(words[2 + i], info->Max, value)) {
      return fail("the value " + Quoted(words[2 + i]) + " is not a whole number from 0 to " +
                  std::to_string(info->Max));
    }
    input.Values[i] = static_cast<std::uint16_t>(value);
  }
  input.Count = static_cast<std::uint8_t>(count);
  last_pass_ = input.Pass;
  return Item::Input;
}

RecordingReader::Item RecordingReader::Next(RecordedInput& input, RecordingError& error) {
  while (done_ == Item::Input) {
    // Runs of blank lines, which a file of any length may be, cost little: whole blocks of
    // them are skipped at once.
    const char* const buffer = buffer_.get();
    while (end_ - begin_ >= kBlankBlock.size() &&
           std::memcmp(buffer + begin_, kBlankBlock.data(), kBlankBlock.size()) == 0) {
      begin_ += kBlankBlock.size();
      line_number_ += kBlankBlock.size();
    }
    while (begin_ < end_ && buffer[begin_] == '\n') {
      ++begin_;
      ++line_number_;
    }
    std::string_view line;
    const Got got = NextLine(line);
    if (got == Got::TooLong) {
      Fail(line_number_ + 1,
           "the line is longer than " + std::to_string(kMaxRecordingLine) + " bytes");
      break;
    }
    if (got == Got::ReadError) {
      Fail(line_number_ + 1, "the file could not be read");
      break;
    }
    if (got == Got::Eof) {
      done_ = end_seen_ ? Item::End : Item::Cut;
      break;
    }
    if (got == Got::LastPiece) {
      // The file ends inside a line: a run cut short mid-write. Only a whole end line (a
      // file written by hand often has no last line break) is taken from it.
      const RecordingError kept = fault_;
      RecordedInput ignored;
      const Item item = piece_too_long_ ? Item::Input : Interpret(line, false, ignored);
      if (item == Item::End && version_ >= 2) {
        // A session's end as the file's last words: said once, then the file has ended.
        done_ = Item::Cut;
        return Item::End;
      } else if (item == Item::End) {
        done_ = Item::End;
      } else if (item == Item::Cut) {  // blank, or a comment
        done_ = end_seen_ ? Item::End : Item::Cut;
      } else if (end_seen_) {
        if (item != Item::Fault) Fail(line_number_ + 1, "nothing may follow the end line");
        done_ = Item::Fault;
      } else {
        cut_line_dropped_ = true;
        fault_ = kept;
        done_ = Item::Cut;
      }
      break;
    }
    if (got == Got::Voided) continue;
    if (only_ && OtherKind(line)) continue;
    const Item item = Interpret(line, true, input);
    if (item == Item::Input || item == Item::Undo || item == Item::Redo) return item;
    if (item == Item::End && version_ >= 2) return item;
    if (item == Item::Fault) break;
    // A blank line, a comment, or the end line, after which only those may come.
  }
  if (done_ == Item::Fault) error = fault_;
  return done_;
}

namespace {

// A drawing's history (version 2 from its header, or from a later version line): read whole
// through the steps a session took, which gives the recording of what it shows.
bool ReadShown(RecordingSource& source, Recording& shown, HistoryRead& read,
               RecordingError& error) {
  History history;
  if (!ReadHistory(source, history, read, error)) return false;
  shown = ShownRecording(history, read);
  return true;
}

}  // namespace

bool CheckRecording(RecordingSource& source, RecordingSummary& summary, RecordingError& error,
                    Recording* shown) {
  RecordingReader reader(source);
  RecordingSummary found;
  if (reader.ReadHeader(found, error) == RecordingReader::Item::Fault) return false;
  RecordedInput input;
  RecordingReader::Item item = RecordingReader::Item::Input;
  while (reader.Version() < 2 &&
         (item = reader.Next(input, error)) == RecordingReader::Item::Input) {
    ++found.Inputs;
    ++found.InputsOfKind[static_cast<std::size_t>(input.Kind)];
  }
  if (item == RecordingReader::Item::Fault) return false;
  if (reader.Version() >= 2) {
    Recording history;
    HistoryRead read;
    if (!ReadShown(source, history, read, error)) return false;
    found.History = true;
    found.Inputs = history.Inputs.size();
    found.InputsOfKind = {};
    for (const RecordedInput& in : history.Inputs) {
      ++found.InputsOfKind[static_cast<std::size_t>(in.Kind)];
    }
    found.Cut = history.Cut;
    found.EndPass = history.EndPass;
    found.LastWholeLine = read.LastWholeLine;
    found.CutLineDropped = read.CutLineDropped;
    found.RecordedBy = read.RecordedBy;
    summary = std::move(found);
    if (shown != nullptr) *shown = std::move(history);
    return true;
  }
  found.Cut = item == RecordingReader::Item::Cut;
  found.EndPass = found.Cut ? 0 : reader.EndPass();
  if (found.Cut) {
    found.LastWholeLine = reader.Lines();
    found.CutLineDropped = reader.CutLineDropped();
  }
  found.RecordedBy = reader.LatestRecordedBy();
  summary = std::move(found);
  return true;
}

std::array<std::uint16_t, 3> DefaultAnswer(InputKind kind) {
  switch (kind) {
    case InputKind::Reset:
      return {kMouseInstalled, 3, 0};  // a driver with three buttons
    case InputKind::Vector:
      return {kMouseDriverVector.Segment, kMouseDriverVector.Offset, 0};  // installed
    case InputKind::Mode:
      return {kVideoMode640x480, 0, 0};
    case InputKind::Key:
    case InputKind::Mouse:
      break;
  }
  return {0, 0, 0};
}

bool ParseRecording(std::string_view text, Recording& recording, RecordingError& error) {
  TextSource source(text);
  RecordingReader reader(source);
  RecordingSummary header;
  if (reader.ReadHeader(header, error) == RecordingReader::Item::Fault) return false;
  Recording parsed;
  parsed.Seed = header.Seed;
  RecordedInput input;
  RecordingReader::Item item = RecordingReader::Item::Input;
  while (reader.Version() < 2 &&
         (item = reader.Next(input, error)) == RecordingReader::Item::Input) {
    parsed.Inputs.push_back(input);
  }
  if (item == RecordingReader::Item::Fault) return false;
  if (reader.Version() >= 2) {
    HistoryRead read;
    return ReadShown(source, recording, read, error);
  }
  parsed.Cut = item == RecordingReader::Item::Cut;
  parsed.EndPass = parsed.Cut ? 0 : reader.EndPass();
  recording = std::move(parsed);
  return true;
}

std::string FormatHeader(std::uint32_t seed, int version) {
  return ExpectedHeader(version) + "\n" + FormatRecordedBy() + "seed " + std::to_string(seed) +
         "\n";
}

std::string FormatRecordedBy() {
  return std::string(kRecordedByComment) + " " + std::string(ProgramVersion()) + "\n";
}

std::string FormatUndo(std::uint32_t pass) {
  return std::to_string(pass) + " undo\n";
}

std::string FormatRedo(std::uint32_t pass) {
  return std::to_string(pass) + " redo\n";
}

std::string FormatInput(const RecordedInput& input) {
  const KindInfo& info = Info(input.Kind);
  std::string line = std::to_string(input.Pass);
  line += ' ';
  line += info.Name;
  for (std::size_t i = 0; i < input.Count; ++i) {
    line += ' ';
    AppendNumber(line, input.Values[i], info.Hex);
  }
  line += '\n';
  return line;
}

std::string FormatEnd(std::uint32_t passes) {
  return "end " + std::to_string(passes) + "\n";
}

std::string FormatRecording(const Recording& recording) {
  std::string text = FormatHeader(recording.Seed);
  for (const RecordedInput& input : recording.Inputs) text += FormatInput(input);
  if (!recording.Cut) text += FormatEnd(recording.EndPass);
  return text;
}

}  // namespace figedit
