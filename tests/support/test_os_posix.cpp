/*
 * Serves the tests' system requests with direct POSIX calls, folding a failed pipe, FIFO, owner
 * change, folder or child into a false result.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "tests/support/test_os.h"

namespace figedit::test {

bool OnWindows() {
  return false;
}

void SetEnv(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

std::optional<std::string> GetEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  // Copied, since a later setenv may overwrite the text getenv points to.
  return std::string(value);
}

bool MakePipe(int fds[2]) {
  return pipe(fds) == 0;
}

bool MakeFifo(const std::string& path) {
  return mkfifo(path.c_str(), 0600) == 0;
}

std::optional<bool> RunThenKill(const std::function<void()>& body) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    body();
    // SIGKILL cannot be caught, so no destructor, exit handler or stdio flush runs in the child
    // after body.
    kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

const char* NullDevice() {
  return "/dev/null";
}

bool GiveToStranger(const std::string& path) {
  return ::geteuid() == 0 && ::chown(path.c_str(), 4242, 4242) == 0;
}

bool MakeSharedFolder(const std::string& path) {
  // The umask can strip bits from mkdir's mode but not from chmod's.
  return ::mkdir(path.c_str(), 0700) == 0 && ::chmod(path.c_str(), 01777) == 0;
}

}  // namespace figedit::test
