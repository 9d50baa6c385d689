// Files on Windows: what the POSIX tests check with links, FIFOs and file size limits, here
// with the system's own means. A file replaced whole, a taken name never replaced, a device
// written as it is, a folder or a device never read as a file, names in any script, and the
// screenshots' folder, the Pictures known folder among them, named in any script.
#include <windows.h>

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
#include "platform/utf8_path.h"
#include "tests/support/test_os.h"

namespace figedit {
namespace {

namespace fs = std::filesystem;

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

  std::string In(const std::string& name) const {
    return Utf8FromPath(folder_ / PathFromUtf8(name));
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in the folder besides the ones expected.
  int Entries() const {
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

// The Pictures known folder moved elsewhere for the length of a scope, then put back: its
// entry among the user's shell folders, where the system keeps where it was moved to (and
// where wine, which has no SHSetKnownFolderPath, looks too).
class ScopedPicturesFolder {
 public:
  explicit ScopedPicturesFolder(const fs::path& folder) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &key_, nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key_, kValue, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS) {
      old_.resize(bytes / sizeof(wchar_t) + 1);
      bytes = static_cast<DWORD>(old_.size() * sizeof(wchar_t));
      had_old_ = RegQueryValueExW(key_, kValue, nullptr, &old_type_,
                                  reinterpret_cast<BYTE*>(old_.data()), &bytes) == ERROR_SUCCESS;
      old_.resize(bytes / sizeof(wchar_t));
    }
    moved_ = Set(REG_EXPAND_SZ, folder.native());
  }
  ~ScopedPicturesFolder() {
    if (key_ == nullptr) return;
    if (had_old_) {
      RegSetValueExW(key_, kValue, 0, old_type_, reinterpret_cast<const BYTE*>(old_.data()),
                     static_cast<DWORD>(old_.size() * sizeof(wchar_t)));
    } else {
      RegDeleteValueW(key_, kValue);
    }
    RegCloseKey(key_);
  }
  ScopedPicturesFolder(const ScopedPicturesFolder&) = delete;
  ScopedPicturesFolder& operator=(const ScopedPicturesFolder&) = delete;
  bool Moved() const { return moved_; }

 private:
  static constexpr const wchar_t* kKey =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  static constexpr const wchar_t* kValue = L"My Pictures";
  bool Set(DWORD type, const std::wstring& value) {
    return RegSetValueExW(key_, kValue, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
  }
  HKEY key_ = nullptr;
  std::wstring old_;
  DWORD old_type_ = REG_EXPAND_SZ;
  bool had_old_ = false;
  bool moved_ = false;
};

// F12 into a Pictures folder whose path is not ASCII: Cyrillic, and a Latin letter with an
// accent, which a path made byte by byte from the UTF-8 would spell as other characters.
TEST_F(WindowsFilesTest, ScreenshotsGoToAPicturesFolderNamedInAnyScript) {
  const fs::path pictures =
      folder_ / fs::path(L"\u041a\u0430\u0440\u0442\u0438\u043d\u043a\u0438 \u00e9");
  ASSERT_TRUE(fs::create_directory(pictures));
  EXPECT_EQ(PathFromUtf8(Utf8FromPath(pictures)), pictures);
  EXPECT_EQ(Utf8FromPath(pictures.filename()), "Картинки é");

  const test::ScopedEnv no_override("XDG_PICTURES_DIR", nullptr);
  const ScopedPicturesFolder moved(pictures);
  ASSERT_TRUE(moved.Moved()) << "the Pictures known folder could not be moved";
  ASSERT_EQ(ScreenshotFolder(), Utf8FromPath(pictures)) << "the folder was not taken as it is";

  HeadlessDisplay display;
  const auto graph = std::make_unique<Graph>(display);
  std::string error;
  const auto shot = SaveScreenshot(*graph, ScreenshotFolder(), error);
  ASSERT_TRUE(shot) << error;
  EXPECT_EQ(PathFromUtf8(*shot).parent_path(), pictures);
  ASSERT_EQ(std::distance(fs::directory_iterator(pictures), {}), 1);
  const fs::path written = fs::directory_iterator(pictures)->path();
  EXPECT_EQ(Utf8FromPath(written), *shot);
  EXPECT_EQ(Read(*shot).substr(1, 3), "PNG");
  // A second one in the same second takes the next name in the same folder.
  const auto second = SaveScreenshot(*graph, ScreenshotFolder(), error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(PathFromUtf8(*second).parent_path(), pictures);
  EXPECT_NE(*second, *shot);
}

// A drawing's file and its picture, named in Cyrillic with an accent, in such a folder: the
// same file found as itself, and written where it is named.
TEST_F(WindowsFilesTest, FilesNamedInAnyScriptAreFoundAsThemselves) {
  const std::string folder = In("Рисунки é");
  ASSERT_TRUE(fs::create_directory(PathFromUtf8(folder)));
  const std::string drawing = folder + "\\рисунок é.rec";
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(drawing, "figedit recording 1\n", error)) << error;
  EXPECT_TRUE(
      fs::is_regular_file(folder_ / fs::path(L"\u0420\u0438\u0441\u0443\u043d\u043a\u0438 \u00e9") /
                          fs::path(L"\u0440\u0438\u0441\u0443\u043d\u043e\u043a \u00e9.rec")));
  EXPECT_TRUE(SameFile(drawing, folder + "\\.\\рисунок é.rec"));
  EXPECT_FALSE(SameFile(drawing, folder + "\\рисунок e.rec"));
  ReplacingFile over_folder;
  EXPECT_FALSE(over_folder.Open(folder)) << "a folder named in Cyrillic taken for a file";
  std::string text;
  ASSERT_TRUE(ReadSmallRegularFile(drawing, 100, text, error)) << error;
  EXPECT_EQ(text, "figedit recording 1\n");
}

}  // namespace
}  // namespace figedit
