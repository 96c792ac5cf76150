// Vector engine bridge (not yet built: every call fails).
#include "vector/vector_bridge.h"

int32_t VectorLoadEmf(FltLoadRequest *, HENHMETAFILE) { return FLT_FAILURE; }
int32_t VectorLoadWmf(FltLoadRequest *, HMETAFILE) { return FLT_FAILURE; }
int32_t VectorSave(FltSaveRequest *) { return FLT_FAILURE; }
