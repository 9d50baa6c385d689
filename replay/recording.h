// Recordings of a run: the random seed and every input the editor read, each with the number
// of the pass that read it, in a small line-based text format (docs/recording-format.md).
// This file holds the data, the streaming reader and the writer of single lines; the file
// source, the recorder and the replay adapters are beside it.
//
// A recording may come from a stranger and may be of any length, so it is never held whole:
// the reader goes through it line by line, each line bounded, in memory that does not grow
// with the file, and several readers may go through one source each at its own pace.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace figedit {

// The version written, and the oldest one read. Version 2 is a drawing's whole history:
// undo and redo lines, and sessions one after another. A version 1 drawing that a later
// figedit goes on with gets the line "figedit recording 2" where the new part begins.
inline constexpr int kRecordingVersion = 2;
inline constexpr int kOldestRecordingVersion = 1;
// A line of its own that voids the line before it: what a crash left cut in half, once a
// later session has gone on after it.
inline constexpr std::string_view kVoidMark = "cut";
inline constexpr std::string_view kRecordingMagic = "figedit recording";
// The comment that names the program that wrote a recording; readers that do not know it
// skip it as any comment.
inline constexpr std::string_view kRecordedByComment = "# recorded by figedit";
// The longest line a recording may hold, its line break included. The longest line the
// program writes is under 40 bytes; the rest is room for comments.
inline constexpr std::size_t kMaxRecordingLine = 4096;
// How far a reader looks past an over-long line for the end of the file: a last line cut by
// a crash or a power loss (often a tail of zero bytes) is dropped as cut, a longer one is
// refused.
inline constexpr std::size_t kMaxCutTail = 1 << 20;

// This build's version, as the recording's comment names it.
std::string_view ProgramVersion();

// What one line of a recording carries. Keys are queued; the other kinds are answers that
// hold until the next line of the same kind.
enum class InputKind : std::uint8_t {
  Key,     // BIOS key code(s): a character, or 0 and a scan code
  Mouse,   // INT 33h function 3: BX buttons, CX x, DX y
  Reset,   // INT 33h function 0: AX, BX
  Vector,  // the vector of interrupt 33h: segment, offset
  Mode,    // the BIOS video mode
};
inline constexpr int kInputKinds = 5;

struct RecordedInput {
  std::uint32_t Pass = 0;  // 0 is start-up; the n-th pass of the event loop is n
  InputKind Kind = InputKind::Key;
  std::uint8_t Count = 0;  // how many of Values are used
  std::array<std::uint16_t, 3> Values{};
  friend bool operator==(const RecordedInput&, const RecordedInput&) = default;
};

// What an answer kind gives before its first line.
std::array<std::uint16_t, 3> DefaultAnswer(InputKind kind);

struct RecordingError {
  std::uint64_t Line = 0;  // 1-based; the line after the last for a file that ends too soon
  std::string Message;
};

// What a whole recording holds besides its inputs, as a first read through it finds.
struct RecordingSummary {
  std::uint32_t Seed = 0;
  std::string RecordedBy;           // the program version its comment names; empty if none
  std::uint32_t EndPass = 0;        // the number of passes the run made; 0 when cut
  bool Cut = false;                 // no end line: the run was cut short
  bool History = false;             // it holds undo, redo or several sessions: a replay
                                    // reads it through ReadHistory
  std::uint64_t LastWholeLine = 0;  // of a cut recording: its last whole line
  bool CutLineDropped = false;      // of a cut recording: its last line was cut in half
  std::uint64_t Inputs = 0;
  std::array<std::uint64_t, kInputKinds> InputsOfKind{};  // by InputKind
};

// The bytes of a recording, read from the start by each reader that opens it.
class RecordingSource {
 public:
  class Cursor {
   public:
    virtual ~Cursor() = default;
    // Up to size bytes into out; got is 0 at the end. False on a read error.
    virtual bool Read(char* out, std::size_t size, std::size_t& got) = 0;
  };
  virtual ~RecordingSource() = default;
  virtual std::unique_ptr<Cursor> Open() = 0;
};

// A recording held in memory (tests, the fuzzer, a recording read from a pipe).
class TextSource final : public RecordingSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  std::unique_ptr<Cursor> Open() override;

 private:
  std::string_view text_;
};

// Reads one recording from its source, line by line.
class RecordingReader {
 public:
  explicit RecordingReader(RecordingSource& source);
  ~RecordingReader();
  RecordingReader(const RecordingReader&) = delete;
  RecordingReader& operator=(const RecordingReader&) = delete;

  enum class Item {
    Input,  // `input` holds the next input
    End,    // the end line; EndPass() holds its passes. In version 2, a session's end, and
            // more may follow
    Cut,    // the file ended without an end line (version 2: the file ended)
    Fault,  // `error` holds the fault and its line
    Undo,   // version 2: an undo, at the pass in `input.Pass`
    Redo,   // version 2: a redo, likewise
  };

  // The first line, the seed and the version comment; Fault unless the file starts as a
  // recording this version reads. Called once, before Next.
  Item ReadHeader(RecordingSummary& header, RecordingError& error);
  // The format's version the header named.
  int Version() const { return version_; }
  // The program the last "# recorded by figedit" comment read so far names (a drawing
  // notes each program that went on with it); empty if none.
  const std::string& LatestRecordedBy() const { return latest_recorded_by_; }
  // The next input. After End, Cut or Fault it gives the same again.
  Item Next(RecordedInput& input, RecordingError& error);

  // Hands out only the inputs of one kind, reading the values of no other line: for the
  // replay's readers, on a file checked whole before.
  void OnlyKind(InputKind kind) {
    only_ = true;
    only_kind_ = kind;
  }

  std::uint32_t EndPass() const { return end_pass_; }
  // Lines read so far, comments and blank lines included; on Cut, the last whole line.
  std::uint64_t Lines() const { return line_number_; }
  // On Cut: whether an unfinished last line was dropped.
  bool CutLineDropped() const { return cut_line_dropped_; }

 private:
  enum class Got { Line, LastPiece, Eof, TooLong, ReadError, Voided };
  Got NextLine(std::string_view& line);
  bool Refill();
  // Version 2: whether the line that begins at begin_ is the void mark; consumes it if so.
  bool TakeVoidMark();
  // After an over-long line whose line break is at begin_: whether the mark voids it.
  bool TakeVoidedLine();
  void NoteRecordedBy(std::string_view line);
  Item Fail(std::uint64_t line, std::string message);
  Item Interpret(std::string_view line, bool whole, RecordedInput& input);
  // Whether a line is an input of a kind other than the one this reader hands out.
  bool OtherKind(std::string_view line) const;

  std::unique_ptr<RecordingSource::Cursor> cursor_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;  // unread bytes are buffer_[begin_, end_)
  std::size_t end_ = 0;
  bool at_eof_ = false;
  bool read_failed_ = false;
  std::uint64_t line_number_ = 0;
  std::uint32_t last_pass_ = 0;
  std::uint32_t end_pass_ = 0;
  bool end_seen_ = false;
  bool header_read_ = false;
  bool cut_line_dropped_ = false;
  bool piece_too_long_ = false;  // the last piece of the file was an over-long line
  bool only_ = false;
  InputKind only_kind_ = InputKind::Key;
  Item done_ = Item::Input;  // End, Cut or Fault once reached
  int version_ = 0;
  std::string latest_recorded_by_;
  std::string held_line_;  // a line looked past, kept while the buffer moves
  RecordingError fault_;
};

// A recording held whole, for tests and for writing one out.
struct Recording {
  std::uint32_t Seed = 0;
  std::vector<RecordedInput> Inputs;  // in the order the editor read them
  std::uint32_t EndPass = 0;          // the number of passes the run made
  bool Cut = false;                   // no end line (EndPass is then 0)
};

// Reads the whole recording once, in bounded memory: its summary, or the first fault with
// its line. A cut recording is accepted (summary.Cut). A drawing's history is checked through
// the steps a session took (ReadHistory), in memory; `shown`, when given, then gets the
// recording of what it shows.
bool CheckRecording(RecordingSource& source, RecordingSummary& summary, RecordingError& error,
                    Recording* shown = nullptr);

// Reads a whole recording from text. False, with the first fault and its line, when the text
// is not a recording this version reads or holds a malformed line. A cut recording (no end
// line) is read with Cut set.
bool ParseRecording(std::string_view text, Recording& recording, RecordingError& error);

// The header lines (with the version comment), one input line and the end line, each with
// its line break. The header names the version given: a recording of a run, which holds no
// undo, is written as version 1, which every figedit reads.
std::string FormatHeader(std::uint32_t seed, int version = kOldestRecordingVersion);
// Version 2's undo and redo lines, and the comment that names this program.
std::string FormatUndo(std::uint32_t pass);
std::string FormatRedo(std::uint32_t pass);
std::string FormatRecordedBy();
std::string FormatInput(const RecordedInput& input);
std::string FormatEnd(std::uint32_t passes);

// A whole recording as text; ParseRecording reads it back unchanged. A cut one has no end.
std::string FormatRecording(const Recording& recording);

}  // namespace figedit
