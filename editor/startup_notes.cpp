/*
 * Wraps a console so that notes follow the start-up lines passing through it. WriteLine forwards
 * the text first, then looks it up by exact comparison, so a line worded differently gets no
 * English. MessagesInRussian works out from the locale variables whether the reader expects
 * Russian; the constructor takes the opposite sense, english, from its caller.
 */
#include "editor/startup_notes.h"

#include <cstdlib>
#include <utility>

#include "editor/editor.h"

namespace figedit {

namespace {

bool Nonempty(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

bool MessagesInRussian(const char* lc_all, const char* lc_messages, const char* lang) {
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (!Nonempty(value)) continue;
    const std::string_view name = value;
    // The language is what comes before the territory, codeset or modifier.
    const std::string_view language = name.substr(0, name.find_first_of("_.@"));
    // The first non-empty value decides even when it is not Russian: LC_ALL=C with
    // LANG=ru_RU.UTF-8 gives false.
    return language == "ru";
  }
  return false;
}

bool MessagesInRussian() {
  return MessagesInRussian(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::string_view EnglishOfStartupLine(std::string_view editor_line) {
  if (editor_line == kNoMouseMessage) return "(No mouse was found on the computer)";
  if (editor_line == kNoGraphicsMessage) return "(Could not enter graphics mode)";
  if (editor_line == kPressAnyKey) return "(Press any key)";
  return {};
}

StartupNotes::StartupNotes(Console& console, std::ostream& notes, bool english,
                           std::function<std::string()> no_window_reason)
    : console_(console),
      notes_(notes),
      english_(english),
      no_window_reason_(std::move(no_window_reason)) {}

void StartupNotes::WriteLine(std::string_view text) {
  console_.WriteLine(text);
  const std::string_view english = EnglishOfStartupLine(text);
  if (english_ && !english.empty()) notes_ << english << '\n';
  if (text == kNoGraphicsMessage) {
    // The function may be unset, and calling an empty std::function would throw; an empty reason
    // drops the colon too.
    const std::string reason = no_window_reason_ ? no_window_reason_() : std::string();
    notes_ << "figedit: no window could be opened" << (reason.empty() ? "" : ": ") << reason
           << '\n';
  }
  // Flushed on every line so that no note is still buffered when WaitKey blocks.
  notes_.flush();
}

}  // namespace figedit
