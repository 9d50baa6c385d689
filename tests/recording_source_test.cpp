// A recording opened for a replay: what the program says of a cut recording, of one made by
// another version and of one it cannot read; a pipe read whole, up to its limit; and a file
// that changes under the replay stops it with the line that now reads wrong.
#include "replay/recording_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "replay/replayer.h"
#include "tests/support/test_os.h"

namespace figedit {
namespace {

namespace fs = std::filesystem;

// Writes recordings into a folder made for the test, loads them with LoadRecording and checks both
// the result and the exact message. What loads is then replayed without a window by
// ReplayHeadless, from the same source and the summary the load produced. The source is therefore
// read twice, once to check it and once to play it, and the last two tests depend on this: a pipe
// must give its text again, and a file may have changed in between.
class RecordingSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name keep tests that run at the same time in separate
    // folders.
    folder_ = fs::temp_directory_path() /
              ("figedit-source-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    // The stream is a temporary that closes at the end of this statement, so the text is in the
    // file before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  fs::path folder_;
};

TEST_F(RecordingSourceTest, SaysWhatItReplaysAndWhy) {
  const std::string head = "figedit recording 1\nseed 3\n";
  const struct {
    const char* Name;
    std::string Text;
    LoadResult Result;
    std::string Says;  // all of what is said, after the path
  } cases[] = {
      {"whole", head + "1 key 108\nend 2\n", LoadResult::Loaded, ""},
      {"same version", FormatHeader(3) + "end 0\n", LoadResult::Loaded, ""},
      {"no end line", head + "1 key 108\n", LoadResult::Loaded,
       ": the recording was cut short after line 3 (it has no end line); replaying what it "
       "holds\n"},
      {"a cut last line", head + "1 key 108\n2 mou", LoadResult::Loaded,
       ": the recording was cut short after line 3 (it has no end line); replaying what it "
       "holds, without line 4, which was cut in half\n"},
      {"another version", "figedit recording 1\n# recorded by figedit 0.9\nseed 1\nend 0\n",
       LoadResult::Loaded,
       " was recorded by figedit '0.9' and is replayed by figedit " +
           std::string(ProgramVersion()) + "; what it shows may differ\n"},
      {"refused", head + "1 key 300\nend 1\n", LoadResult::Refused,
       ":3: the value '300' is not a whole number from 0 to 255\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Write("run.rec", c.Text);
    LoadedRecording loaded;
    std::ostringstream said;
    EXPECT_EQ(LoadRecording(path, loaded, said), c.Result);
    if (c.Says.empty()) {
      EXPECT_EQ(said.str(), "");
    } else {
      // Comparing with a std::string compares the text and not the two pointers.
      const std::string prefix = c.Name == std::string("another version")
                                     ? "figedit: warning: " + path
                                     : "figedit: " + path;
      EXPECT_EQ(said.str(), prefix + c.Says);
    }
    if (c.Result == LoadResult::Loaded) {
      // A recording without an end line must also play through to a normal exit, as a whole one
      // does.
      const ReplayResult result = ReplayHeadless(*loaded.Source, loaded.Summary, nullptr);
      EXPECT_EQ(result.ExitCode, 0);
      EXPECT_FALSE(result.Faulted);
    }
  }
}

TEST_F(RecordingSourceTest, WhatCannotBeReadIsSaidWithTheSystemsReason) {
  // One path does not exist and the other is a folder. The system's wording differs, so the check
  // stops at the start of the message.
  for (const std::string& path : {(folder_ / "missing.rec").string(), folder_.string()}) {
    LoadedRecording loaded;
    std::ostringstream said;
    EXPECT_EQ(LoadRecording(path, loaded, said), LoadResult::CannotRead) << path;
    EXPECT_EQ(said.str().rfind("figedit: cannot read the recording " + path + ": ", 0), 0u)
        << said.str();
  }
}

TEST_F(RecordingSourceTest, APipeIsReadWholeUpToItsLimit) {
  const std::string fifo = (folder_ / "pipe").string();
  if (!test::MakeFifo(fifo)) {
    // Failing to make a FIFO is accepted on Windows alone; elsewhere it fails the test instead of
    // skipping it.
    ASSERT_TRUE(test::OnWindows()) << "no FIFO made";
    GTEST_SKIP() << "no FIFOs on this system";
  }
  const auto feed = [&](const std::string& text) {
    // Opening a FIFO for writing waits until a reader opens it, so the writer needs its own
    // thread. The text is captured by copy because the thread can outlive the argument.
    return std::thread([fifo, text] { std::ofstream(fifo, std::ios::binary) << text; });
  };
  {
    std::thread writer = feed("figedit recording 1\nseed 9\n0 mouse 0 320 240\n2 key 114\nend 3\n");
    LoadedRecording loaded;
    std::ostringstream said;
    EXPECT_EQ(LoadRecording(fifo, loaded, said), LoadResult::Loaded) << said.str();
    writer.join();
    EXPECT_EQ(loaded.Summary.Seed, 9u);
    // The mouse line and the key line count as inputs, the end line does not.
    EXPECT_EQ(loaded.Summary.Inputs, 2u);
    // Read again by the replay's readers, from memory.
    const ReplayResult result = ReplayHeadless(*loaded.Source, loaded.Summary, nullptr);
    EXPECT_EQ(result.LastPass, 3u);
  }
  {
    // One byte over the limit, all line feeds.
    std::thread writer = feed(std::string(kMaxPipedRecording + 1, '\n'));
    LoadedRecording loaded;
    std::ostringstream said;
    EXPECT_EQ(LoadRecording(fifo, loaded, said), LoadResult::CannotRead);
    writer.join();  // the refusal comes with the last byte: all of it was read
    EXPECT_NE(said.str().find("at most 64 MiB; save it to a file first"), std::string::npos)
        << said.str();
  }
}

TEST_F(RecordingSourceTest, AFileChangedUnderTheReplayStopsItWithTheLine) {
  std::string text = "figedit recording 1\nseed 1\n0 mouse 0 320 240\n";
  // Three lines come before these, so the key of pass N stands on line N + 3.
  for (int pass = 1; pass <= 3000; ++pass) text += std::to_string(pass) + " key 9\n";
  text += "end 3001\n";
  const std::string path = Write("run.rec", text);
  LoadedRecording loaded;
  std::ostringstream said;
  ASSERT_EQ(LoadRecording(path, loaded, said), LoadResult::Loaded);
  // Checked whole; then a line far on changes before the replay reads it.
  {
    // Opening for both reading and writing keeps the file's contents instead of emptying it.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(text.find("2500 key 9")));
    // The new text is as long as the old, so the lines after it stay where they were.
    file << "2500 kex 9";
  }
  const ReplayResult result = ReplayHeadless(*loaded.Source, loaded.Summary, nullptr);
  EXPECT_TRUE(result.Faulted);
  EXPECT_EQ(result.Fault.Line, 2503u) << result.Fault.Message;
  // An upper bound, so the replay may also stop at an earlier pass.
  EXPECT_LE(result.LastPass, 2500u) << "the replay went on past the line";
}

}  // namespace
}  // namespace figedit
