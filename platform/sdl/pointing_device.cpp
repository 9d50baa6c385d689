#include "platform/sdl/pointing_device.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace figedit {

namespace {

constexpr int kBitsPerWord = static_cast<int>(sizeof(unsigned long) * CHAR_BIT);

bool Nonempty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The words of one "B: KEY=" line, least significant first.
std::vector<unsigned long> KeyWords(std::string_view hex) {
  std::vector<unsigned long> words;
  std::istringstream in{std::string(hex)};
  std::string word;
  while (in >> word) words.insert(words.begin(), std::stoul(word, nullptr, 16));
  return words;
}

bool HasBit(const std::vector<unsigned long>& words, int bit) {
  const auto index = static_cast<std::size_t>(bit / kBitsPerWord);
  return index < words.size() && ((words[index] >> (bit % kBitsPerWord)) & 1ul) != 0;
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
    std::vector<unsigned long> keys(KEY_MAX / kBitsPerWord + 1);
    const auto size = static_cast<unsigned int>(keys.size() * sizeof(unsigned long));
    if (ioctl(fd, EVIOCGBIT(EV_KEY, size), keys.data()) >= 0) found = HasBit(keys, BTN_LEFT);
    close(fd);
  }
  closedir(dir);
  return found;
}

}  // namespace

bool DeviceListHasLeftButton(std::string_view devices) {
  constexpr std::string_view kKeyLine = "B: KEY=";
  std::size_t at = 0;
  while ((at = devices.find(kKeyLine, at)) != std::string_view::npos) {
    at += kKeyLine.size();
    const std::size_t end = std::min(devices.find('\n', at), devices.size());
    try {
      if (HasBit(KeyWords(devices.substr(at, end - at)), BTN_LEFT)) return true;
    } catch (const std::exception&) {
      // A line we cannot read says nothing about a mouse.
    }
    at = end;
  }
  return false;
}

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
