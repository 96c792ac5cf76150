// Kernel part of the platform stand-in: global memory, libraries, MulDiv,
// string copy, debug output.
#include "zephwin.h"
