// Drawing surfaces of host bitmaps (not yet available: no DC).
#include "zephcore.h"

extern "C" {

HostDC FLT_CALL HostBitmapGetDC(HostBitmap *) { return nullptr; }

int32_t FLT_CALL HostBitmapReleaseDC(HostDC) { return 0; }

}  // extern "C"
