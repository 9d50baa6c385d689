// Whether the machine has a pointing device, answered before any window exists.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace figedit {

// A session on a display server always has a pointer; otherwise a Linux input device with
// a left button counts (as /proc/bus/input/devices or /dev/input/event* list them). On
// Windows, the system's own answer (pointing_device_windows.cpp).
bool PointingDevicePresent();

// Whether a key bitmap (words of bits_per_word bits, least significant first) has the bit.
bool KeyBitSet(const std::vector<std::uint64_t>& words, int bit, int bits_per_word);

// True when a listing in the format of /proc/bus/input/devices has a device whose key
// bitmap ("B: KEY=", hexadecimal words, most significant first) includes BTN_LEFT.
bool DeviceListHasLeftButton(std::string_view devices);

}  // namespace figedit
