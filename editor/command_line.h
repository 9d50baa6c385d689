// The program's command line: options, their checks, and the texts of --help and --version.
// Parsing is pure, so every case is tested without starting anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exit_codes.h"

namespace figedit {

inline constexpr int kMaxScale = 8;
// --thumbnail SIZE: the largest box asked for (the picture is never made larger than it is).
inline constexpr int kMaxThumbnail = 4096;
// The longest --gif-step, in passes.
inline constexpr std::uint32_t kMaxGifStepPasses = 10000;

struct CommandLine {
  bool Help = false;
  bool Version = false;
  int Scale = 0;              // the window starts at 640 x 480 times this; 0: as fits the screen
  std::string RecordPath;     // --record: write the run here
  std::string ReplayPath;     // --replay: read the run from here
  std::string PngPath;        // --png: replay without a window and write the last picture
  std::string SvgPath;        // --svg: the same, writing the last picture's figures as SVG
  std::string DrawingPath;    // the drawing to open (or start), recorded as it is drawn
  std::string GifPath;        // --gif: the same as --png, writing the run's story as a GIF
  std::uint32_t GifStep = 0;  // --gif-step: a frame every this many passes; 0: each action
  bool Continue = false;      // --continue: open the newest kept session as the drawing
  bool ListKept = false;      // --list-kept: list the kept sessions and exit
  bool NoKeep = false;        // --no-keep: a run without a drawing keeps nothing
  int Thumbnail = 0;          // --thumbnail SIZE: the --png picture scaled to fit SIZE x SIZE
  // Not an option: what the window's title says of the drawing instead of its name (a kept
  // session says where it is kept).
  std::string DrawingTitle;
};

// Reads the arguments after the program's name. False, with a one-line reason, when they
// cannot be used. --help and --version win over everything after them.
bool ParseCommandLine(const std::vector<std::string_view>& args, CommandLine& line,
                      std::string& error);

std::string UsageText();
std::string VersionText();

}  // namespace figedit
