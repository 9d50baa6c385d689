#include "figures/figure.h"
