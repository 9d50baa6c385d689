// Where screenshots go and what they are called: the pictures folder read safely from
// user-dirs.dirs, names by date and time that never overwrite, and a failure that says where.
#include "platform/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/graph.h"
#include "platform/headless/headless.h"

namespace figedit {
namespace {

TEST(ScreenshotTest, PicturesFolderFromUserDirs) {
  const struct {
    const char* Name;
    const char* Text;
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
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 7;
  t.tm_sec = 3;
  EXPECT_EQ(ScreenshotFileName(t), "figedit-2026-01-05_09-07-03.png");
  EXPECT_EQ(ScreenshotFileName(t, 2), "figedit-2026-01-05_09-07-03-2.png");
}

class ScreenshotFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() /
        ("figedit-shots-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  HeadlessDisplay display_;
  std::unique_ptr<Graph> graph_ = std::make_unique<Graph>(display_);
};

TEST_F(ScreenshotFileTest, EachShotGetsAFileOfItsOwn) {
  std::string error;
  std::set<std::string> paths;
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::string> path = SaveScreenshot(*graph_, folder_.string(), error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(std::filesystem::path(*path).parent_path(), folder_);
    EXPECT_GT(std::filesystem::file_size(*path), 0u);
    paths.insert(*path);
  }
  EXPECT_EQ(paths.size(), 3u) << "a screenshot overwrote another";
}

TEST_F(ScreenshotFileTest, AFolderThatCannotBeWrittenIsReportedWithThePath) {
  std::string error;
  const std::string missing = (folder_ / "gone").string();
  EXPECT_FALSE(SaveScreenshot(*graph_, missing, error));
  EXPECT_NE(error.find(missing + "/figedit-"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ScreenshotFileTest, FolderFromTheEnvironmentOrTheCurrentOne) {
  const char* saved = std::getenv("XDG_PICTURES_DIR");
  const std::string before = saved != nullptr ? saved : "";
  setenv("XDG_PICTURES_DIR", folder_.c_str(), 1);
  EXPECT_EQ(ScreenshotFolder(), folder_.string());
  // A folder that does not exist is no place for them: the current one is.
  setenv("XDG_PICTURES_DIR", (folder_ / "gone").c_str(), 1);
  EXPECT_EQ(ScreenshotFolder(), ".");
  // Without the variable, the user's configuration names it.
  unsetenv("XDG_PICTURES_DIR");
  const char* saved_config = std::getenv("XDG_CONFIG_HOME");
  const std::string config_before = saved_config != nullptr ? saved_config : "";
  std::ofstream(folder_ / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << folder_.string() << "\"\n";
  setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  EXPECT_EQ(ScreenshotFolder(), folder_.string());
  if (saved_config != nullptr) {
    setenv("XDG_CONFIG_HOME", config_before.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  if (saved != nullptr) {
    setenv("XDG_PICTURES_DIR", before.c_str(), 1);
  } else {
    unsetenv("XDG_PICTURES_DIR");
  }
}

}  // namespace
}  // namespace figedit
