#include "platform/sdl/pointing_device.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace figedit {

namespace {

// The kernel writes its bitmaps in words of its own long, which on Linux is as wide as a
// pointer; held in 64 bits here, whatever the long of the system reading them.
constexpr int kBitsPerWord = static_cast<int>(sizeof(void*) * CHAR_BIT);
// linux/input.h's BTN_LEFT, named here so the listing reads the same on every system.
constexpr int kBtnLeft = 0x110;

// The words of one "B: KEY=" line, least significant first.
std::vector<std::uint64_t> KeyWords(std::string_view hex) {
  std::vector<std::uint64_t> words;
  std::istringstream in{std::string(hex)};
  std::string word;
  while (in >> word) words.insert(words.begin(), std::stoull(word, nullptr, 16));
  return words;
}

}  // namespace

bool KeyBitSet(const std::vector<std::uint64_t>& words, int bit, int bits_per_word) {
  const auto index = static_cast<std::size_t>(bit / bits_per_word);
  return index < words.size() && ((words[index] >> (bit % bits_per_word)) & 1u) != 0;
}

bool DeviceListHasLeftButton(std::string_view devices) {
  constexpr std::string_view kKeyLine = "B: KEY=";
  std::size_t at = 0;
  while ((at = devices.find(kKeyLine, at)) != std::string_view::npos) {
    at += kKeyLine.size();
    const std::size_t end = std::min(devices.find('\n', at), devices.size());
    try {
      if (KeyBitSet(KeyWords(devices.substr(at, end - at)), kBtnLeft, kBitsPerWord)) return true;
    } catch (const std::exception&) {
      // A line we cannot read says nothing about a mouse.
    }
    at = end;
  }
  return false;
}

}  // namespace figedit
