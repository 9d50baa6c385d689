#include "mouse/mouse_driver.h"
