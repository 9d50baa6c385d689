// The program's notes beside the editor's start-up messages: which locales read Russian, the
// English after each line in the others, the reason after the no-graphics message in all,
// and the editor's own lines passed on unchanged.
#include "editor/startup_notes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"

namespace figedit {
namespace {

using ::testing::ElementsAre;

TEST(StartupNotesTest, RussianIsTheFirstLocaleVariableSet) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    bool russian;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "ru_RU.UTF-8", true},
      {nullptr, nullptr, "ru", true},
      {nullptr, nullptr, "ru_UA.KOI8-U", true},
      {nullptr, nullptr, "ru@latin", true},
      {"C", nullptr, "ru_RU.UTF-8", false},            // LC_ALL wins
      {"", nullptr, "ru_RU.UTF-8", true},              // an empty one counts as unset
      {nullptr, "en_GB.UTF-8", "ru_RU.UTF-8", false},  // LC_MESSAGES before LANG
      {nullptr, "ru_RU.IBM866", "en_US.UTF-8", true},
      {"ru_RU.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", true},
      {nullptr, nullptr, "C.UTF-8", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, "rue_UA", false},  // Rusyn, not Russian
      {nullptr, nullptr, "run", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("LC_ALL=") + (c.lc_all ? c.lc_all : "(unset)") +
                 " LC_MESSAGES=" + (c.lc_messages ? c.lc_messages : "(unset)") +
                 " LANG=" + (c.lang ? c.lang : "(unset)"));
    EXPECT_EQ(MessagesInRussian(c.lc_all, c.lc_messages, c.lang), c.russian);
  }
}

// The editor's console and the notes in one log, to see what comes after what.
struct Log {
  std::vector<std::string> lines;
  int waits = 0;
};
class LoggingConsole final : public Console {
 public:
  explicit LoggingConsole(Log& log) : log_(log) {}
  void WriteLine(std::string_view text) override {
    log_.lines.push_back("editor: " + std::string(text));
  }
  void WaitKey() override { ++log_.waits; }

 private:
  Log& log_;
};

// The editor's lines as the editor writes them, through the notes; the notes' stream is
// taken line by line into the log after each call.
Log Show(bool english, const std::vector<std::string_view>& editor_lines) {
  Log log;
  LoggingConsole console(log);
  std::ostringstream notes;
  StartupNotes shown(console, notes, english, [] { return std::string("x11 not available"); });
  for (const std::string_view line : editor_lines) {
    shown.WriteLine(line);
    std::istringstream written(notes.str());
    for (std::string note; std::getline(written, note);) log.lines.push_back("note: " + note);
    notes.str("");
  }
  shown.WaitKey();
  return log;
}

TEST(StartupNotesTest, EnglishFollowsEachLineOutsideRussian) {
  const Log no_mouse = Show(true, {kNoMouseMessage, kPressAnyKey});
  EXPECT_THAT(no_mouse.lines,
              ElementsAre("editor: " + std::string(kNoMouseMessage),
                          "note: (No mouse was found on the computer)",
                          "editor: " + std::string(kPressAnyKey), "note: (Press any key)"));
  EXPECT_EQ(no_mouse.waits, 1);

  const Log no_graphics = Show(true, {kNoGraphicsMessage, kPressAnyKey});
  EXPECT_THAT(no_graphics.lines,
              ElementsAre("editor: " + std::string(kNoGraphicsMessage),
                          "note: (Could not enter graphics mode)",
                          "note: figedit: no window could be opened: x11 not available",
                          "editor: " + std::string(kPressAnyKey), "note: (Press any key)"));
}

TEST(StartupNotesTest, RussianGetsTheEditorsLinesAndTheReasonOnly) {
  EXPECT_THAT(Show(false, {kNoMouseMessage, kPressAnyKey}).lines,
              ElementsAre("editor: " + std::string(kNoMouseMessage),
                          "editor: " + std::string(kPressAnyKey)));
  EXPECT_THAT(Show(false, {kNoGraphicsMessage, kPressAnyKey}).lines,
              ElementsAre("editor: " + std::string(kNoGraphicsMessage),
                          "note: figedit: no window could be opened: x11 not available",
                          "editor: " + std::string(kPressAnyKey)));
}

TEST(StartupNotesTest, OtherLinesPassUnchangedWithoutNotes) {
  EXPECT_THAT(Show(true, {"Не смог войти", "", "Press any key"}).lines,
              ElementsAre("editor: Не смог войти", "editor: ", "editor: Press any key"));
}

TEST(StartupNotesTest, AReasonNotKnownIsLeftOut) {
  Log log;
  LoggingConsole console(log);
  std::ostringstream notes;
  StartupNotes shown(console, notes, false, [] { return std::string(); });
  shown.WriteLine(kNoGraphicsMessage);
  EXPECT_EQ(notes.str(), "figedit: no window could be opened\n");
}

}  // namespace
}  // namespace figedit
