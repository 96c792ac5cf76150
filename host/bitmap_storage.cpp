// Pixel storage of host bitmaps.  A 24- or 32-bit bitmap lives in a
// bottom-up DIB section of the platform, so a memory DC can draw straight
// into its pixels (HostBitmapGetDC); the DIB's row 0 is the bottom row, as
// the bitmap's own numbering is.  Other depths have no drawing surface and
// get plain heap memory.
#include "bitmap_storage.h"

#include <cstdlib>
#include <cstring>

#include "zephwin.h"

namespace zephhost {

bool AllocateBitmapPixels(HostBitmap *bitmap, HostBitmapPrivate *priv) {
    priv->dibSection = false;
    if (bitmap->BitsPerPixel == 24 || bitmap->BitsPerPixel == 32) {
        BITMAPINFO info;
        std::memset(&info, 0, sizeof info);
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = bitmap->Width;
        info.bmiHeader.biHeight = bitmap->Height;  // positive: bottom-up
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(bitmap->BitsPerPixel);
        info.bmiHeader.biCompression = BI_RGB;
        void *bits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!section || !bits) {
            if (section) DeleteObject(section);
            return false;
        }
        // DIB rows are padded to 4 bytes, as BytesPerLine is; a new section
        // is zeroed, like the heap storage.
        priv->pixels = static_cast<uint8_t *>(bits);
        priv->storage = section;
        priv->dibSection = true;
        return true;
    }
    void *p = std::calloc(static_cast<size_t>(priv->byteCount), 1);
    if (!p) return false;
    priv->pixels = static_cast<uint8_t *>(p);
    priv->storage = p;
    return true;
}

void FreeBitmapPixels(HostBitmap *, HostBitmapPrivate *priv) {
    if (priv->dibSection) {
        DeleteObject(static_cast<HBITMAP>(priv->storage));
    } else {
        std::free(priv->storage);
    }
    priv->pixels = nullptr;
    priv->storage = nullptr;
    priv->dibSection = false;
}

}  // namespace zephhost
