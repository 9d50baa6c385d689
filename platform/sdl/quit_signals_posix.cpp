#include <cerrno>
#include <csignal>

#include "platform/sdl/quit_signals.h"

namespace figedit {

namespace {

constexpr int kForwarded[] = {SIGHUP, SIGQUIT};

struct Saved {
  bool Changed = false;
  struct sigaction Old {};
};
Saved saved[sizeof kForwarded / sizeof kForwarded[0]];

// SDL's SIGTERM handler only notes the signal for its next event pump, which a signal also
// wakes from its wait.
void AsTerm(int) {
  const int saved_errno = errno;
  std::raise(SIGTERM);
  errno = saved_errno;
}

bool HasHandler(int signal) {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) != 0) return false;
  if ((current.sa_flags & SA_SIGINFO) != 0) return true;
  return current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
}

}  // namespace

void ForwardQuitSignals() {
  if (!HasHandler(SIGTERM)) return;  // SDL was told to leave signals alone
  for (std::size_t i = 0; i < sizeof kForwarded / sizeof kForwarded[0]; ++i) {
    if (saved[i].Changed) continue;
    struct sigaction old {};
    if (sigaction(kForwarded[i], nullptr, &old) != 0) continue;
    if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction forward {};
    forward.sa_handler = AsTerm;
    sigemptyset(&forward.sa_mask);
    if (sigaction(kForwarded[i], &forward, nullptr) != 0) continue;
    saved[i].Old = old;
    saved[i].Changed = true;
  }
}

void RestoreQuitSignals() {
  for (std::size_t i = 0; i < sizeof kForwarded / sizeof kForwarded[0]; ++i) {
    if (!saved[i].Changed) continue;
    sigaction(kForwarded[i], &saved[i].Old, nullptr);
    saved[i].Changed = false;
  }
}

}  // namespace figedit
