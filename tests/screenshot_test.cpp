// Where screenshots go and what they are called: the pictures folder read safely from
// user-dirs.dirs, names by date and time that never overwrite, and a failure that says where.
#include "platform/screenshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_os.h"

namespace figedit {
namespace {

// Each case gives the file's text and the folder expected from it, with /home/ann as the home. A
// leading $HOME is replaced, so $HOME/Pictures becomes /home/ann/Pictures, while $HOME alone means
// that no folder is set. The last setting counts even when it turns the folder off: /a followed by
// $HOME gives nothing, not /a.
TEST(ScreenshotTest, PicturesFolderFromUserDirs) {
  const struct {
    const char* Name;
    const char* Text;
    // Empty when the text names no folder that can be used.
    std::optional<std::string> Want;
  } cases[] = {
      {"home relative", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
      {"absolute", "XDG_PICTURES_DIR=\"/srv/pics\"\n", "/srv/pics"},
      {"among others, with comments",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\r\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
       "/home/ann/Bilder"},
      {"the last one wins", "XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"\n", "/b"},
      {"none named", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
      {"empty file", "", std::nullopt},
      {"turned off", "XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},
      {"turned off, no slash", "XDG_PICTURES_DIR=\"$HOME\"\n", std::nullopt},
      {"a later line turns it off", "XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"$HOME\"\n",
       std::nullopt},
      // Shell syntax beyond the plain forms is never expanded or run.
      {"command substitution", "XDG_PICTURES_DIR=\"$(rm -rf ~)\"\n", std::nullopt},
      {"backticks", "XDG_PICTURES_DIR=\"/tmp/`id`\"\n", std::nullopt},
      {"another variable", "XDG_PICTURES_DIR=\"$HOME/$USER\"\n", std::nullopt},
      {"a variable like HOME", "XDG_PICTURES_DIR=\"$HOMEDIR/x\"\n", std::nullopt},
      {"unquoted", "XDG_PICTURES_DIR=/srv/pics\n", std::nullopt},
      {"relative", "XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},
      {"escaped quote", "XDG_PICTURES_DIR=\"/a\\\"b\"\n", std::nullopt},
      {"commented out", "# XDG_PICTURES_DIR=\"/a\"\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(PicturesDirFromUserDirs(c.Text, "/home/ann"), c.Want);
  }
  EXPECT_EQ(PicturesDirFromUserDirs("XDG_PICTURES_DIR=\"$HOME/P\"\n", ""), std::nullopt)
      << "without a home, $HOME cannot be put in";
}

TEST(ScreenshotTest, NamesByDateAndTime) {
  // Zeroed first, so the fields not set below hold no stray values.
  std::tm t{};
  // A tm counts years from 1900 and months from 0, so 126 and 0 stand for January 2026. The
  // expected name shows the month as 01 and pads each part to two digits.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 7;
  t.tm_sec = 3;
  EXPECT_EQ(ScreenshotFileName(t), "figedit-2026-01-05_09-07-03.png");
  // The number goes after the time, which tells apart shots taken within one second.
  EXPECT_EQ(ScreenshotFileName(t, 2), "figedit-2026-01-05_09-07-03-2.png");
}

// Gives each test a fresh folder and a graph to take pictures of. Tests that plant files or links
// empty the folder again for each case.
class ScreenshotFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() /
        ("figedit-shots-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run that stopped before TearDown may have left under the same name.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  // Must stay above graph_: members are built in the order they are declared, and graph_ is built
  // from this display.
  HeadlessDisplay display_;
  std::unique_ptr<Graph> graph_ = std::make_unique<Graph>(display_);
};

TEST_F(ScreenshotFileTest, EachShotGetsAFileOfItsOwn) {
  std::string error;
  std::set<std::string> paths;
  // Three shots in a row usually fall within one second, so the date and time alone would give
  // them the same name.
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::string> path = SaveScreenshot(*graph_, folder_.string(), error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(std::filesystem::path(*path).parent_path(), folder_);
    EXPECT_GT(std::filesystem::file_size(*path), 0u);
    paths.insert(*path);
  }
  // A set keeps equal paths once, so a reused name would make it smaller than three.
  EXPECT_EQ(paths.size(), 3u) << "a screenshot overwrote another";
}

// The names a screenshot taken now could get, and its old hidden temporary names: a few
// seconds either side, so that a slow run still meets them.
std::vector<std::string> NamesAroundNow(int n, bool temporary) {
  std::vector<std::string> names;
  const std::time_t now = std::time(nullptr);
  // Covers 11 seconds, both ends included: with now at 100, the names for 98 to 108.
  for (std::time_t t = now - 2; t <= now + 8; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    const std::string name = ScreenshotFileName(local, n);
    // The temporary form is hidden by a leading dot and ends in .part.
    names.push_back(temporary ? "." + name + ".part" : name);
  }
  return names;
}

// Plants a file or link at each name a shot could take in the next seconds, takes one shot, then
// checks three things: the victim's text, each planted entry, and that the new picture is a
// regular file under some other name.
TEST_F(ScreenshotFileTest, PlantedLinksAndFilesAreNeverWrittenThroughOrReplaced) {
  const std::filesystem::path victim = folder_ / "victim";
  const struct {
    const char* Name;
    int N;           // the n of the names planted at
    bool Temporary;  // at the hidden temporary names rather than the screenshot's own
    bool Dangling;   // a link to where nothing is yet, rather than to the victim
    bool File;       // a file of someone else's rather than a link
  } cases[] = {
      {"links at the predictable temporary names", 1, true, false, false},
      {"dangling links at the temporary names", 1, true, true, false},
      {"links at the screenshot's names", 1, false, false, false},
      {"dangling links at the screenshot's names", 1, false, true, false},
      {"dangling links at the second names too", 2, false, true, false},
      {"files at the screenshot's names", 1, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Names planted for the case before would still be taken, so each case starts from an empty
    // folder.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::ofstream(victim) << "the victim";
    std::vector<std::string> planted;
    // Plants at each n up to N. With N at 2 that is 22 links, for 11 seconds and two names each,
    // and the shot has to move on to a further name.
    for (int n = 1; n <= c.N; ++n) {
      for (const std::string& name : NamesAroundNow(n, c.Temporary)) {
        const std::filesystem::path at = folder_ / name;
        if (c.File) {
          std::ofstream(at) << "someone else's";
        } else {
          // A dangling link points to its own name with nothing- in front. If a write went through
          // the link, a file of that name would appear in the folder, which the loop at the end
          // looks for.
          std::filesystem::create_symlink(c.Dangling ? folder_ / ("nothing-" + name) : victim, at);
        }
        planted.push_back(at.string());
      }
    }
    std::string error;
    const std::optional<std::string> path = SaveScreenshot(*graph_, folder_.string(), error);
    // A taken name is no reason to fail: the shot must still be saved.
    ASSERT_TRUE(path) << error;
    std::ifstream read_victim(victim);
    std::string victim_text;
    std::getline(read_victim, victim_text);
    EXPECT_EQ(victim_text, "the victim") << "a link was written through";
    for (const std::string& at : planted) {
      EXPECT_NE(at, *path);
      if (c.File) {
        // The planted text is 14 bytes long, so a picture written over it would change the size.
        EXPECT_EQ(std::filesystem::file_size(at), 14u) << at << " was overwritten";
      } else {
        EXPECT_TRUE(std::filesystem::is_symlink(at)) << at << " was replaced";
      }
    }
    // Looks at the path itself without following it, so a link in the picture's place does not
    // pass.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(*path)));
    EXPECT_GT(std::filesystem::file_size(*path), 0u);
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      // The first 8 characters are exactly the nothing- prefix. The planted links carry other
      // names, so an entry with this prefix was made by writing through one of them.
      EXPECT_TRUE(entry.is_symlink() || name.substr(0, 8) != "nothing-") << name << " created";
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << "left behind: " << name;
    }
  }
}

TEST_F(ScreenshotFileTest, AFullDiskLeavesNoFileAndSaysWhy) {
  std::string error;
  {
    // A picture needs more than 300 bytes, so the write fails partway. The block ends the limit's
    // life before the checks.
    FileSizeLimit full(300);
    EXPECT_FALSE(SaveScreenshot(*graph_, folder_.string(), error));
  }
  // The error names the folder and the start of the file name, and the next check looks for the
  // system's reason in the same text.
  EXPECT_NE(error.find(folder_.string() + "/figedit-"), std::string::npos) << error;
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  // Neither part of a picture nor a temporary file may remain.
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(ScreenshotFileTest, AFolderThatCannotBeWrittenIsReportedWithThePath) {
  std::string error;
  const std::string missing = (folder_ / "gone").string();
  EXPECT_FALSE(SaveScreenshot(*graph_, missing, error));
  const std::string in_missing = (std::filesystem::path(missing) / "figedit-").string();
  EXPECT_NE(error.find(in_missing), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(missing));
  // The reason goes to the window's title: a folder's name that would turn it backwards or
  // hold a control byte shows escaped.
  const std::string odd = (folder_ / "gone\xe2\x80\xae\x1b[2J").string();
  EXPECT_FALSE(SaveScreenshot(*graph_, odd, error));
  EXPECT_NE(error.find("gone\\u202e\\x1b[2J/figedit-"), std::string::npos) << error;
  EXPECT_EQ(error.find("\xe2\x80\xae"), std::string::npos) << error;
}

TEST_F(ScreenshotFileTest, FolderFromTheEnvironmentOrTheCurrentOne) {
  {
    // Each setting has a block of its own, so the two values are not in force together.
    const test::ScopedEnv pictures("XDG_PICTURES_DIR", folder_.string().c_str());
    EXPECT_EQ(ScreenshotFolder(), folder_.string());
  }
  {
    // A folder that does not exist is no place for them: the current one is.
    const test::ScopedEnv pictures("XDG_PICTURES_DIR", (folder_ / "gone").string().c_str());
    EXPECT_EQ(ScreenshotFolder(), ".");
  }
}

TEST_F(ScreenshotFileTest, FolderFromTheUsersConfiguration) {
  // Given no value, so that a pictures folder set on the machine running the test does not answer
  // in place of the file.
  const test::ScopedEnv pictures("XDG_PICTURES_DIR", nullptr);
  // The user's configuration names it.
  std::ofstream(folder_ / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << folder_.string() << "\"\n";
  // Points the search for user-dirs.dirs at the test's folder and stays in force for all the
  // checks below.
  const test::ScopedEnv config("XDG_CONFIG_HOME", folder_.string().c_str());
  EXPECT_EQ(ScreenshotFolder(), folder_.string());
  // A user-dirs.dirs that is a FIFO (it would block) or a link to a device (it never ends)
  // is not read at all.
  std::filesystem::remove(folder_ / "user-dirs.dirs");
  ASSERT_EQ(mkfifo((folder_ / "user-dirs.dirs").c_str(), 0600), 0);
  // Opening a FIFO in the plain way waits for a writer, and none comes here, so a wrong read would
  // hang the test.
  EXPECT_EQ(ScreenshotFolder(), ".");
  std::filesystem::remove(folder_ / "user-dirs.dirs");
  std::filesystem::create_symlink("/dev/zero", folder_ / "user-dirs.dirs");
  EXPECT_EQ(ScreenshotFolder(), ".");
  // Nor is one far larger than such a file can be.
  std::filesystem::remove(folder_ / "user-dirs.dirs");
  {
    // The block closes the stream, so the whole file is written out before ScreenshotFolder looks
    // at it.
    std::ofstream big(folder_ / "user-dirs.dirs");
    // The first line is a valid setting followed by 1,048,576 filler characters. Reading just the
    // beginning would still find the folder, so the answer below shows that the file is refused as
    // a whole.
    big << "XDG_PICTURES_DIR=\"" << folder_.string() << "\"\n" << std::string(1 << 20, '#');
  }
  EXPECT_EQ(ScreenshotFolder(), ".");
}

}  // namespace
}  // namespace figedit
