#include "platform/font8x8.h"
