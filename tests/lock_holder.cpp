// Holds a drawing's lock, or asks whether another program holds it: for the check that a
// figedit and a figedit.exe (under wine) on one shared drawing see each other's lock.
//
//   lock_holder hold PATH SECONDS   exit 0 once it held the lock that long
//   lock_holder probe PATH          exit 0 when another program holds the lock, 1 when not
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/locked_file_os.h"
#include "platform/safe_file_os.h"

int main(int argc, char** argv) {
  using namespace figedit;
  if (argc < 3) return 2;
  const std::string what = argv[1];
  os::LockedOpen opened;
  if (const int code = os::OpenLocked(argv[2], opened); code != 0) {
    std::fprintf(stderr, "lock_holder: %s\n", os::LockedErrorText(code).c_str());
    return 2;
  }
  if (what == "probe") {
    std::printf("%s\n", opened.HeldElsewhere ? "held elsewhere" : "not held");
    return opened.HeldElsewhere ? 0 : 1;
  }
  if (what != "hold" || argc < 4 || opened.ReadOnly) return 2;
  std::printf("holding\n");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[3])));
  os::CloseFile(opened.Handle);
  return 0;
}
