// The file a run is recorded into: each line is in the file as soon as the recorder wrote it,
// an old recording is replaced only once the run has started, and a disk that fills leaves
// whole lines only.
#include "replay/recording_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "replay/recorder.h"
#include "tests/support/file_contents.h"
#include "tests/support/file_size_limit.h"

namespace figedit {
namespace {

namespace fs = std::filesystem;

class RecordingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("figedit-recording-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(RecordingFileTest, ARunThatCrashesOnAKeyLeavesThatKeyInTheFile) {
  const fs::path path = folder_ / "crash.rec";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RecordingFile file;
    if (!file.Open(path.string()) || !file.Publish()) std::_Exit(3);
    PassClock clock;
    Recorder recorder(file.Stream(), clock, 5);
    ScriptedKeyboard keys;
    RecordingKeyboard keyboard(keys, recorder);
    clock.BeginPass();
    keys.TypeText("l");
    keyboard.ReadKey();
    // The editor crashes acting on the key: nothing else runs, no end line is written.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
  EXPECT_EQ(Contents(path), FormatHeader(5) + "1 key 108\n");
}

TEST_F(RecordingFileTest, AnOldRecordingIsReplacedOnlyOnceTheRunHasStarted) {
  const fs::path path = folder_ / "run.rec";
  const std::string old = "figedit recording 1\nseed 1\nend 0\n";
  std::ofstream(path, std::ios::binary) << old;
  {
    RecordingFile file;
    ASSERT_TRUE(file.Open(path.string())) << file.Error();
    file.Stream() << "figedit recording 1\nseed 2\n" << std::flush;
    EXPECT_EQ(Contents(path), old) << "written over before the run started";
    EXPECT_EQ(Names(folder_).size(), 2u) << "no temporary file beside it";
    // The run could not start.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(Contents(path), old);
    EXPECT_EQ(Names(folder_), std::vector<std::string>{"run.rec"});
  }
  {
    RecordingFile file;
    ASSERT_TRUE(file.Open(path.string())) << file.Error();
    file.Stream() << "figedit recording 1\nseed 2\n" << std::flush;
    ASSERT_TRUE(file.Publish()) << file.Error();
    EXPECT_EQ(Contents(path), "figedit recording 1\nseed 2\n");
    file.Stream() << "end 0\n" << std::flush;
    EXPECT_EQ(Contents(path), "figedit recording 1\nseed 2\nend 0\n") << "a write after it";
    EXPECT_TRUE(file.Close()) << file.Error();
    EXPECT_EQ(Names(folder_), std::vector<std::string>{"run.rec"});
  }
}

TEST_F(RecordingFileTest, ADiskThatFillsLeavesWholeLinesAndSaysWhy) {
  const fs::path path = folder_ / "full.rec";
  RecordingFile file;
  ASSERT_TRUE(file.Open(path.string())) << file.Error();
  ASSERT_TRUE(file.Publish()) << file.Error();
  const std::string line = "12 mouse 1 300 200\n";  // 19 bytes
  {
    // Room for two lines and half of the third.
    const FileSizeLimit limit(2 * line.size() + 9);
    for (int i = 0; i < 5; ++i) file.Stream() << line << std::flush;
  }
  EXPECT_FALSE(file.Stream()) << "the stream took a line the file did not";
  EXPECT_EQ(file.Error(), "File too large");
  EXPECT_EQ(Contents(path), line + line) << "a half line is left";
  file.Close();
}

}  // namespace
}  // namespace figedit
