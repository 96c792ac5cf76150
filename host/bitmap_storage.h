// Pixel storage of host bitmaps.  Everything that knows where the pixels of a
// HostBitmap come from sits behind these two functions.
#pragma once
#include "bitmap_private.h"

namespace zephhost {

// Gives the described bitmap zeroed storage of priv->byteCount bytes (already
// checked against the budget); sets priv->pixels and priv->storage.  False
// when there is no memory.
bool AllocateBitmapPixels(HostBitmap *bitmap, HostBitmapPrivate *priv);

// Releases what AllocateBitmapPixels made; clears priv->pixels and priv->storage.
void FreeBitmapPixels(HostBitmap *bitmap, HostBitmapPrivate *priv);

}  // namespace zephhost
