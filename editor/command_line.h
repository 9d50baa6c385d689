// The program's command line: options, their checks, and the texts of --help and --version.
// Parsing is pure, so every case is tested without starting anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace figedit {

// Exit code for a command line that cannot be used (EX_USAGE of sysexits.h).
inline constexpr int kExitUsage = 64;
// A recording that cannot be read, or is not one (EX_DATAERR, EX_NOINPUT).
inline constexpr int kExitBadRecording = 65;
inline constexpr int kExitNoInput = 66;
// Memory ran out where the program cannot go on without it (EX_OSERR).
inline constexpr int kExitOutOfMemory = 71;
// An output file that cannot be written (EX_CANTCREAT).
inline constexpr int kExitCannotWrite = 73;

inline constexpr int kMaxScale = 8;

struct CommandLine {
  bool Help = false;
  bool Version = false;
  int Scale = 0;           // the window starts at 640 x 480 times this; 0: as fits the screen
  std::string RecordPath;  // --record: write the run here
  std::string ReplayPath;  // --replay: read the run from here
  std::string PngPath;     // --png: replay without a window and write the last picture
};

// Reads the arguments after the program's name. False, with a one-line reason, when they
// cannot be used. --help and --version win over everything after them.
bool ParseCommandLine(const std::vector<std::string_view>& args, CommandLine& line,
                      std::string& error);

std::string UsageText();
std::string VersionText();

}  // namespace figedit
