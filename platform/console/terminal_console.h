// The text console of the window program: standard error for the start-up messages, in the
// locale's encoding, and standard input for the key that dismisses them. On Windows
// (windows_console.cpp) a console gets them as UTF-16, and a program started with nowhere to
// write shows them in a message box.
#pragma once

#include <string>
#include <string_view>

#include "platform/ports.h"

namespace figedit {

// UTF-8 text in the given codeset, through the C library's converter; characters the
// codeset lacks are transliterated where it can, else shown as '?'. A 7-bit codeset (the
// C locale) gets the UTF-8 unchanged, since nearly every terminal shows that.
std::string ConvertForTerminal(std::string_view utf8, const char* codeset);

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

 private:
  std::string codeset_;
  std::string boxed_;  // lines that had nowhere to go, for a message box (Windows)
};

}  // namespace figedit
