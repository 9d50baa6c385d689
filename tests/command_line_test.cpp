// The command line: what each accepted form sets, and that every unusable one is refused
// with a reason that names the problem.
#include "editor/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace figedit {
namespace {

// Runs the parser on tables of argument lists and checks both sides of its contract: an accepted
// line gives every option a value, and a refused one gives a message and leaves the options as
// they were. Each case gets its own option object and error text, so rows do not affect one
// another and their order is free. The later tests read the usage text as plain text, first for
// the pieces it must contain, then for its exit codes, which are compared as a set with those of
// the manual page.
std::vector<std::string_view> Args(const std::vector<const char*>& words) {
  // The braces hold two iterators, which cannot become string views themselves, so this is the
  // range constructor: one view per word. The views only point at the words, which must outlive
  // the call; here they are literals.
  return {words.begin(), words.end()};
}

// What a parse sets, in the order the table gives it; the kept sessions' options last.
struct Parsed {
  // The rows fill these fields by position, so a new field goes at the end or every row has to
  // change.
  bool Help;
  bool Version;
  // 0 is wanted when --scale is absent; a given scale is from 1 to 8, so the two cannot be
  // confused.
  int Scale;
  // An empty path means that the option was not given: "--record=" is refused, not read as an
  // empty name.
  std::string RecordPath;
  std::string ReplayPath;
  std::string PngPath;
  std::string SvgPath;
  std::string DrawingPath;
  // The fields from here on have initialisers, so a row may leave off its tail. Rows that stop
  // after GifStep still want the three kept-session flags false and Thumbnail 0.
  std::string GifPath = "";
  std::uint32_t GifStep = 0;
  bool Continue = false;
  bool ListKept = false;
  bool NoKeep = false;
  int Thumbnail = 0;
};

struct Accepted {
  // Inside the tests, Args(...) is the function above and c.Args is this member.
  std::vector<const char*> Args;
  Parsed Want;
};

// The row "--scale 2 --help --bogus" wants Scale 0, not 2: asking for help also drops what was
// read before it, and the unknown option after it is not reported.
TEST(CommandLineTest, AcceptedFormsSetTheirOptions) {
  // Upper limits appear as accepted values: scale 8, thumbnail 4096, GIF step 10000. The row with
  // --gif-step before --gif shows that an option may come ahead of the one it needs.
  const Accepted cases[] = {
      {{}, {false, false, 0, "", "", "", "", "", "", 0}},
      {{"--scale", "3"}, {false, false, 3, "", "", "", "", "", "", 0}},
      {{"--scale=8"}, {false, false, 8, "", "", "", "", "", "", 0}},
      {{"--record", "run.rec"}, {false, false, 0, "run.rec", "", "", "", "", "", 0}},
      {{"--record=a b.rec", "--scale", "2"}, {false, false, 2, "a b.rec", "", "", "", "", "", 0}},
      {{"--replay", "run.rec"}, {false, false, 0, "", "run.rec", "", "", "", "", 0}},
      {{"--replay", "run.rec", "--scale", "2"},
       {false, false, 2, "", "run.rec", "", "", "", "", 0}},
      {{"--png", "out.png", "--replay", "run.rec"},
       {false, false, 0, "", "run.rec", "out.png", "", "", "", 0}},
      // A file name may start with a dash when it is the option's value.
      {{"--record", "-odd.rec"}, {false, false, 0, "-odd.rec", "", "", "", "", "", 0}},
      {{"--help"}, {true, false, 0, "", "", "", "", "", "", 0}},
      {{"-h"}, {true, false, 0, "", "", "", "", "", "", 0}},
      {{"--version"}, {false, true, 0, "", "", "", "", "", "", 0}},
      // Help and version end the reading: what follows them does not matter.
      {{"--scale", "2", "--help", "--bogus"}, {true, false, 0, "", "", "", "", "", "", 0}},
      {{"--version", "extra"}, {false, true, 0, "", "", "", "", "", "", 0}},
      // "--" ends the options; an option's value is taken before it.
      {{"--"}, {false, false, 0, "", "", "", "", "", "", 0}},
      {{"--scale", "2", "--"}, {false, false, 2, "", "", "", "", "", "", 0}},
      {{"--record", "--"}, {false, false, 0, "--", "", "", "", "", "", 0}},
      // One argument that is no option is the drawing to open; after "--" even one that
      // looks like an option.
      {{"picture.fig"}, {false, false, 0, "", "", "", "", "picture.fig", "", 0}},
      {{"--scale", "2", "picture.fig"}, {false, false, 2, "", "", "", "", "picture.fig", "", 0}},
      {{"--scale", "2", "--", "run.rec"}, {false, false, 2, "", "", "", "", "run.rec", "", 0}},
      {{"--", "--help"}, {false, false, 0, "", "", "", "", "--help", "", 0}},
      {{"--", "--"}, {false, false, 0, "", "", "", "", "--", "", 0}},
      {{"d.fig", "--png", "o.png"}, {false, false, 0, "", "", "o.png", "", "d.fig", "", 0}},
      {{"d.fig", "--svg", "o.svg", "--png", "o.png"},
       {false, false, 0, "", "", "o.png", "o.svg", "d.fig", "", 0}},
      {{"--replay", "run.rec", "--svg", "o.svg"},
       {false, false, 0, "", "run.rec", "", "o.svg", "", "", 0}},
      // The kept sessions: continued (in the window or exported), listed, or not kept.
      {{"--continue"}, {false, false, 0, "", "", "", "", "", "", 0, true, false, false, 0}},
      {{"--continue", "--scale", "2"},
       {false, false, 2, "", "", "", "", "", "", 0, true, false, false, 0}},
      {{"--continue", "--png", "o.png", "--thumbnail=128"},
       {false, false, 0, "", "", "o.png", "", "", "", 0, true, false, false, 128}},
      {{"--list-kept"}, {false, false, 0, "", "", "", "", "", "", 0, false, true, false, 0}},
      {{"--list-kept", "--no-keep"},
       {false, false, 0, "", "", "", "", "", "", 0, false, true, true, 0}},
      {{"--no-keep"}, {false, false, 0, "", "", "", "", "", "", 0, false, false, true, 0}},
      {{"--no-keep", "d.figedit"},
       {false, false, 0, "", "", "", "", "d.figedit", "", 0, false, false, true, 0}},
      {{"--thumbnail", "256", "--png", "o.png", "--", "d.figedit"},
       {false, false, 0, "", "", "o.png", "", "d.figedit", "", 0, false, false, false, 256}},
      {{"--replay", "r", "--png", "o.png", "--thumbnail", "4096"},
       {false, false, 0, "", "r", "o.png", "", "", "", 0, false, false, false, 4096}},
      {{"d.fig", "--gif", "o.gif"}, {false, false, 0, "", "", "", "", "d.fig", "o.gif", 0}},
      {{"--gif-step=25", "--replay", "r.rec", "--gif", "o.gif", "--png", "o.png"},
       {false, false, 0, "", "r.rec", "o.png", "", "", "o.gif", 25}},
      {{"d.fig", "--gif", "o.gif", "--gif-step", "10000"},
       {false, false, 0, "", "", "", "", "d.fig", "o.gif", 10000}},
  };
  for (const Accepted& c : cases) {
    std::string joined;
    for (const char* a : c.Args) joined += std::string(a) + " ";
    // The trace lasts until the end of this turn of the loop, so a failure below names its own
    // row, such as "args: --scale 3 ".
    SCOPED_TRACE("args: " + joined);
    CommandLine line;
    line.Scale = 99;  // every field is set by the parse, whatever it held
    std::string error;
    // A refusal here ends the whole test, rows after it included, because the fields would have
    // nothing to say.
    ASSERT_TRUE(ParseCommandLine(Args(c.Args), line, error)) << error;
    // These checks carry on after a mismatch, so one row can report several wrong fields. A new
    // option needs its own line here, or a wrong value for it goes unnoticed.
    EXPECT_EQ(line.Help, c.Want.Help);
    EXPECT_EQ(line.Version, c.Want.Version);
    EXPECT_EQ(line.Scale, c.Want.Scale);
    EXPECT_EQ(line.RecordPath, c.Want.RecordPath);
    EXPECT_EQ(line.ReplayPath, c.Want.ReplayPath);
    EXPECT_EQ(line.PngPath, c.Want.PngPath);
    EXPECT_EQ(line.SvgPath, c.Want.SvgPath);
    EXPECT_EQ(line.DrawingPath, c.Want.DrawingPath);
    EXPECT_EQ(line.Continue, c.Want.Continue);
    EXPECT_EQ(line.ListKept, c.Want.ListKept);
    EXPECT_EQ(line.NoKeep, c.Want.NoKeep);
    EXPECT_EQ(line.Thumbnail, c.Want.Thumbnail);
    EXPECT_EQ(line.GifPath, c.Want.GifPath);
    EXPECT_EQ(line.GifStep, c.Want.GifStep);
  }
}

struct Refused {
  std::vector<const char*> Args;
  // Searched for anywhere in the message. It must not be empty, since an empty string is found in
  // every message.
  const char* Reason;  // a part of the message
};

// Ranges are tried just outside their ends (0 and 9 for the scale, 10001 for the GIF step) and
// with numbers too long for the integer types, which must be refused and not wrap into range.
TEST(CommandLineTest, UnusableFormsAreRefusedWithTheirReason) {
  // The "\x9b" literal in the last row is split from "2J" because a hex escape takes every hex
  // digit after it: "\x9b2" would be one value too large for a char.
  const Refused cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--Scale", "2"}, "unknown option '--Scale'"},
      {{"a.fig", "picture.png"}, "unexpected argument 'picture.png' (figedit opens one drawing)"},
      {{"a.fig", "--record", "r"}, "cannot be used with --record"},
      {{"--replay", "r", "a.fig"}, "cannot be used with --replay"},
      {{""}, "the drawing needs a file name"},
      {{"--scale"}, "--scale needs a value"},
      {{"--scale", "0"}, "--scale '0': give a whole number from 1 to 8"},
      {{"--scale", "9"}, "from 1 to 8"},
      {{"--scale", "-2"}, "from 1 to 8"},
      {{"--scale", "2x"}, "'2x'"},
      {{"--scale", " 2"}, "from 1 to 8"},
      {{"--scale="}, "''"},
      {{"--scale", "99999999999999999999"}, "from 1 to 8"},
      {{"--scale", "2", "--scale", "3"}, "--scale is given twice"},
      {{"--record"}, "--record needs a value"},
      {{"--record="}, "--record needs a file name"},
      {{"--replay", "a", "--replay", "b"}, "--replay is given twice"},
      {{"--help=yes"}, "--help takes no value"},
      {{"--record", "a", "--replay", "b"}, "cannot be used together"},
      {{"--png", "out.png"}, "--png needs --replay"},
      {{"--png", "out.png", "--record", "a"}, "--png needs --replay"},
      {{"--replay", "a", "--png", "o.png", "--scale", "2"}, "--png replays without one"},
      {{"--replay", "a", "--png"}, "--png needs a value"},
      {{"--svg", "o.svg"}, "--svg needs --replay FILE or a drawing"},
      {{"a.fig", "--svg", "o.svg", "--scale", "2"}, "--svg replays without one"},
      {{"a.fig", "--svg", "o.svg", "--svg", "p.svg"}, "--svg is given twice"},
      {{"--continue", "d.figedit"}, "--continue opens the newest kept session"},
      {{"--continue", "--record", "r"}, "cannot be used with --record"},
      {{"--continue", "--replay", "r"}, "cannot be used with --replay"},
      {{"--continue=yes"}, "--continue takes no value"},
      {{"--list-kept", "--continue"}, "--list-kept lists the kept sessions"},
      {{"--list-kept", "d.figedit"}, "--list-kept lists the kept sessions"},
      {{"--list-kept", "--scale", "2"}, "--list-kept lists the kept sessions"},
      {{"d.figedit", "--thumbnail", "128"}, "--thumbnail needs --png"},
      {{"d.figedit", "--png", "o.png", "--thumbnail", "0"}, "from 1 to 4096"},
      {{"d.figedit", "--png", "o.png", "--thumbnail", "4097"}, "from 1 to 4096"},
      {{"d.figedit", "--png", "o.png", "--thumbnail", "12x"}, "'12x'"},
      {{"d.figedit", "--png", "o.png", "--thumbnail", "8", "--thumbnail", "9"},
       "--thumbnail is given twice"},
      {{"--continue", "--png", "o.png", "--scale", "2"}, "--png replays without one"},
      {{"--gif", "o.gif"}, "--gif needs --replay FILE or a drawing"},
      {{"a.fig", "--gif", "o.gif", "--scale", "2"}, "--gif replays without one"},
      {{"a.fig", "--gif", "o.gif", "--gif", "p.gif"}, "--gif is given twice"},
      {{"a.fig", "--gif="}, "--gif needs a file name"},
      {{"a.fig", "--gif-step", "5"}, "--gif-step needs --gif OUT.gif"},
      {{"a.fig", "--gif", "o.gif", "--gif-step", "0"}, "from 1 to 10000"},
      {{"a.fig", "--gif", "o.gif", "--gif-step", "10001"}, "from 1 to 10000"},
      {{"a.fig", "--gif", "o.gif", "--gif-step", "1e3"}, "--gif-step '1e3'"},
      {{"a.fig", "--gif", "o.gif", "--gif-step", "-1"}, "from 1 to 10000"},
      {{"a.fig", "--gif", "o.gif", "--gif-step", "99999999999"}, "from 1 to 10000"},
      {{"a.fig", "--gif", "o.gif", "--gif-step=3", "--gif-step=3"}, "--gif-step is given twice"},
      // After "--" nothing is an option, and figedit opens one drawing.
      {{"--", "a.fig", "--help"}, "unexpected argument '--help'"},
      {{"a.fig", "--", "b.fig"}, "unexpected argument 'b.fig'"},
      // What is echoed back cannot drive the terminal.
      {{"--\x1b]0;owned\x07"}, "unknown option '--\\x1b]0;owned\\x07'"},
      {{"a.fig", "\x1b[2J"}, "unexpected argument '\\x1b[2J'"},
      {{"--scale",
        "\x9b"
        "2J"},
       "--scale '\\x9b2J'"},
  };
  for (const Refused& c : cases) {
    std::string joined;
    for (const char* a : c.Args) joined += std::string(a) + " ";
    SCOPED_TRACE("args: " + joined);
    CommandLine line;
    // A marker to be found again after the refusal. The row "--record a --replay b" tests it
    // hardest: the conflict shows only once a record path has been read, so a parser that wrote
    // straight into the result would leave "a" here.
    line.RecordPath = "kept";
    std::string error;
    EXPECT_FALSE(ParseCommandLine(Args(c.Args), line, error));
    EXPECT_NE(error.find(c.Reason), std::string::npos) << "message: " << error;
    EXPECT_EQ(line.RecordPath, "kept") << "a refused command line changed the options";
  }
}

TEST(CommandLineTest, AHugeArgumentIsCutInTheMessage) {
  // Two dashes and 100000 letters make the 100002 bytes the message must report.
  const std::string huge = "--" + std::string(100000, 'a');
  CommandLine line;
  std::string error;
  EXPECT_FALSE(ParseCommandLine({huge}, line, error));
  // The limit covers the whole message, the words around the shortened argument included.
  EXPECT_LT(error.size(), 120u) << error;
  EXPECT_NE(error.find("... (100002 bytes)"), std::string::npos) << error;
}

TEST(CommandLineTest, HelpNamesEveryOptionKeyAndExitCode) {
  const std::string help = UsageText();
  // The exit codes are searched with the spaces around them, so that "  64 " matches a row of the
  // list and not digits inside another number.
  for (const char* part :
       {"--scale N", "--record FILE", "--replay FILE", "--png OUT.png", "--svg OUT.svg", "DRAWING",
        "Ctrl+Z", "Ctrl+Y", "--help", "--version", "F12", "F11, Alt+Enter", "Esc", "Ctrl+Break",
        "  64 ", "  65 ", "  66 ", "  71 ", "  73 ", "  255 ",
        // The kept sessions: where they are and how to keep none; the drawings' extension.
        "--continue", "--list-kept", "--no-keep", "FIGEDIT_KEEP=0", "--thumbnail SIZE",
        "~/.local/state/figedit", "$XDG_STATE_HOME/figedit", ".figedit",
        // The story as a GIF.
        "--gif OUT.gif", "--gif-step N"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // text begins with the name.
  EXPECT_EQ(VersionText().rfind("figedit ", 0), 0u);
}

// The exit codes of --help's list ("  64   the command line ...").
// (Unused where the manual page is not known to the build: the cross-build.)
[[maybe_unused]] std::set<std::string> HelpExitCodes() {
  std::istringstream help(UsageText());
  // A set, so neither the order of the rows nor a code listed twice affects the comparison.
  std::set<std::string> codes;
  bool in_list = false;
  for (std::string line; std::getline(help, line);) {
    // The heading must match the whole line; if it is reworded, no codes are found.
    if (line == "Exit codes:") {
      in_list = true;
    } else if (in_list && line.rfind("  ", 0) == 0) {
      // In "  64   the command line" the next space after position 2 is at 4, so two characters
      // are taken: "64". The code must directly follow the two spaces; a line indented further
      // would add an empty string.
      codes.insert(line.substr(2, line.find(' ', 2) - 2));
    } else if (in_list) {
      // The first line without the indent, a blank one included, ends the list, so indented text
      // further down is not taken for codes.
      break;
    }
  }
  return codes;
}

// The statuses of the manual page's EXIT STATUS section, each a ".B N" after ".TP".
[[maybe_unused]] std::set<std::string> ManualPageExitCodes(std::istream& page) {
  std::set<std::string> codes;
  bool in_section = false;
  std::string previous;
  // The previous line is updated after the body has run, so the body sees two neighbouring lines.
  for (std::string line; std::getline(page, line); previous = line) {
    // Each section heading switches this on or off, so the next one after EXIT STATUS ends the
    // reading.
    if (line.rfind(".SH ", 0) == 0) in_section = line == ".SH EXIT STATUS";
    // Only a bold line directly below ".TP" counts, which leaves out bold words in running text.
    // The rest of the line is the code: ".B 64" gives "64".
    if (in_section && previous == ".TP" && line.rfind(".B ", 0) == 0) codes.insert(line.substr(3));
  }
  return codes;
}

TEST(CommandLineTest, TheManualPageListsTheExitCodesHelpLists) {
#ifndef FIGEDIT_MANUAL_PAGE
  // Reported as skipped and not as passed, so the log shows that the comparison was not made.
  GTEST_SKIP() << "the manual page's source is not known to this build";
#else
  std::ifstream page(FIGEDIT_MANUAL_PAGE);
  // Stops at a page that cannot be opened, which would otherwise look like a page without codes.
  ASSERT_TRUE(page) << FIGEDIT_MANUAL_PAGE;
  const std::set<std::string> help = HelpExitCodes();
  // Without a minimum, two readers that both found nothing would agree and the test would pass.
  EXPECT_GE(help.size(), 8u);
  // Equality works both ways: a code missing from either text fails. Codes are compared as text,
  // so "64" and "064" would differ.
  EXPECT_EQ(ManualPageExitCodes(page), help);
#endif
}

}  // namespace
}  // namespace figedit
