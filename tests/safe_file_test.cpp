// Files replaced whole or not at all: a planted link is never written through, a failure
// leaves the old file as it was and no temporary file behind, and the reason is named.
// Small configuration files are read only when they are regular files of a sane size.
#include "platform/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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

// The stream is a temporary, so the text is flushed and the file closed by the end of the
// statement, and a caller can look at it at once. An existing file is emptied first, and a link at
// path is written through, not replaced.
void Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Gives each test an empty folder of its own, so a test can compare the folder's whole listing
// with the names it expects and catch a leftover temporary file.
class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name keep tests that run side by side in separate
    // processes out of each other's folder.
    folder_ = fs::temp_directory_path() /
              ("figedit-safe-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a killed run with the same process number may have left; SetUp must start from
    // an empty folder.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // A test may have taken the owner's write permission from the folder. Without it remove_all
    // could not delete the entries inside, so it is put back first.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }

  fs::path folder_;
};

TEST_F(SafeFileTest, WritingAPictureReplacesTheFileWholeOrKeepsTheOldOne) {
  HeadlessDisplay display;
  const auto graph = std::make_unique<Graph>(display);
  const std::string old_picture = "the old picture";
  struct Case {
    const char* Name;
    // Sets the scene; returns the path to write.
    std::function<std::string()> Given;
    bool Written;
    std::string ReasonHas;  // in the error, when not written
  };
  // The scenes are functions, so nothing is created until the loop calls Given. The folder is not
  // emptied between these cases, hence each uses a file name of its own.
  const Case cases[] = {
      {"a new file", [&] { return (folder_ / "new.png").string(); }, true, ""},
      {"an existing file is replaced whole",
       [&] {
         Put(folder_ / "old.png", old_picture);
         return (folder_ / "old.png").string();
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
    const std::string path = c.Given();
    std::string error;
    bool written = false;
    {
      // The last case runs out of room after a few hundred bytes.
      std::unique_ptr<FileSizeLimit> full;
      // The limit is tied to the words "fills up" in the case's name, so renaming that case would
      // run it without one. It is set only after Given has put the old file in place, and the
      // enclosing block destroys it before the results are checked.
      if (std::string(c.Name).find("fills up") != std::string::npos) {
        full = std::make_unique<FileSizeLimit>(300);
      }
      written = WritePng(*graph, path, error);
    }
    EXPECT_EQ(written, c.Written) << error;
    if (c.Written) {
      // symlink_status looks at the name itself and does not follow a link, so a link at the path
      // would fail here.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
      // A PNG file starts with the byte 0x89 followed by the letters PNG, so the letters are
      // characters 1 to 3.
      EXPECT_EQ(Contents(path).substr(1, 3), "PNG");
    } else {
      EXPECT_NE(error.find(c.ReasonHas), std::string::npos) << error;
      // Among the refused cases only the full disk leaves a regular file at the path; the others
      // have a missing folder or a directory there, with no old content to compare.
      if (fs::is_regular_file(path)) {
        EXPECT_EQ(Contents(path), old_picture);
      }
    }
    for (const std::string& name : Names(folder_)) {
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << "left behind: " << name;
    }
  }
}

// Every link under folder, with where it leads, so a test sees that none was replaced.
std::map<std::string, std::string> Links(const fs::path& folder) {
  std::map<std::string, std::string> links;
  // The iterator does not descend through links to folders, so loops and links to directories
  // cannot trap it.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // read_symlink returns the link's stored text, unresolved, such as "../b/real.png". That works
    // for dangling and looping links too, and shows a link that was remade with another spelling.
    if (entry.is_symlink()) links[entry.path().string()] = fs::read_symlink(entry).string();
  }
  return links;
}

// The names of the temporary files left anywhere under folder.
std::vector<std::string> LeftBehind(const fs::path& folder) {
  std::vector<std::string> left;
  // Subfolders are searched as well, because a link can lead the write into a folder other than
  // the one that was named.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp") != std::string::npos) left.push_back(entry.path().string());
  }
  return left;
}

// Used as both user and group number. chown takes bare numbers, so no such account has to exist on
// the machine.
constexpr uid_t kSomeoneElse = 54321;

// Each scene is built in a fresh folder, its links are noted, and "new" is written through the
// returned name. Afterwards the links must be unchanged, the text must be in the file the case
// names, and a refused write must leave each regular file holding "old".
TEST_F(SafeFileTest, AnOutputNamedThroughALinkIsWrittenWhereTheLinkLeads) {
  const fs::path link = folder_ / "link.png";
  const fs::path real = folder_ / "real.png";
  const fs::path shared = folder_ / "shared";
  // A folder anyone may write in, with the sticky bit, as /tmp; owned by owner.
  const auto make_shared = [&](uid_t owner) {
    // The scenes that use this folder follow the kernel's rule for links in sticky, world-writable
    // folders: a link is followed if it belongs to whoever follows it or to the folder's owner.
    // With root writing, a link of user 54321 is refused in root's folder but followed in a folder
    // that 54321 owns.
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    if (owner != geteuid()) {
      EXPECT_EQ(chown(shared.c_str(), owner, owner), 0);
    }
  };
  struct Case {
    const char* Name;
    bool NeedsRoot;  // to give a link to someone else
    // Sets the scene (real.png holds "old"); returns the name to write.
    std::function<fs::path()> Given;
    std::string Written;  // the file that then holds the new text, under the folder; "" refused
    std::string ReasonHas;
  };
  const Case cases[] = {
      {"a link to a file beside it", false,
       [&] {
         fs::create_symlink("real.png", link);
         return link;
       },
       "real.png", ""},
      {"a relative link into another folder, from the link's own folder", false,
       [&] {
         fs::create_directories(folder_ / "a");
         fs::create_directories(folder_ / "b");
         Put(folder_ / "b" / "real.png", "old");
         // The target counts from the folder that holds the link: from a, "../b/real.png" is
         // b/real.png under the test folder. Resolved from the test folder itself or from the
         // working directory, it would lead somewhere else.
         fs::create_symlink("../b/real.png", folder_ / "a" / "link.png");
         return folder_ / "a" / "link.png";
       },
       "b/real.png", ""},
      {"a chain of links", false,
       [&] {
         // Mixes both kinds of link: link.png leads to "second" by a relative name, and "second"
         // leads to real.png by an absolute path.
         fs::create_symlink(real, folder_ / "second");
         fs::create_symlink("second", link);
         return link;
       },
       "real.png", ""},
      {"a dangling link: the file is made where it leads", false,
       [&] {
         fs::create_symlink("new.png", link);
         return link;
       },
       "new.png", ""},
      {"a link into a folder that is not there", false,
       [&] {
         fs::create_symlink("gone/new.png", link);
         return link;
       },
       "", "No such file or directory"},
      {"a link to a folder", false,
       [&] {
         fs::create_directory(folder_ / "dir");
         fs::create_symlink("dir", link);
         return link;
       },
       "", "Is a directory"},
      {"a loop of links", false,
       [&] {
         fs::create_symlink("b.png", folder_ / "a.png");
         fs::create_symlink("a.png", folder_ / "b.png");
         return folder_ / "a.png";
       },
       "", "Too many levels of symbolic links"},
      {"one's own link in a shared folder", false,
       [&] {
         make_shared(geteuid());
         fs::create_symlink(real, shared / "link.png");
         return shared / "link.png";
       },
       "real.png", ""},
      {"someone else's link in a shared folder is not followed", true,
       [&] {
         make_shared(geteuid());
         fs::create_symlink(real, shared / "link.png");
         // lchown gives away the link itself; chown would follow it and change the owner of
         // real.png instead.
         EXPECT_EQ(lchown((shared / "link.png").c_str(), kSomeoneElse, kSomeoneElse), 0);
         return shared / "link.png";
       },
       "", "Permission denied"},
      {"the shared folder's owner's link is followed", true,
       [&] {
         make_shared(kSomeoneElse);
         fs::create_symlink(real, shared / "link.png");
         EXPECT_EQ(lchown((shared / "link.png").c_str(), kSomeoneElse, kSomeoneElse), 0);
         return shared / "link.png";
       },
       "real.png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsRoot && geteuid() != 0) continue;
    // The scenes reuse names such as link.png and shared, and creating a link fails when its name
    // exists, so the folder is rebuilt for every case that runs.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Put(real, "old");
    const fs::path path = c.Given();
    // Taken after the scene is set and before the write, so that the later comparison shows only
    // what the write did.
    const std::map<std::string, std::string> links = Links(folder_);
    std::string error;
    EXPECT_EQ(WriteFileReplacing(path.string(), "new", error), !c.Written.empty()) << error;
    EXPECT_EQ(Links(folder_), links) << "a link was replaced";
    if (!c.Written.empty()) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder_ / c.Written)));
      EXPECT_EQ(Contents(folder_ / c.Written), "new");
    } else {
      EXPECT_NE(error.find(c.ReasonHas), std::string::npos) << error;
      // The refused write may not have touched or added a file anywhere: one with the new text,
      // even in a subfolder, would differ from "old". Links are passed over, since symlink_status
      // does not follow them.
      for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
        if (fs::is_regular_file(entry.symlink_status())) {
          EXPECT_EQ(Contents(entry.path()), "old") << entry.path();
        }
      }
    }
    EXPECT_EQ(LeftBehind(folder_), std::vector<std::string>{});
  }
}

// Both ways of putting the file in place are tried, Commit and Publish. The target is a plain file
// when Open looks at it and a link by the time of the rename, so the check has to be made again at
// that last step.
TEST_F(SafeFileTest, ALinkPutInTheFilesPlaceMeanwhileIsNeverReplaced) {
  const fs::path target = folder_ / "out.png";
  const fs::path elsewhere = folder_ / "elsewhere";
  for (const bool grows : {false, true}) {
    SCOPED_TRACE(grows ? "published as a recording" : "committed");
    Put(target, "old");
    Put(elsewhere, "elsewhere");
    ReplacingFile file;
    ASSERT_TRUE(file.Open(target.string())) << file.Error();
    ASSERT_TRUE(file.Write("new"));
    // Swapped for a link between the look at the name and the rename.
    fs::remove(target);
    fs::create_symlink("elsewhere", target);
    EXPECT_FALSE(grows ? file.Publish() : file.Commit());
    EXPECT_EQ(file.Error(), "Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_EQ(Contents(elsewhere), "elsewhere");
    // file is still in scope here, so the failed call itself must have removed the temporary file;
    // the destructor has not run yet.
    EXPECT_EQ(Names(folder_), (std::vector<std::string>{"elsewhere", "out.png"}));
    // Removes the link before the next round. Otherwise Put would write through it into elsewhere,
    // and Open would start from a link instead of a plain file.
    fs::remove(target);
  }
}

// Crosses three ways to name a descriptor with five kinds of descriptor. The text must arrive
// through the descriptor as it stands: its append mode is kept, its file keeps the same inode, and
// one that cannot be written gives "Bad file descriptor".
TEST_F(SafeFileTest, ADescriptorIsWrittenThroughAsStandardOutputIs) {
  if (!fs::is_directory("/proc/self/fd")) GTEST_SKIP() << "no /proc here";
  const fs::path file = folder_ / "out.txt";
  struct Target {
    const char* Name;
    // Sets it up; returns the descriptor (which the test closes).
    std::function<int()> Open;
    std::string Want;  // what the file or the socket's other end then holds; "" refused
  };
  // Set by the socket target alone and put back to -1 before each target, so a value of 0 or more
  // tells the loop to read the result from the socket and not from the file.
  int other_end = -1;
  const Target targets[] = {
      {"a file it truncated",
       [&] { return open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); }, "new"},
      {"a file it appends to",
       [&] {
         Put(file, "before\n");
         // Append mode puts the text after what is there. A write at offset 0 would overwrite the
         // first three bytes and give "newore\n" instead of "before\nnew".
         return open(file.c_str(), O_WRONLY | O_APPEND);
       },
       "before\nnew"},
      {"a socket",
       [&] {
         int ends[2] = {-1, -1};
         EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
         // Its other end never waits, so that a write that went nowhere fails the test.
         fcntl(ends[1], F_SETFL, O_NONBLOCK);
         other_end = ends[1];
         return ends[0];
       },
       "new"},
      {"a file open only for reading",
       [&] {
         Put(file, "before\n");
         return open(file.c_str(), O_RDONLY);
       },
       ""},
      {"a descriptor that is not open",
       [&] {
         // Duplicating and closing yields a number that was valid a moment ago and is now free,
         // without guessing at an unused one.
         const int fd = dup(0);
         close(fd);
         return fd;
       },
       ""},
  };
  struct Spelling {
    const char* Name;
    std::function<std::string(int)> Of;
  };
  const Spelling spellings[] = {
      {"/proc/self/fd/N", [](int fd) { return "/proc/self/fd/" + std::to_string(fd); }},
      {"/dev/fd/N", [](int fd) { return "/dev/fd/" + std::to_string(fd); }},
      {"a link to it, as /dev/stdout is",
       [&](int fd) {
         fs::remove(folder_ / "stdout");
         fs::create_symlink("/proc/self/fd/" + std::to_string(fd), folder_ / "stdout");
         return (folder_ / "stdout").string();
       }},
  };
  for (const Spelling& spelling : spellings) {
    if (std::string(spelling.Name) == "/dev/fd/N" && !fs::is_directory("/dev/fd")) continue;
    for (const Target& target : targets) {
      SCOPED_TRACE(std::string(spelling.Name) + ", " + target.Name);
      fs::remove(file);
      other_end = -1;
      const int fd = target.Open();
      struct stat before {};
      // Taken before the write for two uses: the inode is compared afterwards, and is_file tells
      // the read-only file, which must still hold "before\n", from the closed descriptor, for
      // which no file exists.
      const bool is_file = fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
      const std::string name = spelling.Of(fd);
      std::string error;
      EXPECT_EQ(WriteFileReplacing(name, "new", error), !target.Want.empty()) << error;
      if (target.Want.empty()) {
        EXPECT_EQ(error, "Bad file descriptor");
        EXPECT_EQ(fs::exists(file) ? Contents(file) : "none", is_file ? "before\n" : "none");
      } else if (other_end >= 0) {
        // Zero-filled and longer than the three bytes expected, so the text is terminated when it
        // is turned into a string.
        char got[16] = {};
        EXPECT_EQ(read(other_end, got, sizeof got), 3);
        EXPECT_EQ(std::string(got), target.Want);
      } else {
        EXPECT_EQ(Contents(file), target.Want);
        struct stat after {};
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, not written in";
      }
      if (fd >= 0) close(fd);
      if (other_end >= 0) close(other_end);
      EXPECT_EQ(LeftBehind(folder_), std::vector<std::string>{});
    }
  }
}

TEST_F(SafeFileTest, AReplacedFileKeepsItsPermissionsAndANewOneTakesTheUmask) {
  // The umask belongs to the whole process, so it is fixed here to make the result predictable and
  // restored at the end. A new file asks for 0666, and 0666 without 0002 is the 0664 expected
  // below.
  const mode_t saved_umask = umask(0002);
  const fs::path target = folder_ / "out.png";
  const struct {
    const char* Name;
    int Old;  // the mode of the file replaced; -1 for none
    mode_t Want;
    bool ThroughALink = false;
  } cases[] = {
      {"private", 0600, 0600},
      {"readable by its group", 0640, 0640},
      {"read-only", 0444, 0444},
      {"set-user-ID: not carried over to new content", 04755, 0755},
      {"private, named through a link", 0600, 0600, true},
      {"a new file", -1, 0664},
  };
  // lstat reports on the name itself, so a link put in the file's place would show. The mask 07777
  // drops the file type but keeps the set-user-ID, set-group-ID and sticky bits, which 0777 would
  // hide.
  const auto mode_of = [](const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  };
  for (const bool grows : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (grows ? ", published as a recording" : ", committed"));
      // The old file's mode is what the case is about, so neither the file nor the link of the
      // case before may remain; for "a new file" the target must be absent.
      fs::remove(target);
      fs::remove(folder_ / "link.png");
      if (c.Old >= 0) {
        Put(target, "old");
        // The mode is set explicitly because a file made by Put gets its mode from the umask.
        ASSERT_EQ(chmod(target.c_str(), static_cast<mode_t>(c.Old)), 0);
      }
      if (c.ThroughALink) fs::create_symlink("out.png", folder_ / "link.png");
      ReplacingFile file;
      ASSERT_TRUE(file.Open((c.ThroughALink ? folder_ / "link.png" : target).string()))
          << file.Error();
      // Checked while the temporary file is still empty: if the mode were narrowed only at the
      // end, others could open the file meanwhile and read a private picture.
      EXPECT_EQ(mode_of(file.TempPath()), c.Want) << "before anything is written into it";
      ASSERT_TRUE(file.Write("new"));
      if (grows) {
        // Publish puts the file under its real name but leaves it open for more writes, so it
        // needs a Close; Commit finishes in one step.
        ASSERT_TRUE(file.Publish()) << file.Error();
        ASSERT_TRUE(file.Close()) << file.Error();
      } else {
        ASSERT_TRUE(file.Commit()) << file.Error();
      }
      EXPECT_EQ(Contents(target), "new");
      EXPECT_EQ(mode_of(target), c.Want);
    }
  }
  // Root replacing someone else's file leaves it theirs, or they could no longer read it.
  if (geteuid() == 0) {
    Put(target, "old");
    ASSERT_EQ(chown(target.c_str(), kSomeoneElse, kSomeoneElse), 0);
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(target.string(), "new", error)) << error;
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kSomeoneElse);
    EXPECT_EQ(info.st_gid, kSomeoneElse);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
  }
  umask(saved_umask);
}

// Root only, and only in a mount namespace of the test's own, over a scratch /dev: the
// machine's own /dev is never touched. Standard output redirected to a file, named as
// /dev/stdout (the link to /proc/self/fd/1), is written into; the link stays.
TEST_F(SafeFileTest, StandardOutputRedirectedToAFileIsWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "a mount namespace of its own needs root";
  const fs::path out = folder_ / "out.txt";
  const fs::path scratch = folder_ / "dev";
  fs::create_directory(scratch);
  // The child's results travel in its exit status, as its failed checks would not reach the
  // parent's test. The unnumbered names continue from kPicture: 11, 12 and 13. The value 77 means
  // the scene could not be set up, which skips the test instead of failing it.
  enum Exit { kWritten = 0, kCannotPretend = 77, kPicture = 10, kRecording, kLink, kLeftBehind };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The order matters. The new namespace comes first, then every mount in it is made private,
    // since a shared one would pass the later mounts on to the machine. The scratch folder is
    // filled with its two links before it is bound over /dev.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount("tmpfs", scratch.c_str(), "tmpfs", 0, nullptr) != 0 ||
        symlink("/proc/self/fd/1", (scratch / "stdout").c_str()) != 0 ||
        symlink("/proc/self/fd", (scratch / "fd").c_str()) != 0 ||
        mount(scratch.c_str(), "/dev", nullptr, MS_BIND, nullptr) != 0) {
      // _exit leaves without running the exit handlers or flushing the output buffers copied from
      // the parent, and without the fixture's TearDown, which would delete the folder the parent
      // still needs.
      _exit(kCannotPretend);
    }
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) != 1) _exit(kCannotPretend);
    close(fd);
    // A picture, then a recording that grows as a run goes.
    std::string error;
    // Both outputs go to one file that is not in append mode, so the recording must carry on where
    // the picture ended, at offset 8. Starting again at offset 0 would overwrite "picture\n".
    if (!WriteFileReplacing("/dev/stdout", "picture\n", error)) _exit(kPicture);
    ReplacingFile recording;
    if (!recording.Open("/dev/stdout") || !recording.Write("header\n") || !recording.Publish() ||
        !recording.Write("line\n") || !recording.Close()) {
      _exit(kRecording);
    }
    struct stat info {};
    if (lstat("/dev/stdout", &info) != 0 || !S_ISLNK(info.st_mode) ||
        fs::read_symlink("/dev/stdout") != "/proc/self/fd/1") {
      _exit(kLink);
    }
    if (Names("/dev") != std::vector<std::string>{"fd", "stdout"}) _exit(kLeftBehind);
    _exit(kWritten);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status to read, so that is ruled out before the status
  // is interpreted.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kCannotPretend) GTEST_SKIP() << "no mount namespace here";
  EXPECT_NE(WEXITSTATUS(status), kPicture) << "the picture was not written";
  EXPECT_NE(WEXITSTATUS(status), kRecording) << "the recording was not written";
  EXPECT_NE(WEXITSTATUS(status), kLink) << "/dev/stdout was replaced";
  EXPECT_NE(WEXITSTATUS(status), kLeftBehind) << "something was left in /dev";
  EXPECT_EQ(WEXITSTATUS(status), kWritten);
  EXPECT_EQ(Contents(out), "picture\nheader\nline\n");
}

TEST_F(SafeFileTest, AFolderThatCannotBeWrittenIsNamedAsSuch) {
  HeadlessDisplay display;
  const auto graph = std::make_unique<Graph>(display);
  std::vector<std::string> targets;
  // Root may write in any folder of ours; sysfs refuses everyone new files.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  // The permission is tried, not assumed: for root access succeeds whatever the mode says, and the
  // folder is then no use as a target that refuses writing.
  if (access(folder_.c_str(), W_OK) != 0) targets.push_back((folder_ / "x.png").string());
  if (fs::is_directory("/sys")) targets.push_back("/sys/figedit-test.png");
  if (targets.empty()) GTEST_SKIP() << "no folder here refuses to be written";
  for (const std::string& target : targets) {
    std::string error;
    EXPECT_FALSE(WritePng(*graph, target, error)) << target;
    // The first letter is left out so that the message matches with or without a capital.
    EXPECT_NE(error.find("ermission denied"), std::string::npos) << target << ": " << error;
    EXPECT_FALSE(fs::exists(target));
  }
}

TEST_F(SafeFileTest, ADeviceIsWrittenAsItIsNeverReplaced) {
  HeadlessDisplay display;
  const auto graph = std::make_unique<Graph>(display);
  std::string error;
  EXPECT_TRUE(WritePng(*graph, "/dev/null", error)) << error;
  // Had the picture been renamed over the device, a regular file would now stand at this name.
  EXPECT_FALSE(fs::is_regular_file("/dev/null"));
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(WritePng(*graph, "/dev/full", error)) << "a full disk";
    EXPECT_EQ(error, "No space left on device");
    EXPECT_TRUE(fs::is_character_file("/dev/full")) << "the device was replaced";
  }
  // A FIFO is written into, for a reader at its other end.
  const fs::path fifo = folder_ / "pipe.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader has to be there first, because opening a FIFO for writing waits for one or fails.
  // O_NONBLOCK lets this open return with no writer yet. Nothing reads while WritePng runs, so the
  // whole picture must fit in the pipe's buffer.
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
  // Declared outside the block so that it outlives second: the closing brace tests the destructor,
  // and the explicit Abandon below tests the other way of dropping a file.
  ReplacingFile first;
  {
    ReplacingFile second;
    ASSERT_TRUE(first.Open(target)) << first.Error();
    ASSERT_TRUE(second.Open(target)) << second.Error();
    second_temp = second.TempPath();
    // Both are open for the same target at once, so a temporary name derived from the target alone
    // would collide.
    EXPECT_NE(first.TempPath(), second_temp);
    EXPECT_EQ(fs::path(first.TempPath()).parent_path(), folder_);
    EXPECT_EQ(fs::path(first.TempPath()).filename().string().front(), '.');
    EXPECT_FALSE(fs::exists(target)) << "nothing shows at the target before the commit";
    struct stat info {};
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

// The order is the point: until Publish the old recording stays readable, Publish replaces it with
// what has been written so far, and later writes go into the same file under its real name, where
// a reader sees them before Close.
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
  EXPECT_EQ(Contents(target), "header\n1 key 108\n") << "each write reaches the file at once";
  EXPECT_TRUE(file.Close()) << file.Error();
  EXPECT_EQ(Names(folder_), std::vector<std::string>{"run.rec"});
}

TEST_F(SafeFileTest, AFolderAtTheTargetIsRefusedBeforeAnythingIsWritten) {
  const fs::path target = folder_ / "run.rec";
  fs::create_directory(target);
  ReplacingFile file;
  // The refusal has to come from Open, before a run has produced output that could not be put in
  // place at the end.
  EXPECT_FALSE(file.Open(target.string()));
  EXPECT_NE(file.Error().find("directory"), std::string::npos) << file.Error();
  EXPECT_EQ(Names(folder_), std::vector<std::string>{"run.rec"});
  EXPECT_TRUE(fs::is_directory(target));
}

TEST_F(SafeFileTest, CommitNewNeverReplacesAndWaitsForAnotherName) {
  const fs::path taken = folder_ / "a.png";
  const fs::path link = folder_ / "b.png";
  const fs::path free = folder_ / "c.png";
  Put(taken, "taken");
  fs::create_symlink(folder_ / "nowhere", link);
  ReplacingFile file;
  // The path given here does not settle the final name; CommitNew is told that each time, which is
  // why one temporary file can be offered under several names.
  ASSERT_TRUE(file.OpenTemp(taken.string()));
  ASSERT_TRUE(file.Write("new"));
  EXPECT_FALSE(file.CommitNew(taken.string()));
  // Exists separates a name already taken from other failures, so a caller knows that another name
  // is worth trying. The temporary file and its content survive the refusal.
  EXPECT_TRUE(file.Exists()) << file.Error();
  EXPECT_FALSE(file.CommitNew(link.string())) << "a dangling link takes its name too";
  EXPECT_TRUE(file.Exists());
  ASSERT_TRUE(file.CommitNew(free.string())) << file.Error();
  EXPECT_EQ(file.Path(), free.string());
  EXPECT_EQ(Contents(taken), "taken");
  // A check that follows links would take the dangling link's name for free and could create the
  // file at its far end.
  EXPECT_FALSE(fs::exists(folder_ / "nowhere"));
  EXPECT_EQ(Contents(free), "new");
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
}

// The limit is 4096 bytes and the big file has 5000. The FIFO has no writer, so a plain open for
// reading would hang, and /dev/zero never ends, so the kind of file must be settled before its
// content is read.
TEST_F(SafeFileTest, SmallConfigurationFilesAreReadOnlyWhenRegularAndSmall) {
  Put(folder_ / "plain", "XDG_PICTURES_DIR=\"$HOME/P\"\n");
  fs::create_symlink(folder_ / "plain", folder_ / "link-to-plain");
  Put(folder_ / "big", std::string(5000, 'x'));
  ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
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
    // A marker that shows whether a failed read leaves the caller's text alone.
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
  // Has the same content as bug.rec but is a separate file, so a comparison by content would
  // wrongly call them the same.
  Put(folder_ / "other.rec", "x");
  const std::string f = file.string();
  EXPECT_TRUE(SameFile(f, f));
  EXPECT_TRUE(SameFile(f, (folder_ / "." / "bug.rec").string()));
  EXPECT_TRUE(SameFile(f, (folder_ / "soft.rec").string()));
  EXPECT_TRUE(SameFile(f, (folder_ / "hard.rec").string()));
  EXPECT_FALSE(SameFile(f, (folder_ / "other.rec").string()));
  EXPECT_FALSE(SameFile(f, (folder_ / "new.png").string()));
  // A link to a file that is not there yet leads where a write to it would land.
  fs::create_directory(folder_ / "sub");
  // Read from sub, "../new.png" is new.png in the test folder. Neither path has a file behind it
  // yet, so there are no inodes to compare and the answer must come from where the names lead.
  fs::create_symlink("../new.png", folder_ / "sub" / "to-new.svg");
  EXPECT_TRUE(SameFile((folder_ / "new.png").string(), (folder_ / "sub" / "to-new.svg").string()));
  EXPECT_FALSE(SameFile((folder_ / "new.svg").string(), (folder_ / "sub" / "to-new.svg").string()));
}

}  // namespace
}  // namespace figedit
