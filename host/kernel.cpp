// Host kernel stand-in: file, memory and bitmap services.
#include "zephcore.h"
