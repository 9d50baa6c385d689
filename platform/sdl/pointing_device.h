// Whether the machine has a pointing device, answered before any window exists.
#pragma once

#include <string_view>

namespace figedit {

// A session on a display server always has a pointer; otherwise a Linux input device with
// a left button counts (as /proc/bus/input/devices or /dev/input/event* list them).
bool PointingDevicePresent();

// True when a listing in the format of /proc/bus/input/devices has a device whose key
// bitmap ("B: KEY=", hexadecimal words, most significant first) includes BTN_LEFT.
bool DeviceListHasLeftButton(std::string_view devices);

}  // namespace figedit
