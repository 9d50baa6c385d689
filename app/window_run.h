// The program's runs in the window that record or replay: the editor as the user drives it,
// written to a recording as it goes (--record), or fed from one and paced for a person to
// follow (--replay); and the words the program's runs share.
#pragma once

#include <cstdint>

#include "editor/command_line.h"
#include "replay/recording.h"
#include "replay/recording_source.h"

namespace figedit {

// What the title says when memory ran out for a figure a key asked for.
inline constexpr const char* kFigureRefused = "out of memory: the figure was not added";

// The editor in the window: as the user drives it, recording what it reads when the command
// line asks for it, or fed from `replay` when that is given. The program's exit code.
int RunInWindow(const CommandLine& options, const LoadedRecording* replay);

// Says that a recording changed on the disk while it was replayed (the replay stopped
// there); the exit code for it.
int RecordingChanged(const RecordingError& fault);

// A seed for a new run, from the time of day.
std::uint32_t SeedFromClock();

// What the program says when the X display went away under the window.
void SayDisplayLost();

}  // namespace figedit
