// The module's exports.
#include "zephwmf.h"
