// Files on Windows: what the POSIX tests check with links, FIFOs and file size limits, here
// with the system's own means. A file replaced whole, a taken name never replaced, a device
// written as it is, a folder or a device never read as a file, names in any script, and the
// screenshots' folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/png.h"
#include "platform/safe_file.h"
#include "platform/screenshot.h"
#include "tests/support/test_os.h"

namespace figedit {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder of its own under the system's temporary directory, named after the test,
// emptied before it and removed after it. The tests write through the program's file functions and
// then look from outside: Read fetches the bytes with a standard stream, and Entries counts what
// the folder holds, which shows up a temporary file left behind. Paths inside the folder come from
// In as narrow strings.
class WindowsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              (std::string("figedit-win-") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left its folder; without this, old files would spoil the
    // counts from Entries. A folder that does not exist is no error here.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  // The test body's locals are destroyed before this runs, which matters on Windows, where a file
  // still open usually cannot be deleted.
  void TearDown() override { fs::remove_all(folder_); }

  // u8path reads the name as UTF-8 whatever the code page, but string() converts back to the
  // narrow encoding, so names beyond ASCII rely on that being UTF-8 too.
  std::string In(const std::string& name) const { return (folder_ / fs::u8path(name)).string(); }
  std::string Read(const std::string& path) const {
    // Binary mode keeps line ends as they are on disk, so a "\r\n" would not pass for "\n". A file
    // that cannot be opened reads as empty text, not as an error.
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in the folder besides the ones expected.
  int Entries() const {
    // Counts every direct entry, the expected ones included; a subfolder counts as one, and its
    // contents are not visited.
    return static_cast<int>(std::distance(fs::directory_iterator(folder_), {}));
  }

  fs::path folder_;
};

TEST_F(WindowsFilesTest, AFileIsReplacedWholeAndNoTemporaryFileStays) {
  const std::string path = In("picture.png");
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(path, "old", error)) << error;
  // The first call had no file to replace; this one meets an existing file, which is the case
  // under test.
  ASSERT_TRUE(WriteFileReplacing(path, "new content", error)) << error;
  EXPECT_EQ(Read(path), "new content");
  EXPECT_EQ(Entries(), 1) << "a temporary file was left";
}

TEST_F(WindowsFilesTest, ATakenNameIsNeverReplacedByCommitNew) {
  const std::string path = In("shot.png");
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(path, "first", error)) << error;
  ReplacingFile file;
  ASSERT_TRUE(file.OpenTemp(path)) << file.Error();
  ASSERT_TRUE(file.Write("second"));
  EXPECT_FALSE(file.CommitNew(path));
  // Tells a taken name apart from other reasons for the commit to fail.
  EXPECT_TRUE(file.Exists()) << file.Error();
  EXPECT_EQ(Read(path), "first");
  // The same object is committed again without a new Write, so the refused attempt must have kept
  // the data.
  ASSERT_TRUE(file.CommitNew(In("shot-2.png"))) << file.Error();
  EXPECT_EQ(Read(In("shot-2.png")), "second");
  EXPECT_EQ(Entries(), 2);
}

TEST_F(WindowsFilesTest, APublishedFileGrowsUnderItsRealName) {
  ReplacingFile file;
  ASSERT_TRUE(file.Open(In("run.rec"))) << file.Error();
  ASSERT_TRUE(file.Write("line 1\n"));
  ASSERT_TRUE(file.Publish()) << file.Error();
  // Publish gives the file its real name but does not end it: later writes must land in that same
  // file, up to Close.
  ASSERT_TRUE(file.Write("line 2\n"));
  ASSERT_TRUE(file.Close()) << file.Error();
  EXPECT_EQ(Read(In("run.rec")), "line 1\nline 2\n");
  EXPECT_EQ(Entries(), 1);
}

TEST_F(WindowsFilesTest, TheNullDeviceIsWrittenAsItIsAndNeverReadAsAFile) {
  HeadlessDisplay display;
  const auto graph = std::make_unique<Graph>(display);
  std::string error;
  EXPECT_TRUE(WritePng(*graph, test::NullDevice(), error)) << error;
  EXPECT_EQ(Entries(), 0);

  std::string text;
  EXPECT_FALSE(ReadSmallRegularFile(test::NullDevice(), 100, text, error));
  EXPECT_FALSE(ReadSmallRegularFile(folder_.string(), 100, text, error)) << "a folder";
  ASSERT_TRUE(WriteFileReplacing(In("big.txt"), std::string(200, 'x'), error)) << error;
  EXPECT_FALSE(ReadSmallRegularFile(In("big.txt"), 100, text, error)) << "too big";
  // The limit is inclusive: the file's 200 bytes are refused with a limit of 100 and accepted with
  // exactly 200.
  EXPECT_TRUE(ReadSmallRegularFile(In("big.txt"), 200, text, error)) << error;
  EXPECT_EQ(text.size(), 200u);
}

TEST_F(WindowsFilesTest, NamesInAnyScriptAreWrittenAndRead) {
  // The program's code page is UTF-8, so narrow paths carry any name.
  const std::string path = In("тест.png");
  HeadlessDisplay display;
  const auto graph = std::make_unique<Graph>(display);
  std::string error;
  ASSERT_TRUE(WritePng(*graph, path, error)) << error;
  // The wide literal spells the same name without the narrow encoding. A name garbled in
  // conversion could still be written and read back through the same narrow path, and only this
  // check would notice.
  EXPECT_TRUE(fs::exists(folder_ / fs::path(L"\u0442\u0435\u0441\u0442.png")));
  std::string text;
  EXPECT_TRUE(ReadSmallRegularFile(path, 1 << 20, text, error)) << error;
  // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
  EXPECT_EQ(text.substr(1, 3), "PNG");
}

TEST_F(WindowsFilesTest, ScreenshotsGoToThePicturesKnownFolderUnlessTheEnvironmentSaysElse) {
  {
    // The braces end this object's life before the second ScopedEnv for the same variable is made.
    const test::ScopedEnv pictures("XDG_PICTURES_DIR", nullptr);
    const fs::path folder = ScreenshotFolder();
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_EQ(folder.filename(), "Pictures");
  }
  const test::ScopedEnv pictures("XDG_PICTURES_DIR", folder_.string().c_str());
  EXPECT_EQ(ScreenshotFolder(), folder_.string());
  HeadlessDisplay display;
  const auto graph = std::make_unique<Graph>(display);
  std::string error;
  const auto path = SaveScreenshot(*graph, ScreenshotFolder(), error);
  ASSERT_TRUE(path) << error;
  EXPECT_EQ(fs::path(*path).parent_path(), folder_);
  // Only the screenshot itself may be there, with no temporary file beside it.
  EXPECT_EQ(Entries(), 1);
}

}  // namespace
}  // namespace figedit
