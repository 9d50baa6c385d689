// The pointing-device check on Windows: the system says whether a mouse is installed.
#include <windows.h>

#include "platform/sdl/pointing_device.h"

namespace figedit {

bool PointingDevicePresent() {
  return GetSystemMetrics(SM_MOUSEPRESENT) != 0;
}

}  // namespace figedit
