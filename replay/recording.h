// Recordings of a run: the random seed and every input the editor read, each with the number
// of the pass that read it, in a small line-based text format (docs/recording-format.md).
// This file holds the data, the parser and the writer of single lines; the recorder and the
// replay adapters are beside it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace figedit {

inline constexpr int kRecordingVersion = 1;
inline constexpr std::string_view kRecordingMagic = "figedit recording";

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

struct Recording {
  std::uint32_t Seed = 0;
  std::vector<RecordedInput> Inputs;  // in the order the editor read them
  std::uint32_t EndPass = 0;          // the number of passes the run made
};

struct RecordingError {
  int Line = 0;  // 1-based; the line after the last for a recording that ends early
  std::string Message;
};

// Reads a whole recording. False, with the first fault and its line, when the text is not a
// recording this version reads, holds a malformed line, or ends before its end line.
bool ParseRecording(std::string_view text, Recording& recording, RecordingError& error);

// The header lines, one input line and the end line, each with its line break.
std::string FormatHeader(std::uint32_t seed);
std::string FormatInput(const RecordedInput& input);
std::string FormatEnd(std::uint32_t passes);

// A whole recording as text; ParseRecording reads it back unchanged.
std::string FormatRecording(const Recording& recording);

}  // namespace figedit
