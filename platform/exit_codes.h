// Every code figedit exits with, in one place: the editor's own, the lost display, those of
// sysexits.h for a command line or a file that cannot be used, and Ctrl+Break.
#pragma once

namespace figedit {

// Esc, or the window was closed.
inline constexpr int kExitOk = 0;
// No mouse driver, and graphics that cannot start: the editor's start-up failures.
inline constexpr int kExitNoMouse = 1;
inline constexpr int kExitNoGraphics = 2;
// The X display was lost while the editor ran; it shut down as after Esc.
inline constexpr int kExitDisplayLost = 3;
// A command line that cannot be used (EX_USAGE).
inline constexpr int kExitUsage = 64;
// A recording that is not one figedit can replay, or cannot be read (EX_DATAERR,
// EX_NOINPUT).
inline constexpr int kExitBadRecording = 65;
inline constexpr int kExitNoInput = 66;
// Memory ran out where the program cannot go on without it (EX_OSERR).
inline constexpr int kExitOutOfMemory = 71;
// An output file that cannot be written (EX_CANTCREAT).
inline constexpr int kExitCannotWrite = 73;
// Ctrl+Break ends the program at once, without the editor's shutdown, as the DOS console
// library did.
inline constexpr int kExitBreak = 255;

}  // namespace figedit
