/*
 * Serves the same requests through the Microsoft C runtime, answering false or nullopt at once for
 * FIFOs, foreign owners, shared folders and killed children.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdlib>

#include "tests/support/test_os.h"

namespace figedit::test {

bool OnWindows() {
  return true;
}

void SetEnv(const char* name, const std::optional<std::string>& value) {
  // An empty value removes the variable.
  _putenv_s(name, value ? value->c_str() : "");
}

std::optional<std::string> GetEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool MakePipe(int fds[2]) {
  // Binary mode stops the runtime turning \n into \r\n, so the reader gets exactly the bytes
  // written.
  return _pipe(fds, 4096, _O_BINARY) == 0;
}

bool MakeFifo(const std::string&) {
  return false;
}

std::optional<bool> RunThenKill(const std::function<void()>&) {
  return std::nullopt;
}

const char* NullDevice() {
  return "NUL";
}

bool GiveToStranger(const std::string&) {
  return false;
}

bool MakeSharedFolder(const std::string&) {
  return false;
}

}  // namespace figedit::test
