#include "play/dib_view.h"

#include <algorithm>
#include <cstring>
#include "play/record_view.h"
#include "util/dib_header.h"
#include "util/limits.h"
#include "util/memory_budget.h"
#include "util/work_budget.h"

namespace zeph {
namespace {

// The rows of uncompressed bits passed on, and where they are: in the
// record when it holds them all, else in a copy padded with zeros (the
// platform reads on past the record) or cut to the rows present.
bool TakeRows(ByteView bitsView, uint64_t stride, uint32_t rows, PreparedDib *dib) {
    dib->stride = stride;
    uint64_t full = stride * rows;  // within the bitmap budget
    if (bitsView.size >= full) {
        dib->rows = rows;
        dib->bits = bitsView.data;
        dib->bitsSize = static_cast<size_t>(full);
        return true;
    }
    uint64_t present = bitsView.size;
    uint64_t whole = present / stride;
    uint64_t allowance = std::max(present, PlatformLimits::kDibPadAllowance);
    bool pad = full - present <= allowance && full <= PlatformLimits::kMaxDibCopyBytes;
    uint64_t kept = pad ? rows : whole + (present % stride ? 1 : 0);
    if (kept > whole && stride * kept > PlatformLimits::kMaxDibCopyBytes) kept = whole;
    if (kept == 0) return false;
    dib->rows = static_cast<uint32_t>(kept);
    dib->bitsSize = static_cast<size_t>(stride * kept);
    if (kept > whole) {
        // Rows the record lacks are made here: they cost the playback's work
        // budget a few units a pixel (cleared, decoded, copied on).
        const uint64_t width = uint64_t(dib->width < 0 ? -int64_t{dib->width} : dib->width);
        if (!ChargeWork(4 * (kept - whole) * width)) return false;
        dib->ownBits.assign(dib->bitsSize, 0);
        if (present) std::memcpy(dib->ownBits.data(), bitsView.data, static_cast<size_t>(present));
        dib->bits = dib->ownBits.data();
    } else {
        dib->bits = bitsView.data;
    }
    return true;
}

}  // namespace

static bool Prepare(ByteView headerBytes, ByteView bitsView, bool packed, UINT usage,
                    uint32_t rowsWanted, DibRows mode, PreparedDib *out) {
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) usage = DIB_RGB_COLORS;
    DibFormat f;
    if (ParseDibHeader(headerBytes, usage, &f) != DibStatus::kOk) return false;
    // The optional colour table of deeper bitmaps is not passed on.  Entries
    // of a table that the record cuts short read as zeros.
    uint32_t kept = f.bitCount <= 8 ? f.tableEntries : 0;
    if (packed) bitsView = SubView(headerBytes, f.infoBytes, UINT64_MAX);

    PreparedDib dib;
    dib.width = f.width;
    dib.height = f.topDown ? -f.height : f.height;
    dib.bitCount = f.bitCount;
    dib.compression = f.compression;
    uint32_t absHeight = static_cast<uint32_t>(f.height);
    uint32_t rows = rowsWanted == 0 || rowsWanted > absHeight ? absHeight : rowsWanted;

    uint64_t sizeImage = 0;
    if (f.IsRle()) {
        // The run decoder reads no further than biSizeImage.
        sizeImage = f.sizeImage == 0 || f.sizeImage > bitsView.size ? bitsView.size : f.sizeImage;
        if (sizeImage == 0) return false;
        dib.bits = bitsView.data;
        dib.bitsSize = static_cast<size_t>(sizeImage);
        dib.rows = rows;
    } else {
        if (!TakeRows(bitsView, f.stride, rows, &dib)) return false;
        sizeImage = dib.bitsSize;
    }

    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = dib.width;
    bih.biHeight = dib.height;
    if (mode == DibRows::kShrinkHeight && dib.rows < absHeight && !f.IsRle())
        bih.biHeight = f.topDown ? -int32_t(dib.rows) : int32_t(dib.rows);
    bih.biPlanes = 1;
    bih.biBitCount = f.bitCount;
    bih.biCompression = f.compression;
    bih.biSizeImage = static_cast<DWORD>(sizeImage);
    bih.biClrUsed = kept;

    const uint32_t masks[3] = {f.redMask, f.greenMask, f.blueMask};
    uint32_t maskWords = f.compression == BI_BITFIELDS ? 3 : 0;
    uint32_t tableBytes = usage == DIB_PAL_COLORS ? kept * 2 : kept * 4;
    dib.infoBytes = sizeof bih + maskWords * 4 + tableBytes;
    // Zero slack after the table: readers of a BITMAPINFO by pointer may
    // look at where bit-field masks would follow the header.
    dib.info.assign((dib.infoBytes + 3) / 4 + 4, 0);
    uint8_t *dst = reinterpret_cast<uint8_t *>(dib.info.data());
    std::memcpy(dst, &bih, sizeof bih);
    dst += sizeof bih;
    for (uint32_t i = 0; i < maskWords; ++i) {
        std::memcpy(dst, &masks[i], 4);
        dst += 4;
    }
    RecordView h(headerBytes);
    for (uint32_t i = 0; i < kept; ++i) {
        uint64_t at = f.tableOffset + uint64_t{i} * f.entrySize;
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

BudgetVector<uint32_t> PackDib(const PreparedDib &dib) {
    size_t infoBytes = dib.infoBytes;
    BudgetVector<uint32_t> block((infoBytes + dib.bitsSize + 3) / 4, 0);
    uint8_t *dst = reinterpret_cast<uint8_t *>(block.data());
    std::memcpy(dst, dib.info.data(), infoBytes);
    if (dib.bitsSize) std::memcpy(dst + infoBytes, dib.bits, dib.bitsSize);
    return block;
}

}  // namespace zeph
