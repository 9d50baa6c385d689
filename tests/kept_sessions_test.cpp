// The kept sessions: which files stay and which go, the newest, what counts as something
// drawn, the names new sessions take; and the same on a real folder, pruned.
#include "document/kept_sessions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/locked_file_os.h"
#include "platform/safe_file_os.h"
#include "platform/state_folder_os.h"
#include "tests/support/test_os.h"

namespace figedit {
namespace {

// A session file: its name, when it was last written (seconds, ordering only), whether it
// holds an action and whether another figedit holds it.
KeptFile File(const char* name, std::int64_t modified, bool action = true, bool held = false) {
  KeptFile file;
  file.Name = name;
  // Both time fields get the same number, so the order comes out the same whichever of them is
  // compared.
  file.Modified = modified;
  file.ModifiedSeconds = modified;
  file.HasAction = action;
  file.Held = held;
  return file;
}

std::vector<std::string> Names(const std::vector<KeptFile>& files) {
  std::vector<std::string> names;
  for (const KeptFile& file : files) names.push_back(file.Name);
  return names;
}

// n sessions with actions, "s1.figedit" the oldest.
std::vector<KeptFile> Sessions(int n) {
  std::vector<KeptFile> files;
  for (int i = 1; i <= n; ++i) {
    // Times run 10, 20, 30 and so on, which leaves room below the first and above the last for a
    // case to add a file older or newer than all of these.
    files.push_back(File(("s" + std::to_string(i) + ".figedit").c_str(), i * 10));
  }
  return files;
}

// Kept and Removed need not add up to Files, since a name that is no session appears in neither.
// Newest is not simply the first of Kept: an open session with nothing drawn can lead Kept while
// Newest points at one with an action.
struct PolicyCase {
  const char* What;
  std::vector<KeptFile> Files;
  std::vector<std::string> Kept;  // newest first
  std::vector<std::string> Removed;
  const char* Newest;  // nullptr: none
};

TEST(KeptSessionsTest, KeepsTheTenNewestWithAnActionAndNothingElse) {
  std::vector<KeptFile> eleven = Sessions(11);
  // The held s1 does not use up one of the ten places: s12 down to s3 fill them, s1 stays as an
  // eleventh, and s2 goes although it is newer than s1.
  std::vector<KeptFile> twelve_one_held = Sessions(12);
  twelve_one_held[0].Held = true;  // the oldest, still open in another figedit
  // Time 5 makes empty.figedit older than s1 and 500 makes empty-new.figedit newer than s10, yet
  // both go: age does not save a session with nothing drawn. The held one at 600 stays without
  // pushing out s1.
  std::vector<KeptFile> ten_and_empty = Sessions(10);
  ten_and_empty.push_back(File("empty.figedit", 5, false));
  ten_and_empty.push_back(File("empty-new.figedit", 500, false));
  ten_and_empty.push_back(File("open-empty.figedit", 600, false, true));

  // Where times are equal the names are compared by character code: '.' is 46 and '-' is 45, so
  // a.figedit is the later name and comes before a-2.figedit. In the last row x.figedit alone has
  // the ending, a name before it and no leading dot.
  const PolicyCase cases[] = {
      {"an empty folder", {}, {}, {}, nullptr},
      {"one session", {File("a.figedit", 1)}, {"a.figedit"}, {}, "a.figedit"},
      {"newest by the time last written, not by name",
       {File("b.figedit", 1), File("a.figedit", 3), File("c.figedit", 2)},
       {"a.figedit", "c.figedit", "b.figedit"},
       {},
       "a.figedit"},
      {"the same time: the later name first",
       {File("a.figedit", 7), File("a-2.figedit", 7)},
       {"a.figedit", "a-2.figedit"},
       {},
       "a.figedit"},
      {"ten stay",
       Sessions(10),
       {"s10.figedit", "s9.figedit", "s8.figedit", "s7.figedit", "s6.figedit", "s5.figedit",
        "s4.figedit", "s3.figedit", "s2.figedit", "s1.figedit"},
       {},
       "s10.figedit"},
      {"the eleventh removes the oldest",
       eleven,
       {"s11.figedit", "s10.figedit", "s9.figedit", "s8.figedit", "s7.figedit", "s6.figedit",
        "s5.figedit", "s4.figedit", "s3.figedit", "s2.figedit"},
       {"s1.figedit"},
       "s11.figedit"},
      {"one held elsewhere stays, whatever its age",
       twelve_one_held,
       {"s12.figedit", "s11.figedit", "s10.figedit", "s9.figedit", "s8.figedit", "s7.figedit",
        "s6.figedit", "s5.figedit", "s4.figedit", "s3.figedit", "s1.figedit"},
       {"s2.figedit"},
       "s12.figedit"},
      {"sessions with nothing drawn go, and do not count; one open stays",
       ten_and_empty,
       {"open-empty.figedit", "s10.figedit", "s9.figedit", "s8.figedit", "s7.figedit", "s6.figedit",
        "s5.figedit", "s4.figedit", "s3.figedit", "s2.figedit", "s1.figedit"},
       {"empty-new.figedit", "empty.figedit"},
       "s10.figedit"},
      {"nothing drawn anywhere", {File("e.figedit", 4, false)}, {}, {"e.figedit"}, nullptr},
      {"other files are not sessions, and are left alone",
       {File("notes.txt", 9), File("picture.fig", 8), File(".2027.figedit.0123.tmp", 7),
        File(".hidden.figedit", 6), File(".figedit", 5), File("x.figedit.bak", 4),
        File("x.figedit", 3)},
       {"x.figedit"},
       {},
       "x.figedit"},
  };
  for (const PolicyCase& c : cases) {
    SCOPED_TRACE(c.What);
    const KeptSessions sessions(c.Files);
    EXPECT_EQ(Names(sessions.Kept()), c.Kept);
    EXPECT_EQ(Names(sessions.Removed()), c.Removed);
    if (c.Newest == nullptr) {
      EXPECT_EQ(sessions.Newest(), nullptr);
    } else {
      // ASSERT rather than EXPECT, because the next line reads through the pointer. A null ends
      // the whole test here, and the rows after it are not run.
      ASSERT_NE(sessions.Newest(), nullptr);
      EXPECT_EQ(sessions.Newest()->Name, c.Newest);
    }
  }
}

TEST(KeptSessionsTest, ANewSessionTakesTheTimeAndAFreeName) {
  std::tm when{};
  // std::tm counts years from 1900 and months from 0, so 127 and 0 mean January 2027. Day, hour,
  // minute and second are single digits to show that each is padded to two.
  when.tm_year = 2027 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 4;
  when.tm_hour = 9;
  when.tm_min = 7;
  when.tm_sec = 3;
  EXPECT_EQ(KeptSessions::NewName(when, {}), "2027-01-04_09-07-03.figedit");
  // A second session within the same second gets a number, and the numbers start at 2.
  EXPECT_EQ(KeptSessions::NewName(when, {"2027-01-04_09-07-03.figedit"}),
            "2027-01-04_09-07-03-2.figedit");
  // Both the plain name and -2 are taken, so the count goes on to 3; an unrelated name in the list
  // does not move it.
  EXPECT_EQ(KeptSessions::NewName(when, {"2027-01-04_09-07-03.figedit",
                                         "2027-01-04_09-07-03-2.figedit", "other.figedit"}),
            "2027-01-04_09-07-03-3.figedit");
  // A made-up name has to pass the same filter as the names read from the folder, or sessions
  // stored under it would never be listed or pruned.
  EXPECT_TRUE(KeptSessions::IsSession(KeptSessions::NewName(when, {})));
}

TEST(KeptSessionsTest, KeepingIsOnUnlessTurnedOff) {
  struct Case {
    bool NoKeep;
    const char* Variable;
    bool Keeps;
  };
  // The whole value is compared, without regard to case: "NO" and "Off" turn keeping off, while
  // "00" and "falsehood" merely begin like an off word and leave it on. An empty value counts as
  // unset. The switch wins over the variable, as {true, "1"} shows.
  const Case cases[] = {
      {false, nullptr, true}, {false, "1", true},         {false, "", true},
      {false, "yes", true},   {false, "00", true},        {false, "0", false},
      {false, "no", false},   {false, "NO", false},       {false, "off", false},
      {false, "Off", false},  {false, "false", false},    {true, nullptr, false},
      {true, "1", false},     {false, "falsehood", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "--no-keep " << c.NoKeep << ", FIGEDIT_KEEP="
                                    << (c.Variable != nullptr ? c.Variable : "(unset)"));
    EXPECT_EQ(KeepingAsked(c.NoKeep, c.Variable), c.Keeps);
  }
}

// Pieces are fed one after another, as a file read in blocks would be, so a piece may end in the
// middle of a word.
struct ScanCase {
  const char* What;
  std::vector<std::string> Pieces;
  bool Action;
};

TEST(KeptSessionsTest, AnActionIsAKeyOrAMouseButtonDown) {
  const std::string header = "figedit recording 2\n# recorded by figedit 1.0.0\nseed 7\n";
  // The number after "mouse" is a set of button bits, in decimal or hexadecimal: 1, 2 and 4 are
  // the three buttons, 0 is a plain move, and 8 has none of the three bits set. A line counts only
  // with its leading time and exact word, so "key 108" and "4 keys 108" do not.
  const ScanCase cases[] = {
      {"a header alone", {header}, false},
      {"pointer moves only", {header + "0 mouse 0 320 240\n5 mouse 0 330 250\n9 end\n"}, false},
      {"a key", {header + "0 mouse 0 320 240\n4 key 108\n"}, true},
      {"an extended key", {header + "4 key 0 77\n"}, true},
      {"the left button", {header + "30 mouse 1 300 300\n"}, true},
      {"the right button, written in hexadecimal", {header + "30 mouse 0x2 300 300\n"}, true},
      {"the middle button", {header + "30 mouse 4 300 300\n"}, true},
      {"a button bit beyond the three is none", {header + "30 mouse 8 300 300\n"}, false},
      {"an undo is no action of its own", {header + "12 undo\n13 redo\n"}, false},
      {"a comment that looks like one", {header + "# 4 key 108\n5 mouse 0 1 1 # 6 key 9\n"}, false},
      {"a line cut between pieces", {header + "0 mouse 0 1 1\n4 ke", "y 108\n"}, true},
      {"a button cut between pieces", {header + "30 mouse ", "1 300 300\n"}, true},
      {"the last line without its line break", {header + "4 key 108", "\n"}, true},
      {"a version 1 header, then more", {"figedit recording 1\nseed 1\n", "3 mouse 1 5 5\n"}, true},
      {"an odd line", {header + "key 108\nmouse 1 2 3\n4 keys 108\n4 mouse x 1 1\n"}, false},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.What);
    // A scanner carries its unfinished line and its answer from one Feed to the next, so each case
    // needs a new one.
    ActionScanner scanner;
    for (const std::string& piece : c.Pieces) scanner.Feed(piece);
    EXPECT_EQ(scanner.Found(), c.Action);
  }
  // An endless line is held no further than a line can be, and the next one still counts.
  ActionScanner scanner;
  // Ten million characters without a line break. The break that starts the next piece ends this
  // line, and "4 key 108" must then be read from a clean start.
  for (int i = 0; i < 1000; ++i) scanner.Feed(std::string(10000, 'a'));
  EXPECT_FALSE(scanner.Found());
  EXPECT_TRUE(scanner.Feed("\n4 key 108\n"));
}

// A scratch folder, removed after the test.
class KeptFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random tag keeps test runs that go on at the same time out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() / ("figedit-kept-" + os::RandomTag());
    std::filesystem::create_directories(folder_);
  }
  // GoogleTest runs this after a failed ASSERT too, so the folder does not outlive a failing test.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& text, int age_seconds) {
    const std::filesystem::path path = folder_ / name;
    // The unnamed stream is closed at the end of this statement. That has to come before the time
    // is set, since a later flush would stamp the file with the present time again.
    std::ofstream(path, std::ios::binary) << text;
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age_seconds));
    return path.string();
  }
  std::vector<std::string> Left() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives entries in no set order, so they are sorted to be compared with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path folder_;
};

TEST_F(KeptFolderTest, PruningLeavesTheTenNewestSessionsAndOtherFiles) {
  const std::string drawn = "figedit recording 2\nseed 1\n0 mouse 0 1 1\n4 key 108\n";
  // Ages fall from 990 seconds for s101 to 890 for s111, so the highest number is the newest.
  // Adding 100 keeps the names at three digits, where sorting as text and by number agree.
  for (int i = 1; i <= 11; ++i) {
    Write("s" + std::to_string(100 + i) + ".figedit", drawn, 1000 - i * 10);
  }
  // One second old and so the newest file of all, but with only a pointer move in it: it must go,
  // and must not take one of the ten places.
  Write("nothing.figedit", "figedit recording 2\nseed 1\n0 mouse 0 1 1\n", 1);
  Write("notes.txt", "mine\n", 5000);
  std::vector<KeptFile> files;
  ASSERT_EQ(ReadKeptSessions(folder_.string(), files), 0);
  ASSERT_EQ(files.size(), 12u);  // notes.txt is no session
  const KeptSessions sessions(files);
  // The two are nothing.figedit, which has no action, and s101, the eleventh by age.
  EXPECT_EQ(PruneKeptSessions(folder_.string(), sessions), 2u);
  // Built in sorted order already, "n" before "s", to match what Left returns.
  std::vector<std::string> want = {"notes.txt"};
  for (int i = 2; i <= 11; ++i) want.push_back("s" + std::to_string(100 + i) + ".figedit");
  EXPECT_EQ(Left(), want);
  // The newest is the one written last.
  ASSERT_EQ(ReadKeptSessions(folder_.string(), files), 0);
  ASSERT_NE(KeptSessions(files).Newest(), nullptr);
  EXPECT_EQ(KeptSessions(files).Newest()->Name, "s111.figedit");
}

TEST_F(KeptFolderTest, AnActionFarIntoALargeFileIsFound) {
  // Over three megabytes of pointer moves, 18 bytes a line, put the one action at the very end,
  // far beyond the first block of any modest read buffer.
  std::string text = "figedit recording 2\nseed 1\n";
  while (text.size() < (std::size_t{3} << 20)) text += "1 mouse 0 320 240\n";
  EXPECT_FALSE(FileHasAction(Write("moves.figedit", text, 0)));
  text += "9 mouse 1 320 240";  // the last line, without its line break
  EXPECT_TRUE(FileHasAction(Write("pressed.figedit", text, 0)));
  // A file that cannot be opened gives false, the same answer as one with no action.
  EXPECT_FALSE(FileHasAction((folder_ / "missing.figedit").string()));
}

TEST_F(KeptFolderTest, ASessionHeldOpenIsNotPrunedAndLinksAreNoSessions) {
  Write("old.figedit", "figedit recording 2\nseed 1\n", 100);
  os::LockedOpen opened;
  // The lock is taken by this same process, and the folder scan must still report the file as
  // held.
  ASSERT_EQ(os::OpenLocked((folder_ / "old.figedit").string(), opened), 0);
  std::vector<KeptFile> files;
  ASSERT_EQ(ReadKeptSessions(folder_.string(), files), 0);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_FALSE(files[0].HasAction);
  // Held, as by another figedit drawing in it: it stays, though nothing is drawn in it yet.
  EXPECT_TRUE(files[0].Held);
  EXPECT_EQ(PruneKeptSessions(folder_.string(), KeptSessions(files)), 0u);
  // Held since it was looked at: still not removed.
  files[0].Held = false;
  EXPECT_EQ(PruneKeptSessions(folder_.string(), KeptSessions(files)), 0u);
  EXPECT_EQ(Left(), std::vector<std::string>{"old.figedit"});
  // Let go, it is pruned.
  os::CloseFile(opened.Handle);
  // Read again, because files still has the entry altered by hand above.
  ASSERT_EQ(ReadKeptSessions(folder_.string(), files), 0);
  EXPECT_EQ(PruneKeptSessions(folder_.string(), KeptSessions(files)), 1u);
  EXPECT_TRUE(Left().empty());
  if (!test::OnWindows()) {
    // The target holds an action, so the link would be listed as a session if it were followed.
    // The target's own name does not end in .figedit. The empty list also shows that a read
    // replaces what the vector held before.
    Write("target.txt", "figedit recording 2\nseed 1\n4 key 108\n", 0);
    std::filesystem::create_symlink(folder_ / "target.txt", folder_ / "link.figedit");
    ASSERT_EQ(ReadKeptSessions(folder_.string(), files), 0);
    EXPECT_TRUE(files.empty());
  }
}

TEST_F(KeptFolderTest, TheStateFolderIsMadeForThisUserAlone) {
  test::ScopedEnv state("XDG_STATE_HOME", (folder_ / "state").string().c_str());
  std::string folder;
  ASSERT_EQ(os::StateFolder(folder), 0);
  if (test::OnWindows()) return;  // the local application data folder, the user's own
  EXPECT_EQ(folder, (folder_ / "state" / "figedit").string());
  ASSERT_EQ(os::MakePrivateFolder(folder), 0);
  // Neither folder existed, so both the parent and figedit itself are made here, and each must be
  // open to its owner alone.
  for (const auto& made : {folder_ / "state", folder_ / "state" / "figedit"}) {
    // The mask leaves only the nine read, write and execute bits, so a set-group bit inherited
    // from the temporary folder does not fail the check.
    EXPECT_EQ(std::filesystem::status(made).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all)
        << made;
  }
  // One others may write in, or a link to a folder, is refused.
  std::filesystem::permissions(folder, std::filesystem::perms::group_write,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(os::MakePrivateFolder(folder), os::kNotPrivateFolder);
  std::filesystem::create_directory(folder_ / "real");
  // The real folder is private in itself, so the link is the one reason left for the refusal.
  std::filesystem::permissions(folder_ / "real", std::filesystem::perms::owner_all);
  std::filesystem::create_directory_symlink(folder_ / "real", folder_ / "linked");
  EXPECT_EQ(os::MakePrivateFolder((folder_ / "linked").string()), os::kNotPrivateFolder);
  // A relative XDG_STATE_HOME is ignored: HOME's folder is taken.
  test::ScopedEnv relative("XDG_STATE_HOME", "relative/state");
  test::ScopedEnv home("HOME", folder_.string().c_str());
  ASSERT_EQ(os::StateFolder(folder), 0);
  EXPECT_EQ(folder, (folder_ / ".local" / "state" / "figedit").string());
  // Asked while HOME is still the scratch folder, whose path is what "~" stands in for.
  EXPECT_EQ(os::ShownFolder(folder), "~/.local/state/figedit");
  // XDG_STATE_HOME is still the relative path, so without HOME there is nothing left to build a
  // folder from.
  test::ScopedEnv no_home("HOME", nullptr);
  EXPECT_EQ(os::StateFolder(folder), os::kNoStateFolder);
}

}  // namespace
}  // namespace figedit
