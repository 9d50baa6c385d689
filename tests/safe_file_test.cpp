// Files replaced whole or not at all: a planted link is never written through, a failure
// leaves the old file as it was and no temporary file behind, and the reason is named.
// Small configuration files are read only when they are regular files of a sane size.
#include "platform/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/png.h"
#include "tests/support/file_contents.h"
#include "tests/support/file_size_limit.h"

namespace figedit {
namespace {

namespace fs = std::filesystem;

// The stream opens with truncation, so text already at the path is replaced, and a link there
// would be followed. The temporary stream is closed at the end of the statement, so the whole text
// can be read back on the next line.
void Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Gives each test an empty folder to plant links, devices and old files in. The tests list this
// folder to prove that no temporary file stayed behind, so nothing unrelated may be put into it.
class SafeFileTest : public ::testing::Test {
 protected:
  // The process id keeps test programs running side by side apart, and the test's name does the
  // same within one program. Process ids come round again, so a folder left by a run that died
  // before TearDown is removed first.
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("figedit-safe-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // One test takes the write permission off the folder. The owner's rights are added back first,
    // as without them remove_all could not delete entries inside it.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }

  fs::path folder_;
};

TEST_F(SafeFileTest, WritingAPictureNeverFollowsALinkAndKeepsTheOldFileOnFailure) {
  // Declared before the graph built on it, so it is destroyed after the graph.
  HeadlessDisplay display;
  const auto graph = std::make_unique<Graph>(display);
  const fs::path victim = folder_ / "victim";
  const std::string old_picture = "the old picture";
  // One scene and its expected outcome. The scene is a function because it has to be set up inside
  // the loop, just before the write. All scenes share one folder, so each uses a file name of its
  // own.
  struct Case {
    const char* Name;
    // Sets the scene; returns the path to write.
    std::function<std::string()> Given;
    bool Written;
    std::string ReasonHas;  // in the error, when not written
  };
  const Case cases[] = {
      {"a new file", [&] { return (folder_ / "new.png").string(); }, true, ""},
      {"an existing file is replaced whole",
       [&] {
         Put(folder_ / "old.png", old_picture);
         return (folder_ / "old.png").string();
       },
       true, ""},
      {"a link at the target is replaced, its target left alone",
       [&] {
         fs::create_symlink(victim, folder_ / "link.png");
         return (folder_ / "link.png").string();
       },
       true, ""},
      {"a dangling link at the target creates nothing where it points",
       [&] {
         fs::create_symlink(folder_ / "nowhere", folder_ / "dangling.png");
         return (folder_ / "dangling.png").string();
       },
       true, ""},
      {"a folder that is not there", [&] { return (folder_ / "gone" / "x.png").string(); }, false,
       "No such file or directory"},
      {"a folder at the target",
       [&] {
         fs::create_directory(folder_ / "folder.png");
         return (folder_ / "folder.png").string();
       },
       false, "directory"},
      {"the disk fills up: the old file stays",
       [&] {
         Put(folder_ / "full.png", old_picture);
         return (folder_ / "full.png").string();
       },
       false, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Written afresh for each case, so damage done in one case is not reported again in the next.
    Put(victim, "the victim");
    const std::string path = c.Given();
    std::string error;
    bool written = false;
    {
      // The last case runs out of room after a few hundred bytes.
      std::unique_ptr<FileSizeLimit> full;
      // The limit is chosen by the case's name. If that case is renamed without these words, the
      // write runs without a limit and the expected failure does not come.
      if (std::string(c.Name).find("fills up") != std::string::npos) {
        full = std::make_unique<FileSizeLimit>(300);
      }
      // Runs inside the block so that the limit object is gone before the checks below and the
      // next case's Put.
      written = WritePng(*graph, path, error);
    }
    EXPECT_EQ(written, c.Written) << error;
    EXPECT_EQ(Contents(victim), "the victim") << "a link was written through";
    EXPECT_FALSE(fs::exists(folder_ / "nowhere"));
    if (c.Written) {
      // symlink_status looks at the path itself, not at what it points to. A link still standing
      // at the target therefore fails here, even if it leads to a regular file.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
      // A PNG starts with the byte 0x89 followed by the letters PNG, so the letters are characters
      // 1 to 3.
      EXPECT_EQ(Contents(path).substr(1, 3), "PNG");
    } else {
      EXPECT_NE(error.find(c.ReasonHas), std::string::npos) << error;
      // Of the failing cases, only the full disk has a regular file at the target. The missing
      // folder and the folder at the target have no old picture to compare.
      if (fs::is_regular_file(path)) {
        EXPECT_EQ(Contents(path), old_picture);
      }
    }
    for (const std::string& name : Names(folder_)) {
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << "left behind: " << name;
    }
  }
}

TEST_F(SafeFileTest, AFolderThatCannotBeWrittenIsNamedAsSuch) {
  HeadlessDisplay display;
  const auto graph = std::make_unique<Graph>(display);
  std::vector<std::string> targets;
  // Root may write in any folder of ours; sysfs refuses everyone new files.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  // access tells whether the permission change has any effect for this user. Root passes the check
  // in spite of it, and the folder is then left out, as a write there would succeed.
  if (access(folder_.c_str(), W_OK) != 0) targets.push_back((folder_ / "x.png").string());
  if (fs::is_directory("/sys")) targets.push_back("/sys/figedit-test.png");
  if (targets.empty()) GTEST_SKIP() << "no folder here refuses to be written";
  for (const std::string& target : targets) {
    std::string error;
    EXPECT_FALSE(WritePng(*graph, target, error)) << target;
    // The first letter is left out so that the match does not depend on its case.
    EXPECT_NE(error.find("ermission denied"), std::string::npos) << target << ": " << error;
    // The folder kept its search permission, so exists can still look inside it.
    EXPECT_FALSE(fs::exists(target));
  }
}

TEST_F(SafeFileTest, ADeviceIsWrittenAsItIsNeverReplaced) {
  HeadlessDisplay display;
  const auto graph = std::make_unique<Graph>(display);
  std::string error;
  EXPECT_TRUE(WritePng(*graph, "/dev/null", error)) << error;
  // A temporary file renamed over the device would have left a regular file here.
  EXPECT_FALSE(fs::is_regular_file("/dev/null"));
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(WritePng(*graph, "/dev/full", error)) << "a full disk";
    // Compared whole: the error is the system's reason alone, with no path in front of it.
    EXPECT_EQ(error, "No space left on device");
    EXPECT_TRUE(fs::is_character_file("/dev/full")) << "the device was replaced";
  }
  // A FIFO is written into, for a reader at its other end.
  const fs::path fifo = folder_ / "pipe.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader opens first and without blocking, so this open returns although no writer exists
  // yet, and the writer then finds a reader waiting. Nothing is read until WritePng returns, so
  // the whole picture has to fit in the pipe's buffer.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(WritePng(*graph, fifo.string(), error)) << error;
  char head[4] = {};
  EXPECT_EQ(read(reader, head, sizeof head), 4);
  EXPECT_EQ(std::string(head + 1, 3), "PNG");
  close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(SafeFileTest, TheTemporaryFileIsNewHiddenAndUnpredictable) {
  const std::string target = (folder_ / "out.rec").string();
  std::string second_temp;
  // Lives outside the block while the second file lives inside it, so both ways of dropping a file
  // are tested: the second goes at the closing brace, the first through Abandon.
  ReplacingFile first;
  {
    ReplacingFile second;
    ASSERT_TRUE(first.Open(target)) << first.Error();
    ASSERT_TRUE(second.Open(target)) << second.Error();
    second_temp = second.TempPath();
    // Both files were opened for the same target, so a temporary name made from the target alone
    // would be the same twice.
    EXPECT_NE(first.TempPath(), second_temp);
    EXPECT_EQ(fs::path(first.TempPath()).parent_path(), folder_);
    EXPECT_EQ(fs::path(first.TempPath()).filename().string().front(), '.');
    EXPECT_FALSE(fs::exists(target)) << "nothing shows at the target before the commit";
    struct stat info {};
    // lstat does not follow links, so a link at the temporary name would show up as a link and
    // fail the next check.
    ASSERT_EQ(lstat(second_temp.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
  }
  // Dropped without a commit, by Abandon or going out of scope: the temporary files go, and
  // the target never appears.
  EXPECT_FALSE(fs::exists(second_temp));
  first.Abandon();
  EXPECT_FALSE(fs::exists(first.TempPath()));
  EXPECT_TRUE(Names(folder_).empty());
}

// Walks the order Open, Write, Publish, Write, Close. Up to Publish the text gathers under the
// temporary name and the old recording stays readable; afterwards the same open file goes on
// growing at the target.
TEST_F(SafeFileTest, APublishedFileGrowsUnderItsRealName) {
  const fs::path target = folder_ / "run.rec";
  Put(target, "an older recording");
  ReplacingFile file;
  ASSERT_TRUE(file.Open(target.string()));
  ASSERT_TRUE(file.Write("header\n"));
  EXPECT_EQ(Contents(target), "an older recording") << "not replaced before it is published";
  ASSERT_TRUE(file.Publish()) << file.Error();
  EXPECT_EQ(Contents(target), "header\n");
  ASSERT_TRUE(file.Write("1 key 108\n"));
  // Read while the file is still open, so the check fails if Write holds text back until Close.
  EXPECT_EQ(Contents(target), "header\n1 key 108\n") << "each write reaches the file at once";
  EXPECT_TRUE(file.Close()) << file.Error();
  EXPECT_EQ(Names(folder_), std::vector<std::string>{"run.rec"});
}

TEST_F(SafeFileTest, AFolderAtTheTargetIsRefusedBeforeAnythingIsWritten) {
  const fs::path target = folder_ / "run.rec";
  fs::create_directory(target);
  ReplacingFile file;
  EXPECT_FALSE(file.Open(target.string()));
  EXPECT_NE(file.Error().find("directory"), std::string::npos) << file.Error();
  // The folder itself is the single entry, so the refused Open left no temporary file beside it.
  EXPECT_EQ(Names(folder_), std::vector<std::string>{"run.rec"});
  EXPECT_TRUE(fs::is_directory(target));
}

// A taken name makes CommitNew fail without losing the text, so one written file can be offered to
// name after name. Here a.png is a file and b.png a dangling link, both refused, and c.png takes
// the text.
TEST_F(SafeFileTest, CommitNewNeverReplacesAndWaitsForAnotherName) {
  const fs::path taken = folder_ / "a.png";
  const fs::path link = folder_ / "b.png";
  const fs::path free = folder_ / "c.png";
  Put(taken, "taken");
  fs::create_symlink(folder_ / "nowhere", link);
  ReplacingFile file;
  ASSERT_TRUE(file.OpenTemp(taken.string()));
  ASSERT_TRUE(file.Write("new"));
  EXPECT_FALSE(file.CommitNew(taken.string()));
  // Exists tells a taken name, where trying another one makes sense, from other failures.
  EXPECT_TRUE(file.Exists()) << file.Error();
  EXPECT_FALSE(file.CommitNew(link.string())) << "a dangling link takes its name too";
  EXPECT_TRUE(file.Exists());
  ASSERT_TRUE(file.CommitNew(free.string())) << file.Error();
  EXPECT_EQ(file.Path(), free.string());
  EXPECT_EQ(Contents(taken), "taken");
  // Creating the file through the dangling link would have made this one.
  EXPECT_FALSE(fs::exists(folder_ / "nowhere"));
  EXPECT_EQ(Contents(free), "new");
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
}

TEST_F(SafeFileTest, SmallConfigurationFilesAreReadOnlyWhenRegularAndSmall) {
  Put(folder_ / "plain", "XDG_PICTURES_DIR=\"$HOME/P\"\n");
  fs::create_symlink(folder_ / "plain", folder_ / "link-to-plain");
  // 5000 bytes is over the limit of 4096 passed below.
  Put(folder_ / "big", std::string(5000, 'x'));
  ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  // The link leads to a device that yields bytes without end, so the refusal must come from the
  // kind of file, not from reading up to its end.
  fs::create_symlink("/dev/zero", folder_ / "zero");
  const struct {
    const char* Name;
    bool Read;
    const char* ErrorHas;
  } cases[] = {
      {"plain", true, ""},
      {"link-to-plain", true, ""},
      {"big", false, "larger than 4096 bytes"},
      {"fifo", false, "not a regular file"},
      {"zero", false, "not a regular file"},
      {"missing", false, "No such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A marker that shows whether a failed read changed the caller's text.
    std::string text = "untouched";
    std::string error;
    EXPECT_EQ(ReadSmallRegularFile((folder_ / c.Name).string(), 4096, text, error), c.Read);
    if (c.Read) {
      EXPECT_EQ(text, "XDG_PICTURES_DIR=\"$HOME/P\"\n");
    } else {
      EXPECT_EQ(text, "untouched");
      EXPECT_NE(error.find(c.ErrorHas), std::string::npos) << error;
    }
  }
}

TEST_F(SafeFileTest, SameFileSeesThroughLinksAndSpellings) {
  const fs::path file = folder_ / "bug.rec";
  Put(file, "x");
  fs::create_symlink(file, folder_ / "soft.rec");
  fs::create_hard_link(file, folder_ / "hard.rec");
  // Holds the same text as bug.rec, so a comparison by contents would wrongly call them one file.
  Put(folder_ / "other.rec", "x");
  const std::string f = file.string();
  EXPECT_TRUE(SameFile(f, f));
  // Joining paths does not tidy them, so the dot stays in the string and the two spellings differ.
  EXPECT_TRUE(SameFile(f, (folder_ / "." / "bug.rec").string()));
  EXPECT_TRUE(SameFile(f, (folder_ / "soft.rec").string()));
  EXPECT_TRUE(SameFile(f, (folder_ / "hard.rec").string()));
  EXPECT_FALSE(SameFile(f, (folder_ / "other.rec").string()));
  // Nothing exists at this path, and the answer is a plain false.
  EXPECT_FALSE(SameFile(f, (folder_ / "new.png").string()));
}

}  // namespace
}  // namespace figedit
