// Bitmap objects that are drawing surfaces: DIB sections and device bitmaps.
#include <algorithm>
#include <cstring>
#include <new>

#include "dc/dc.h"
#include "util/limits.h"
#include "zephwin.h"

using namespace zeph;

namespace {

// Creates the bitmap objects that a DC can draw on. The three entry points check size and depth,
// let NewBitmap allocate the pixels, fill in colour table or masks where the depth needs them, and
// register the object last, so a call that fails earlier leaves no handle behind. CreateDIBSection
// takes its format from the caller's header and also hands out the pixel pointer, while the other
// two make top-down bitmaps. An empty size is an error for CreateDIBSection but yields the stock
// bitmap elsewhere.
uint32_t MaskOr(uint32_t v, uint32_t fallback) { return v ? v : fallback; }

}  // namespace

extern "C" {

HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO *info, UINT usage, void **bits,
                                HANDLE, DWORD) try {
    // Cleared before any check, so every later failure, running out of memory included, leaves the
    // caller with a null pointer.
    if (bits) *bits = nullptr;
    if (!info) return nullptr;
    std::shared_ptr<DeviceContext> d;
    if (dc) d = LookupDc(dc);
    const uint8_t *raw = reinterpret_cast<const uint8_t *>(info);
    DWORD headerSize = info->bmiHeader.biSize;
    int32_t width = 0, height = 0;
    int bpp = 0;
    DWORD compression = BI_RGB, clrUsed = 0;
    size_t tableOffset = 0;
    BITMAPINFOHEADER header{};
    // The old 12-byte header has 16-bit unsigned sizes, so such a bitmap is never top-down. It has
    // no compression or colour count either, and those keep their defaults.
    if (headerSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, raw, sizeof(core));
        width = core.bcWidth;
        height = core.bcHeight;
        bpp = core.bcBitCount;
        tableOffset = sizeof(core);
        if (core.bcPlanes != 1) return nullptr;
    } else if (headerSize >= sizeof(BITMAPINFOHEADER) && headerSize <= 124) {
        header = info->bmiHeader;
        width = header.biWidth;
        height = header.biHeight;
        bpp = header.biBitCount;
        compression = header.biCompression;
        clrUsed = header.biClrUsed;
        // The colour table starts right after the header, whatever its length: at byte 40 for a
        // BITMAPINFOHEADER, at 124 for the longest one accepted.
        tableOffset = headerSize;
        if (header.biPlanes != 1) return nullptr;
    } else {
        return nullptr;
    }
    // INT32_MIN has to go before the negation below, because its positive counterpart does not fit
    // in 32 bits.
    if (height == INT32_MIN || width <= 0 || height == 0) return nullptr;
    // The sign of the height gives the row order: -480 means 480 rows stored top row first.
    bool topDown = height < 0;
    int32_t rows = topDown ? -height : height;
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
        return nullptr;
    auto b = NewBitmap(width, rows, bpp, topDown);
    if (!b) return nullptr;
    b->dibSection = true;
    Surface &s = b->surface;
    if (compression == BI_BITFIELDS) {
        uint32_t m[3];
        // A 40-byte header keeps its masks after it; later headers hold them inside.
        std::memcpy(m, raw + sizeof(BITMAPINFOHEADER), sizeof(m));
        if (headerSize == sizeof(BITMAPINFOHEADER)) tableOffset += sizeof(m);
        s.redMask = m[0];
        s.greenMask = m[1];
        s.blueMask = m[2];
        if (!(m[0] | m[1] | m[2])) return nullptr;
    }
    if (bpp <= 8) {
        uint32_t entries = 1u << bpp;
        // A colour count of 0, or one not below the full size, means a full table. At 8 bits a
        // count of 16 reads 16 entries, and the other 240 stay black from the assign below.
        uint32_t stored = clrUsed && clrUsed < entries ? clrUsed : entries;
        s.colors.assign(entries, 0);
        for (uint32_t i = 0; i < stored; ++i) {
            // Here the table holds 16-bit palette indexes instead of colours. They are resolved
            // now, through the DC's palette if there is a DC, otherwise through the 20 default
            // entries with the index wrapped, so 23 picks entry 3.
            if (usage == DIB_PAL_COLORS) {
                uint16_t index;
                std::memcpy(&index, raw + tableOffset + 2 * i, 2);
                s.colors[i] = d ? DcResolveColor(*d, PALETTEINDEX(index))
                                : ColorRefToRgb(RGB(DefaultPaletteEntries()[index % 20].peRed,
                                                    DefaultPaletteEntries()[index % 20].peGreen,
                                                    DefaultPaletteEntries()[index % 20].peBlue));
            } else if (headerSize == sizeof(BITMAPCOREHEADER)) {
                // Core tables have three bytes per entry in the order blue, green, red: 0x10,
                // 0x20, 0x30 becomes 0x302010.
                const uint8_t *q = raw + tableOffset + 3 * i;
                s.colors[i] = (uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0];
            } else {
                const uint8_t *q = raw + tableOffset + 4 * i;
                s.colors[i] = (uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0];
            }
        }
    }
    // The stored header is rebuilt in the 40-byte form whatever form came in; biHeight keeps its
    // sign and with it the row order.
    b->header.biSize = sizeof(BITMAPINFOHEADER);
    b->header.biWidth = width;
    b->header.biHeight = height;
    b->header.biPlanes = 1;
    b->header.biBitCount = static_cast<WORD>(bpp);
    b->header.biCompression = compression;
    b->header.biSizeImage = static_cast<DWORD>(b->storage.size());
    b->header.biXPelsPerMeter = header.biXPelsPerMeter;
    b->header.biYPelsPerMeter = header.biYPelsPerMeter;
    b->header.biClrUsed = clrUsed;
    b->header.biClrImportant = header.biClrImportant;
    if (bpp == 16 || bpp == 32) {
        // A mask of zero is replaced by the usual layout of that depth: five bits per channel at
        // 16 bits, eight at 32.
        b->bitfields[0] = MaskOr(s.redMask, bpp == 16 ? 0x7C00 : 0xFF0000);
        b->bitfields[1] = MaskOr(s.greenMask, bpp == 16 ? 0x03E0 : 0xFF00);
        b->bitfields[2] = MaskOr(s.blueMask, bpp == 16 ? 0x001F : 0xFF);
    }
    HBITMAP h = static_cast<HBITMAP>(RegisterObject(b));
    if (h && bits) *bits = s.bits;
    return h;
} catch (const std::bad_alloc &) {
    return nullptr;  // out of memory: the call fails
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void *bits) {
    if (width < 0 || height < 0 || planes != 1 || bitCount > 32) return nullptr;
    if (width == 0 || height == 0) return StockBitmap();
    // Odd depths round up to the next one supported, so 0 becomes 1, 3 becomes 4 and 15 becomes
    // 16.
    int bpp = bitCount <= 1 ? 1 : bitCount <= 4 ? 4 : bitCount <= 8 ? 8 : bitCount <= 16 ? 16
              : bitCount <= 24 ? 24 : 32;
    auto b = NewBitmap(width, height, bpp, true);
    if (!b) return nullptr;
    Surface &s = b->surface;
    if (bpp == 4 || bpp == 8) {
        const auto &pal = DefaultPaletteEntries();
        s.colors.assign(size_t{1} << bpp, 0);
        // The system palette's static colours: the first ten at the start, the
        // last ten at the end, as a device palette holds them.
        size_t n = s.colors.size();
        for (size_t i = 0; i < 10 && i < n; ++i)
            s.colors[i] = (uint32_t{pal[i].peRed} << 16) | (uint32_t{pal[i].peGreen} << 8) | pal[i].peBlue;
        // In a 16-colour table the two groups overlap: the first loop fills 0 to 9, then this one
        // fills 6 to 15 and wins for 6 to 9. With 256 colours they land on 0 to 9 and 246 to 255,
        // with black between.
        for (size_t i = 0; i < 10 && i < n; ++i) {
            const PALETTEENTRY &e = pal[10 + i];
            s.colors[n - 10 + i] = (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
        }
    }
    if (bits) {
        // Device-bitmap rows are padded to 16 bits and stored top row first.
        int64_t srcStride = ((int64_t{width} * bitCount + 15) / 16) * 2;
        // Source and surface rows may be padded differently, so the shorter length bounds the
        // copy. Nine pixels at 8 bits give a source row of 10 bytes.
        int64_t copy = std::min<int64_t>(srcStride, s.stride);
        const uint8_t *src = static_cast<const uint8_t *>(bits);
        // Pixels are taken over only when the depth was not rounded, as otherwise the rows would
        // not match the surface's format.
        if (static_cast<int>(bitCount) == bpp) {
            for (int32_t y = 0; y < height; ++y)
                std::memcpy(s.Row(y), src + y * srcStride, static_cast<size_t>(copy));
        }
    }
    return static_cast<HBITMAP>(RegisterObject(b));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
    auto d = LookupDc(dc);
    if (!d || width < 0 || height < 0) return nullptr;
    if (width == 0 || height == 0) return StockBitmap();
    // Compatible with a memory DC means the depth of its bitmap, so a fresh
    // memory DC (holding the 1x1 monochrome bitmap) gives monochrome bitmaps.
    int bpp = 32;
    // Only a depth of one bit carries over; every other DC gets 32 bits.
    if (d->memory && d->s.bitmap && d->s.bitmap->surface.bpp == 1) bpp = 1;
    auto b = NewBitmap(width, height, bpp, true);
    if (!b) return nullptr;
    return static_cast<HBITMAP>(RegisterObject(b));
}

}  // extern "C"
