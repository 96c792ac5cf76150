// Drawing surfaces of host bitmaps: a memory DC with the bitmap's DIB section
// selected, so what is drawn lands in the bitmap's own pixels.
#include "bitmap_private.h"
#include "zephcore.h"
#include "zephwin.h"

extern "C" {

// Null for a bitmap without storage or whose storage is no DIB section
// (depths other than 24 and 32 bits).
HostDC FLT_CALL HostBitmapGetDC(HostBitmap *bitmap) {
    if (!zephhost::IsDescribed(bitmap)) return nullptr;
    zephhost::HostBitmapPrivate p = zephhost::LoadPrivate(bitmap);
    if (!p.pixels || !p.dibSection) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return nullptr;
    if (!SelectObject(dc, static_cast<HBITMAP>(p.storage))) {
        DeleteDC(dc);
        return nullptr;
    }
    return dc;
}

// Deleting the memory DC deselects the section; the pixels stay with the
// bitmap.  Drawing is finished first, so the rows read afterwards are whole.
int32_t FLT_CALL HostBitmapReleaseDC(HostDC dc) {
    if (!dc) return 0;  // nothing to release
    GdiFlush();
    return DeleteDC(static_cast<HDC>(dc)) ? FLT_SUCCESS : -1;
}

}  // extern "C"
