// The program's runs on a drawing: figedit DRAWING in the window, and the pictures a drawing
// or a recording ends on, exported without any display (--png, --svg).
#pragma once

#include <cstdint>
#include <string>

#include "editor/command_line.h"
#include "replay/recording_source.h"

namespace figedit {

// figedit DRAWING: the drawing opened where it was left (or started), everything drawn kept
// in its file as it comes, with undo and redo. The program's exit code.
int RunDrawing(const CommandLine& options);

// --png OUT.png, --svg OUT.svg and --gif OUT.gif of a replay or a drawing: no window, as
// fast as it goes. Any path may be empty; a thumbnail size above 0 scales the PNG down to fit
// it; gif_step as --gif-step (0: a frame each action). The program's exit code.
int ReplayToFiles(const LoadedRecording& recording, const std::string& png_path,
                  const std::string& svg_path, int thumbnail = 0, const std::string& gif_path = "",
                  std::uint32_t gif_step = 0);

}  // namespace figedit
