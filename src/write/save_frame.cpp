// fltSave (not yet built).
#include "zephwmf.h"

extern "C" FLT_EXPORT int32_t FLT_CALL fltSave(FltSaveRequest *) { return FLT_FAILURE; }
