// Windows has no SIGHUP or SIGQUIT: closing the console or the window reaches SDL otherwise.
#include "platform/sdl/quit_signals.h"

namespace figedit {

void ForwardQuitSignals() {}
void RestoreQuitSignals() {}

}  // namespace figedit
