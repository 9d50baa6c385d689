#include "geometry/hit_test.h"
