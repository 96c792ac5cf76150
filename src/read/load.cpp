// fltLoad (not yet built).
#include "zephwmf.h"

extern "C" FLT_EXPORT int32_t FLT_CALL fltLoad(FltLoadRequest *) { return FLT_FAILURE; }
