#include "platform/palette.h"
