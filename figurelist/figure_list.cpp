#include "figurelist/figure_list.h"
