// The signals that end a terminal's programs besides SIGINT and SIGTERM: SIGHUP (the terminal
// closed) and SIGQUIT. SDL turns SIGINT and SIGTERM into a window close, so the editor shuts
// down as after Esc and a recording gets its end; these two are made to do the same.
// One implementation per OS (quit_signals_posix.cpp; Windows has neither signal).
#pragma once

namespace figedit {

// While video runs: SIGHUP and SIGQUIT act as SIGTERM, when each is at its default (one the
// parent set to be ignored, as nohup does, stays ignored) and SDL handles SIGTERM.
void ForwardQuitSignals();
// Puts back what ForwardQuitSignals changed.
void RestoreQuitSignals();

}  // namespace figedit
