// The program's runs on the kept sessions: a plain `figedit` kept as a drawing in the state
// folder, --continue, and --list-kept.
#pragma once

#include <ostream>
#include <string>

#include "editor/command_line.h"

namespace figedit {

// Whether a run without a drawing keeps its session: not with --no-keep, nor with
// FIGEDIT_KEEP set to 0, no, off or false (KeepingAsked).
bool KeepingOn(const CommandLine& options);

// figedit without a drawing: the session drawn in a new drawing in the state folder (or, when
// that folder cannot be made, kept nowhere, as said on standard error). A session with
// nothing drawn in it leaves no file; the oldest sessions past the last ten go. The
// program's exit code.
int RunKeptSession(const CommandLine& options);

// --continue: the newest kept session's path, with what the title says of it. False, with
// the reason said on `errors`, when there is none.
bool FindNewestKept(CommandLine& options, std::ostream& errors);

// --list-kept: one line a session, newest first: its date, size and path. The exit code.
int ListKeptSessions(std::ostream& out, std::ostream& errors);

}  // namespace figedit
