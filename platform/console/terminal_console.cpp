#include "platform/console/terminal_console.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace figedit {

namespace {

bool IsSevenBit(std::string_view codeset) {
  return codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset == "US-ASCII";
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads one byte; false at end of input, on a closed descriptor or another error.
bool ReadByte(int fd) {
  char c = 0;
  for (;;) {
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1;
  }
}

// The signals that end the program by default while it waits for a key. The keyboard cannot
// send SIGINT or SIGQUIT in raw mode, but kill, a closed terminal (SIGHUP) or a closed pipe
// (SIGPIPE) still can.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGQUIT};
constexpr std::size_t kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// The terminal's modes from before the wait, for the signal handler to put back.
termios modes_before_wait{};

// Puts the terminal back as it was, then ends the program as the signal asks: the handler
// was installed with SA_RESETHAND, so re-raising it meets the default action once the handler
// returns. Only async-signal-safe calls.
void RestoreTerminalAndReraise(int signal_number) {
  tcsetattr(STDIN_FILENO, TCSANOW, &modes_before_wait);
  raise(signal_number);
}

// Raw mode for the length of one wait, undone on every way out: the end of the wait, and the
// signals that would otherwise end the program with the terminal left raw. Signals that are
// ignored stay ignored.
class RawModeForWait {
 public:
  explicit RawModeForWait(const termios& saved) {
    modes_before_wait = saved;
    struct sigaction restore {};
    restore.sa_handler = RestoreTerminalAndReraise;
    restore.sa_flags = SA_RESETHAND;
    sigemptyset(&restore.sa_mask);
    for (const int s : kEndingSignals) sigaddset(&restore.sa_mask, s);
    for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
      installed_[i] = false;
      if (sigaction(kEndingSignals[i], nullptr, &previous_[i]) != 0) continue;
      if (previous_[i].sa_handler == SIG_IGN) continue;
      installed_[i] = sigaction(kEndingSignals[i], &restore, nullptr) == 0;
    }

    // Any key, without Enter or echo; Ctrl+C is a key here too.
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }

  ~RawModeForWait() {
    tcsetattr(STDIN_FILENO, TCSANOW, &modes_before_wait);
    for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
      if (installed_[i]) sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
  }

  RawModeForWait(const RawModeForWait&) = delete;
  RawModeForWait& operator=(const RawModeForWait&) = delete;

 private:
  struct sigaction previous_[kEndingSignalCount] {};
  bool installed_[kEndingSignalCount] = {};
};

}  // namespace

std::string ConvertForTerminal(std::string_view utf8, const char* codeset) {
  if (codeset == nullptr || *codeset == '\0' || IsSevenBit(codeset) ||
      std::strcmp(codeset, "UTF-8") == 0) {
    return std::string(utf8);
  }
  const std::string target = std::string(codeset) + "//TRANSLIT";
  iconv_t cd = iconv_open(target.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(utf8);

  std::string out;
  std::string in(utf8);
  char* in_at = in.data();
  std::size_t in_left = in.size();
  char buffer[256];
  while (in_left > 0) {
    char* out_at = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t done = iconv(cd, &in_at, &in_left, &out_at, &out_left);
    out.append(buffer, static_cast<std::size_t>(out_at - buffer));
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A character the codeset cannot show at all: mark it and go on after it.
      out.push_back('?');
      do {
        ++in_at;
        --in_left;
      } while (in_left > 0 && (static_cast<unsigned char>(*in_at) & 0xC0u) == 0x80u);
    }
  }
  char* out_at = buffer;
  std::size_t out_left = sizeof buffer;
  iconv(cd, nullptr, nullptr, &out_at, &out_left);
  out.append(buffer, static_cast<std::size_t>(out_at - buffer));
  iconv_close(cd);
  return out;
}

TerminalConsole::TerminalConsole() {
  std::setlocale(LC_CTYPE, "");
  codeset_ = nl_langinfo(CODESET);
}

TerminalConsole::~TerminalConsole() = default;

// A terminal program is given its standard streams as they are.
void ConnectStandardStreams() {}

std::ostream& TerminalConsole::Notes() {
  return std::cerr;
}

void TerminalConsole::WriteLine(std::string_view text) {
  WriteAll(STDERR_FILENO, ConvertForTerminal(text, codeset_.c_str()) + "\n");
}

void TerminalConsole::WaitKey() {
  termios saved{};
  if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &saved) != 0) {
    // A pipe or a file gives its next byte; closed or finished input gives nothing to wait for.
    ReadByte(STDIN_FILENO);
    return;
  }
  const RawModeForWait raw(saved);
  ReadByte(STDIN_FILENO);
}

}  // namespace figedit
