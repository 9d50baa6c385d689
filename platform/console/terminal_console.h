// The text console of the window program: standard error for the start-up messages, in the
// locale's encoding, and standard input for the key that dismisses them. On Windows
// (windows_console.cpp) a console gets them as UTF-16, and a program started with nowhere to
// write shows them in a message box.
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/ports.h"

namespace figedit {

// UTF-8 text in the given codeset, through the C library's converter; characters the
// codeset lacks are transliterated where it can, else shown as '?'. A 7-bit codeset (the
// C locale) gets the UTF-8 unchanged, since nearly every terminal shows that.
std::string ConvertForTerminal(std::string_view utf8, const char* codeset);

// Standard input, output and error as the program was given them. A window program on Windows
// started from a Command Prompt is given none: there it attaches the console of the program
// that started it and opens on it each stream it lacks, so that --help, --version and every
// message reach that console. Elsewhere, and where there is no such console, nothing changes.
void ConnectStandardStreams();

class TerminalConsole final : public Console {
 public:
  // Takes the character encoding from the environment's locale.
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void WriteLine(std::string_view text) override;
  // One key: raw mode on a terminal, one byte from a pipe or file, no wait at all when
  // standard input is closed or at its end.
  void WaitKey() override;

  // Where the program's notes beside the messages go: standard error, and on Windows the
  // messages' own place, whatever it is (a console, a file, or the message box when there is
  // nowhere to write), a line at a time.
  std::ostream& Notes();

 private:
  std::string codeset_;
  std::string boxed_;  // lines that had nowhere to go, for a message box (Windows)
  std::unique_ptr<std::streambuf> notes_buffer_;  // Windows: each line to WriteLine
  std::unique_ptr<std::ostream> notes_;
};

}  // namespace figedit
