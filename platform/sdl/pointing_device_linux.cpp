// The pointing-device check on Linux: a display server's session, else an input device with
// a left button, from the kernel's listing or the devices themselves.
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/pointing_device.h"

namespace figedit {

namespace {

constexpr int kBitsPerLong = static_cast<int>(sizeof(unsigned long) * CHAR_BIT);

bool Nonempty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool EventDeviceHasLeftButton() {
  DIR* dir = opendir("/dev/input");
  if (dir == nullptr) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name.rfind("event", 0) != 0) continue;
    const int fd = open(("/dev/input/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    std::vector<unsigned long> keys(KEY_MAX / kBitsPerLong + 1);
    const auto size = static_cast<unsigned int>(keys.size() * sizeof(unsigned long));
    if (ioctl(fd, EVIOCGBIT(EV_KEY, size), keys.data()) >= 0) {
      found =
          KeyBitSet(std::vector<std::uint64_t>(keys.begin(), keys.end()), BTN_LEFT, kBitsPerLong);
    }
    close(fd);
  }
  closedir(dir);
  return found;
}

}  // namespace

bool PointingDevicePresent() {
  if (Nonempty("DISPLAY") || Nonempty("WAYLAND_DISPLAY")) return true;
  std::ifstream list("/proc/bus/input/devices");
  if (list) {
    std::ostringstream text;
    text << list.rdbuf();
    if (DeviceListHasLeftButton(text.str())) return true;
  }
  // The listing may be hidden in a container while the devices themselves are there.
  return EventDeviceHasLeftButton();
}

}  // namespace figedit
