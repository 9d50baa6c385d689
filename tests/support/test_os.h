// What the tests need of the operating system beyond standard C++: the environment, pipes and
// the null device, one file per system behind these few calls.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace figedit::test {

// Whether the tests run on Windows (or wine), for the few behaviours that are the system's own.
bool OnWindows();

// Sets the variable, or removes it when value is empty (nullopt).
void SetEnv(const char* name, const std::optional<std::string>& value);
std::optional<std::string> GetEnv(const char* name);

// A pipe as two C library descriptors, read end first; false when none could be made.
bool MakePipe(int fds[2]);

// Makes a FIFO at path; false where the system has none (Windows' named pipes live apart
// from the file system), and the test that needs one is skipped there.
bool MakeFifo(const std::string& path);

// Gives path to another user (a uid no one has), as a stranger's file is; false where that
// cannot be done (not root, or Windows), and the test that needs it is skipped there.
bool GiveToStranger(const std::string& path);
// Makes a folder anyone may write to, with the sticky bit (as /tmp); false where there is none.
bool MakeSharedFolder(const std::string& path);

// Runs body in a child process that is then killed (SIGKILL), as a crash or a power cut ends a
// program: true when the child ended by that signal. Nullopt where the system cannot fork a
// running test (Windows); the test is skipped there.
std::optional<bool> RunThenKill(const std::function<void()>& body);

// The name under which the system's null device opens.
const char* NullDevice();

// Sets a variable (null: removes it) for the length of a scope, then puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name), old_(GetEnv(name)) {
    SetEnv(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }
  ~ScopedEnv() { SetEnv(name_, old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace figedit::test
