#include "platform/png.h"
