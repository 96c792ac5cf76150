#include "play/dib_view.h"

#include <cstring>
#include "play/record_view.h"
#include "util/limits.h"

namespace zeph {
namespace {

// Missing bits padded with zeros at least up to this many bytes.
constexpr uint64_t kMinPadAllowance = uint64_t{1} << 20;

struct DibHeader {
    uint32_t headerBytes = 0;  // as stored
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t sizeImage = 0;
    int32_t xPels = 0, yPels = 0;
    uint32_t clrUsed = 0, clrImportant = 0;
    bool core = false;
    uint32_t masks[3] = {0, 0, 0};
    uint32_t maskBytes = 0;  // masks stored after the header
};

bool ReadHeader(const RecordView &h, DibHeader *out) {
    DibHeader d;
    d.headerBytes = h.u32(0);
    if (d.headerBytes == 12) {
        d.core = true;
        d.width = h.u16(4);
        d.height = h.u16(6);
        d.bitCount = h.u16(10);
    } else if (d.headerBytes >= 40 && d.headerBytes <= 124) {
        d.width = h.i32(4);
        d.height = h.i32(8);
        d.bitCount = h.u16(14);
        d.compression = h.u32(16);
        d.sizeImage = h.u32(20);
        d.xPels = h.i32(24);
        d.yPels = h.i32(28);
        d.clrUsed = h.u32(32);
        d.clrImportant = h.u32(36);
        if (d.compression == BI_BITFIELDS) {
            // Masks sit inside the larger headers, after the 40-byte one otherwise.
            for (int i = 0; i < 3; ++i) d.masks[i] = h.u32(40 + 4 * i);
            if (d.headerBytes == 40) d.maskBytes = 12;
        }
    } else {
        return false;
    }
    if (h.overrun) return false;
    switch (d.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    switch (d.compression) {
    case BI_RGB: break;
    case BI_RLE8: if (d.bitCount != 8) return false; break;
    case BI_RLE4: if (d.bitCount != 4) return false; break;
    case BI_BITFIELDS: if (d.bitCount != 16 && d.bitCount != 32) return false; break;
    default: return false;  // JPEG and PNG pass-through is for printers only
    }
    // INT32_MIN has no positive counterpart; a zero-sized bitmap draws nothing.
    if (d.width <= 0 || d.height == 0 || d.height == INT32_MIN) return false;
    int64_t absHeight = d.height < 0 ? -int64_t{d.height} : d.height;
    if (d.width > PlatformLimits::kMaxBitmapDimension ||
        absHeight > PlatformLimits::kMaxBitmapDimension)
        return false;
    uint64_t pixels;
    if (!CheckedMul(uint64_t(d.width), uint64_t(absHeight), &pixels) ||
        pixels > PlatformLimits::kMaxBitmapPixels)
        return false;
    // Compressed bitmaps are stored bottom-up only.
    if ((d.compression == BI_RLE8 || d.compression == BI_RLE4) && d.height < 0) return false;
    *out = d;
    return true;
}

// Colour entries the stored table holds and the entries passed on.
void ColourCounts(const DibHeader &d, uint32_t *stored, uint32_t *kept) {
    if (d.bitCount <= 8) {
        uint32_t full = 1u << d.bitCount;
        uint32_t n = (d.core || d.clrUsed == 0 || d.clrUsed > full) ? full : d.clrUsed;
        *stored = n;
        *kept = n;
    } else {
        // Optional optimisation palette of true-colour bitmaps: skipped.
        *stored = d.core ? 0 : (d.clrUsed > 256 ? 256 : d.clrUsed);
        *kept = 0;
    }
}

}  // namespace

static bool Prepare(ByteView headerBytes, ByteView bitsView, bool packed, UINT usage,
                    uint32_t rowsWanted, DibRows mode, PreparedDib *out) {
    RecordView h(headerBytes);
    DibHeader d;
    if (!ReadHeader(h, &d)) return false;
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) usage = DIB_RGB_COLORS;
    uint32_t stored, kept;
    ColourCounts(d, &stored, &kept);
    uint32_t entryBytes = usage == DIB_PAL_COLORS ? 2 : (d.core ? 3 : 4);
    uint64_t tableOffset = uint64_t{d.headerBytes} + d.maskBytes;
    if (!h.has(tableOffset, uint64_t{stored} * entryBytes)) {
        // A table cut short by the record: keep what is there.
        uint64_t fit = h.size() > tableOffset ? (h.size() - tableOffset) / entryBytes : 0;
        if (kept > fit) kept = static_cast<uint32_t>(fit);
        if (stored > fit) stored = static_cast<uint32_t>(fit);
        if (d.bitCount <= 8 && kept == 0) return false;
    }
    if (packed) bitsView = SubView(headerBytes, tableOffset + uint64_t{stored} * entryBytes, UINT64_MAX);

    PreparedDib dib;
    dib.width = d.width;
    dib.height = d.height;
    dib.bitCount = d.bitCount;
    dib.compression = d.compression;
    uint32_t absHeight = static_cast<uint32_t>(d.height < 0 ? -int64_t{d.height} : d.height);
    uint32_t rows = rowsWanted == 0 || rowsWanted > absHeight ? absHeight : rowsWanted;

    uint64_t sizeImage = 0;
    if (d.compression == BI_RLE8 || d.compression == BI_RLE4) {
        // The run decoder reads no further than biSizeImage.
        sizeImage = d.sizeImage == 0 || d.sizeImage > bitsView.size ? bitsView.size : d.sizeImage;
        if (sizeImage == 0) return false;
        dib.bits = bitsView.data;
        dib.bitsSize = static_cast<size_t>(sizeImage);
        dib.rows = rows;
    } else {
        uint64_t bitsPerRow;
        CheckedMul(uint64_t(d.width), d.bitCount, &bitsPerRow);  // both bounded above
        dib.stride = ((bitsPerRow + 31) / 32) * 4;
        uint64_t whole = bitsView.size / dib.stride;
        uint64_t part = bitsView.size % dib.stride;
        if (whole >= rows) {
            dib.rows = rows;
            dib.bits = bitsView.data;
            dib.bitsSize = static_cast<size_t>(dib.stride * rows);
        } else if (whole == 0 && part == 0) {
            return false;
        } else {
            // The platform reads on past the record into whatever follows,
            // mostly zeros or small numbers: missing rows are drawn as zeros
            // when that at most doubles what the record holds, otherwise only
            // the rows present are passed on.
            uint64_t full = dib.stride * rows;
            uint64_t missing = full - bitsView.size;
            uint64_t allowance = bitsView.size > kMinPadAllowance ? bitsView.size : kMinPadAllowance;
            dib.rows = missing <= allowance ? rows : static_cast<uint32_t>(whole) + (part ? 1 : 0);
            if (dib.rows > whole) {
                dib.ownBits.assign(static_cast<size_t>(dib.stride * dib.rows), 0);
                std::memcpy(dib.ownBits.data(), bitsView.data, bitsView.size);
                dib.bits = dib.ownBits.data();
            } else {
                dib.bits = bitsView.data;
            }
            dib.bitsSize = static_cast<size_t>(dib.stride * dib.rows);
        }
        sizeImage = dib.bitsSize;
    }

    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = d.width;
    bih.biHeight = d.height;
    if (mode == DibRows::kShrinkHeight && dib.rows < absHeight &&
        d.compression != BI_RLE8 && d.compression != BI_RLE4)
        bih.biHeight = d.height < 0 ? -int32_t(dib.rows) : int32_t(dib.rows);
    bih.biPlanes = 1;
    bih.biBitCount = d.bitCount;
    bih.biCompression = d.compression;
    bih.biSizeImage = static_cast<DWORD>(sizeImage);
    bih.biXPelsPerMeter = d.xPels;
    bih.biYPelsPerMeter = d.yPels;
    bih.biClrUsed = kept;
    bih.biClrImportant = d.clrImportant <= kept ? d.clrImportant : 0;

    uint32_t maskWords = d.compression == BI_BITFIELDS ? 3 : 0;
    uint32_t tableBytes = usage == DIB_PAL_COLORS ? kept * 2 : kept * 4;
    dib.infoBytes = sizeof bih + maskWords * 4 + tableBytes;
    // Zero slack after the table: readers of a BITMAPINFO by pointer may
    // look at where bit-field masks would follow the header.
    dib.info.assign((dib.infoBytes + 3) / 4 + 4, 0);
    uint8_t *dst = reinterpret_cast<uint8_t *>(dib.info.data());
    std::memcpy(dst, &bih, sizeof bih);
    dst += sizeof bih;
    for (uint32_t i = 0; i < maskWords; ++i) {
        std::memcpy(dst, &d.masks[i], 4);
        dst += 4;
    }
    for (uint32_t i = 0; i < kept; ++i) {
        uint64_t at = tableOffset + uint64_t{i} * entryBytes;
        if (usage == DIB_PAL_COLORS) {
            uint16_t index = h.u16(at);
            std::memcpy(dst, &index, 2);
            dst += 2;
        } else {
            RGBQUAD q{h.u8(at), h.u8(at + 1), h.u8(at + 2), 0};
            std::memcpy(dst, &q, 4);
            dst += 4;
        }
    }
    *out = std::move(dib);
    if (out->ownBits.size()) out->bits = out->ownBits.data();
    return true;
}

bool PrepareDib(ByteView header, ByteView bits, UINT usage, uint32_t rowsWanted, DibRows mode,
                PreparedDib *out) {
    return Prepare(header, bits, false, usage, rowsWanted, mode, out);
}

bool PreparePackedDib(ByteView packed, UINT usage, uint32_t rowsWanted, DibRows mode,
                      PreparedDib *out) {
    return Prepare(packed, ByteView{}, true, usage, rowsWanted, mode, out);
}

std::vector<uint32_t> PackDib(const PreparedDib &dib) {
    size_t infoBytes = dib.infoBytes;
    std::vector<uint32_t> block((infoBytes + dib.bitsSize + 3) / 4, 0);
    uint8_t *dst = reinterpret_cast<uint8_t *>(block.data());
    std::memcpy(dst, dib.info.data(), infoBytes);
    if (dib.bitsSize) std::memcpy(dst + infoBytes, dib.bits, dib.bitsSize);
    return block;
}

}  // namespace zeph
