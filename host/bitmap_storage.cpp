// Pixel storage of host bitmaps: plain heap memory.
#include "bitmap_storage.h"

#include <cstdlib>

namespace zephhost {

bool AllocateBitmapPixels(HostBitmap *, HostBitmapPrivate *priv) {
    void *p = std::calloc(static_cast<size_t>(priv->byteCount), 1);
    if (!p) return false;
    priv->pixels = static_cast<uint8_t *>(p);
    priv->storage = p;
    return true;
}

void FreeBitmapPixels(HostBitmap *, HostBitmapPrivate *priv) {
    std::free(priv->storage);
    priv->pixels = nullptr;
    priv->storage = nullptr;
}

}  // namespace zephhost
