// The program's own notes beside the editor's start-up messages. The editor says why it
// cannot start in Russian, and its lines stay exactly as they are; for a user whose locale
// is not Russian the program adds the English of each line after it, and after the
// no-graphics message it says, in any locale, why no window could be opened.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/ports.h"

namespace figedit {

// Whether messages are to be read in Russian: the first of LC_ALL, LC_MESSAGES and LANG that
// is set and not empty names a Russian locale ("ru", "ru_RU.UTF-8", "ru_UA.KOI8-U").
bool MessagesInRussian(const char* lc_all, const char* lc_messages, const char* lang);
// The same, from the environment.
bool MessagesInRussian();

// The English of one of the editor's start-up lines; empty for any other line.
std::string_view EnglishOfStartupLine(std::string_view editor_line);

// The editor's console with the notes around it: every line goes to `console` unchanged, and
// the notes go to `notes` after the line they belong to, before the wait for a key.
class StartupNotes final : public Console {
 public:
  // `no_window_reason` says why no window could be opened, when asked after the editor's
  // no-graphics message.
  StartupNotes(Console& console, std::ostream& notes, bool english,
               std::function<std::string()> no_window_reason);

  void WriteLine(std::string_view text) override;
  void WaitKey() override { console_.WaitKey(); }

 private:
  Console& console_;
  std::ostream& notes_;
  bool english_;
  std::function<std::string()> no_window_reason_;
};

}  // namespace figedit
