// Parsing of DIB headers from untrusted bytes.
#include "util/dib_header.h"

#include <algorithm>

#include "util/limits.h"

namespace zeph {
namespace {

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4,
                   kBiPng = 5, kBiAlphaBitfields = 6;
constexpr uint32_t kPalColors = 1;

}  // namespace

const char *DibStatusName(DibStatus status) {
    switch (status) {
        case DibStatus::kOk: return "ok";
        case DibStatus::kBadHeader: return "bad header";
        case DibStatus::kUnsupported: return "unsupported";
        case DibStatus::kTooLarge: return "too large";
        case DibStatus::kTruncated: return "truncated";
    }
    return "?";
}

// Fills a local DibFormat and copies it to `out` only at the end, so a failing call leaves the
// caller's struct as it was.
DibStatus ParseDibHeader(ByteView info, uint32_t usage, DibFormat *out) {
    DibFormat f;
    LeCursor c(info);
    f.headerSize = c.u32le();
    if (c.overrun) return DibStatus::kTruncated;
    f.colorUsage = usage == kPalColors ? kPalColors : 0;
    uint32_t clrUsed = 0;
    int64_t height = 0;
    if (f.headerSize == 12) {
        // The core header's sizes are unsigned 16-bit, so such a bitmap is bottom-up; it has no
        // colour count, and clrUsed stays 0.
        f.core = true;
        f.width = c.u16le();
        height = c.u16le();
        c.u16le();  // planes
        f.bitCount = c.u16le();
        f.compression = kBiRgb;
    } else if (f.headerSize >= 40) {
        f.width = c.i32le();
        height = c.i32le();
        c.u16le();  // planes: the platform draws whatever it says
        f.bitCount = c.u16le();
        f.compression = c.u32le();
        f.sizeImage = c.u32le();
        c.i32le();
        c.i32le();
        clrUsed = c.u32le();
        c.u32le();  // important colours
        if (f.headerSize >= 52) {
            f.redMask = c.u32le();
            f.greenMask = c.u32le();
            f.blueMask = c.u32le();
        }
        if (f.headerSize >= 56) f.alphaMask = c.u32le();
    } else {
        return DibStatus::kBadHeader;
    }
    // The reads above stop at byte 56 at the latest, so a 124-byte header cut off at byte 60
    // overruns nothing; comparing the claimed size catches it.
    if (c.overrun || info.size < f.headerSize) return DibStatus::kTruncated;

    // The height's sign chooses the row order; INT32_MIN has no positive twin.
    if (f.width <= 0 || height == 0 || height == INT32_MIN) return DibStatus::kBadHeader;
    f.topDown = height < 0;
    f.height = static_cast<int32_t>(height < 0 ? -height : height);

    switch (f.bitCount) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return DibStatus::kBadHeader;
    }
    uint64_t maskBytes = 0;
    switch (f.compression) {
        case kBiRgb:
            break;
        case kBiRle8:
            if (f.bitCount != 8 || f.topDown) return DibStatus::kBadHeader;
            break;
        case kBiRle4:
            if (f.bitCount != 4 || f.topDown) return DibStatus::kBadHeader;
            break;
        case kBiBitfields:
        case kBiAlphaBitfields:
            if (f.bitCount != 16 && f.bitCount != 32) return DibStatus::kBadHeader;
            // Headers of 52 bytes or more hold the masks inside; shorter ones have three or four
            // 32-bit masks after them. This test needs the original compression, before the next
            // line folds both bit-field kinds into one.
            if (f.headerSize < 52) maskBytes = f.compression == kBiAlphaBitfields ? 16 : 12;
            f.compression = kBiBitfields;
            break;
        case kBiJpeg:
        case kBiPng:
            return DibStatus::kUnsupported;
        default:
            return DibStatus::kBadHeader;
    }

    // Bounds each side before the area: a bitmap 1048576 pixels wide passes with 128 rows, exactly
    // 2^27 pixels, and fails with 129.
    if (f.width > PlatformLimits::kMaxBitmapDimension ||
        f.height > PlatformLimits::kMaxBitmapDimension)
        return DibStatus::kTooLarge;
    uint64_t area = 0;
    if (!CheckedMul(static_cast<uint64_t>(f.width), static_cast<uint64_t>(f.height), &area) ||
        area > PlatformLimits::kMaxBitmapPixels)
        return DibStatus::kTooLarge;

    uint64_t rowBits = static_cast<uint64_t>(f.width) * f.bitCount;  // < 2^26 * 32
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // gives 4 words, so 16 bytes.
    f.stride = ((rowBits + 31) / 32) * 4;
    // Compressed rows have no fixed length, so the header's own image size is taken, zero
    // included.
    if (f.IsRle()) {
        f.bitsBytes = f.sizeImage;
    } else if (!CheckedMul(f.stride, static_cast<uint64_t>(f.height), &f.bitsBytes)) {
        return DibStatus::kTooLarge;
    }

    if (f.core) {
        f.tableEntries = f.bitCount <= 8 ? (1u << f.bitCount) : 0;
    } else if (f.bitCount <= 8) {
        uint32_t full = 1u << f.bitCount;
        // A 4-bit bitmap claiming 0 or 300 colours gets 16 entries; one claiming 10 gets 10.
        f.tableEntries = (clrUsed == 0 || clrUsed > full) ? full : clrUsed;
    } else {
        // An optional colour table of deeper bitmaps only takes up room.
        f.tableEntries = std::min<uint32_t>(clrUsed, 256);
    }
    f.entrySize = f.colorUsage == kPalColors ? 2 : (f.core ? 3 : 4);
    f.masksOffset = maskBytes ? f.headerSize : 0;
    f.tableOffset = f.headerSize + maskBytes;
    // An 8-bit bitmap with a 40-byte header, 4-byte entries and no colour count gives 40 + 256 * 4
    // = 1064.
    f.infoBytes = f.tableOffset + static_cast<uint64_t>(f.tableEntries) * f.entrySize;

    // These masks lie past the header that the earlier size check covered, hence a second cursor
    // with its own overrun test.
    if (f.compression == kBiBitfields && maskBytes) {
        LeCursor m(SubView(info, f.masksOffset, maskBytes));
        f.redMask = m.u32le();
        f.greenMask = m.u32le();
        f.blueMask = m.u32le();
        if (maskBytes == 16) f.alphaMask = m.u32le();
        if (m.overrun) return DibStatus::kTruncated;
    }
    // Uncompressed pixels have fixed layouts, so masks read from a longer header are overwritten:
    // 5 bits per colour at 16 bits, 8 at 32 with the top byte as alpha.
    if (f.compression == kBiRgb) {
        if (f.bitCount == 16) {
            f.redMask = 0x7C00, f.greenMask = 0x03E0, f.blueMask = 0x001F, f.alphaMask = 0;
        } else if (f.bitCount == 32) {
            f.redMask = 0xFF0000, f.greenMask = 0xFF00, f.blueMask = 0xFF, f.alphaMask = 0xFF000000u;
        } else {
            f.redMask = f.greenMask = f.blueMask = f.alphaMask = 0;
        }
    }
    *out = f;
    return DibStatus::kOk;
}

}  // namespace zeph
