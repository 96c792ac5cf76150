// Bitmap services of the host kernel.  A HostBitmap describes a picture of
// Width x Height pixels whose rows are stored bottom row first (RowOrder 2),
// each row padded to a multiple of 4 bytes.
#include <cstdint>
#include <cstring>

#include "bitmap_private.h"
#include "bitmap_storage.h"
#include "zephcore.h"

using zephhost::HostBitmapPrivate;

namespace {

constexpr int32_t kHostFailure = -1;

bool KnownDepth(int32_t bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1: case 4: case 8: case 16: case 24: case 32: return true;
        default: return false;
    }
}

// Bytes of one stored row, or 0 when the description cannot have storage.
int32_t RowBytes(int32_t width, int32_t height, int32_t bitsPerPixel) {
    if (width <= 0 || height <= 0 || width > zephhost::kMaxBitmapDimension ||
        height > zephhost::kMaxBitmapDimension || !KnownDepth(bitsPerPixel))
        return 0;
    uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(bitsPerPixel);
    return static_cast<int32_t>(((bits + 31) / 32) * 4);  // at most 2^20 * 32 / 8
}

// The private fields of a record that has storage, or false.
bool WithPixels(const HostBitmap *bitmap, HostBitmapPrivate *out) {
    if (!zephhost::IsDescribed(bitmap)) return false;
    *out = zephhost::LoadPrivate(bitmap);
    return out->pixels != nullptr;
}

}  // namespace

extern "C" {

// Describes the bitmap; a size or depth that cannot have storage is kept as
// given but leaves BytesPerLine 0, and HostBitmapAllocate then fails.
int32_t FLT_CALL HostBitmapInit(HostBitmap *bitmap, int32_t width, int32_t height,
                                int32_t bitsPerPixel) {
    if (!bitmap) return kHostFailure;
    std::memset(bitmap, 0, sizeof *bitmap);
    bitmap->Width = width;
    bitmap->Height = height;
    bitmap->BitsPerPixel = bitsPerPixel;
    bitmap->BytesPerLine = RowBytes(width, height, bitsPerPixel);
    bitmap->ColorCount = (bitsPerPixel >= 1 && bitsPerPixel <= 8) ? (1 << bitsPerPixel) : 0;
    bitmap->RowOrder = ROW_ORDER_BOTTOM_UP;
    bitmap->XResolution = 96;
    bitmap->YResolution = 96;
    HostBitmapPrivate p{};
    p.magic = zephhost::kBitmapMagic;
    zephhost::StorePrivate(bitmap, p);
    return FLT_SUCCESS;
}

int32_t FLT_CALL HostBitmapAllocate(HostBitmap *bitmap, int32_t mode) {
    if (mode != 1 || !zephhost::IsDescribed(bitmap)) return kHostFailure;
    // The public fields may have been changed since HostBitmapInit; check
    // them again rather than trust them.
    int32_t rowBytes = RowBytes(bitmap->Width, bitmap->Height, bitmap->BitsPerPixel);
    if (rowBytes == 0 || rowBytes != bitmap->BytesPerLine) return kHostFailure;
    uint64_t total = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(bitmap->Height);
    if (total > zephhost::kMaxBitmapBytes) return kHostFailure;
    HostBitmapPrivate p = zephhost::LoadPrivate(bitmap);
    if (p.pixels) zephhost::FreeBitmapPixels(bitmap, &p);
    p.locks = 0;
    p.byteCount = total;
    if (!zephhost::AllocateBitmapPixels(bitmap, &p)) {
        p.pixels = nullptr;
        p.storage = nullptr;
        p.byteCount = 0;
        zephhost::StorePrivate(bitmap, p);
        return kHostFailure;
    }
    zephhost::StorePrivate(bitmap, p);
    return FLT_SUCCESS;
}

// The colour is 0x00RRGGBB (red in bits 16-23, blue in bits 0-7), stored as
// blue, green, red in each 24-bit pixel; 0xFFFFFF is white.  A 32-bit bitmap
// gets a zero fourth byte, an 8-bit one the low byte as palette index.  Row
// padding stays zero.
int32_t FLT_CALL HostBitmapFill(HostBitmap *bitmap, uint32_t colour) {
    HostBitmapPrivate p;
    if (!WithPixels(bitmap, &p)) return kHostFailure;
    const uint8_t b = static_cast<uint8_t>(colour), g = static_cast<uint8_t>(colour >> 8),
                  r = static_cast<uint8_t>(colour >> 16);
    const size_t stride = static_cast<size_t>(bitmap->BytesPerLine);
    const size_t width = static_cast<size_t>(bitmap->Width);
    for (int32_t y = 0; y < bitmap->Height; ++y) {
        uint8_t *row = p.pixels + static_cast<size_t>(y) * stride;
        switch (bitmap->BitsPerPixel) {
            case 24:
                if (b == g && g == r) {  // white, black and the greys: one byte value
                    std::memset(row, b, 3 * width);
                    break;
                }
                for (size_t x = 0; x < width; ++x) {
                    row[3 * x] = b;
                    row[3 * x + 1] = g;
                    row[3 * x + 2] = r;
                }
                break;
            case 32:
                for (size_t x = 0; x < width; ++x) {
                    row[4 * x] = b;
                    row[4 * x + 1] = g;
                    row[4 * x + 2] = r;
                    row[4 * x + 3] = 0;
                }
                break;
            case 8: std::memset(row, b, width); break;
            default: return kHostFailure;
        }
    }
    return FLT_SUCCESS;
}

int32_t FLT_CALL HostBitmapLock(HostBitmap *bitmap) {
    HostBitmapPrivate p;
    if (!WithPixels(bitmap, &p)) return kHostFailure;
    if (p.locks < INT32_MAX) ++p.locks;
    zephhost::StorePrivate(bitmap, p);
    return FLT_SUCCESS;
}

// Copies `count` bytes of row `row` (0 = bottom) into the buffer; bytes asked
// for beyond the stored row come out as zeros.
int32_t FLT_CALL HostBitmapGetRow(HostBitmap *bitmap, void *buffer, int32_t row, int32_t count) {
    HostBitmapPrivate p;
    if (!buffer || count < 0 || !WithPixels(bitmap, &p)) return kHostFailure;
    if (row < 0 || row >= bitmap->Height) return kHostFailure;
    const size_t stride = static_cast<size_t>(bitmap->BytesPerLine);
    const size_t n = static_cast<size_t>(count);
    const size_t copy = n < stride ? n : stride;
    std::memcpy(buffer, p.pixels + static_cast<size_t>(row) * stride, copy);
    if (n > copy) std::memset(static_cast<uint8_t *>(buffer) + copy, 0, n - copy);
    return FLT_SUCCESS;
}

int32_t FLT_CALL HostBitmapUnlock(HostBitmap *bitmap) {
    HostBitmapPrivate p;
    if (!WithPixels(bitmap, &p) || p.locks == 0) return kHostFailure;
    --p.locks;
    zephhost::StorePrivate(bitmap, p);
    return FLT_SUCCESS;
}

int32_t FLT_CALL HostBitmapFree(HostBitmap *bitmap) {
    if (!zephhost::IsDescribed(bitmap)) return kHostFailure;
    HostBitmapPrivate p = zephhost::LoadPrivate(bitmap);
    if (p.pixels || p.storage) zephhost::FreeBitmapPixels(bitmap, &p);
    p.locks = 0;
    p.byteCount = 0;
    zephhost::StorePrivate(bitmap, p);
    return FLT_SUCCESS;
}

}  // extern "C"
