// Vector engine stand-in.
#include "zephwin.h"
