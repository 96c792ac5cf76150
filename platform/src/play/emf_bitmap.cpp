// EMF records that carry bitmaps (blits, DIB transfers) and gradient fills,
// and the decoding of the DIBs they carry.
#include <algorithm>
#include <cstring>

#include "play/emf_internal.h"
#include "util/limits.h"

namespace zeph::emf {

namespace {

constexpr size_t kInfoHeader = 40;

void Put32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
void Put16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

}  // namespace

bool ReadDib(const Record &r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
             uint32_t usage, Dib *out) {
    if (cbBmi < 12 || !r.holds(offBmi, cbBmi) || !r.holds(offBits, cbBits)) return false;
    LeCursor c(SubView(r.bytes, offBmi, cbBmi));
    uint32_t headerSize = c.u32le();
    int64_t width, height;
    uint32_t bitCount, compression = BI_RGB, clrUsed = 0;
    bool core = headerSize == 12;
    uint32_t masks[3] = {0, 0, 0};
    bool haveMasks = false;
    if (core) {
        width = c.u16le();
        height = c.u16le();
        c.skip(2);
        bitCount = c.u16le();
    } else {
        if (headerSize < kInfoHeader || headerSize > cbBmi) return false;
        width = c.i32le();
        height = c.i32le();
        c.skip(2);
        bitCount = c.u16le();
        compression = c.u32le();
        c.skip(4 + 4 + 4);  // biSizeImage, resolutions
        clrUsed = c.u32le();
        c.skip(4);  // biClrImportant
        if (compression == BI_BITFIELDS) {
            // Masks sit inside a V2 and later header, after a plain one.
            c = LeCursor(SubView(r.bytes, offBmi, cbBmi));
            c.skip(kInfoHeader);
            masks[0] = c.u32le();
            masks[1] = c.u32le();
            masks[2] = c.u32le();
            haveMasks = true;
        }
        c = LeCursor(SubView(r.bytes, offBmi, cbBmi));
        c.skip(headerSize);
        if (compression == BI_BITFIELDS && headerSize == kInfoHeader) c.skip(12);
    }
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    int64_t absHeight = height < 0 ? -height : height;
    if (width > PlatformLimits::kMaxBitmapDimension || absHeight > PlatformLimits::kMaxBitmapDimension)
        return false;
    uint64_t pixels;
    if (!CheckedMul(uint64_t(width), uint64_t(absHeight), &pixels) ||
        pixels > PlatformLimits::kMaxBitmapPixels)
        return false;
    switch (bitCount) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return false;
    }
    bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    if (compression == BI_RLE8 && bitCount != 8) return false;
    if (compression == BI_RLE4 && bitCount != 4) return false;
    if (compression == BI_BITFIELDS && bitCount != 16 && bitCount != 32) return false;
    if (!rle && compression != BI_RGB && compression != BI_BITFIELDS) return false;
    if (rle && height < 0) return false;

    uint32_t colours = 0;
    if (bitCount <= 8) {
        colours = 1u << bitCount;
        if (clrUsed != 0 && clrUsed < colours) colours = clrUsed;
    }
    size_t entrySize = usage == DIB_PAL_COLORS ? 2 : 4;
    out->infoSize = kInfoHeader + (haveMasks ? 12 : size_t(colours) * entrySize);
    out->infoStore.assign((kInfoHeader + 256 * 4 + 12 + 7) / 8, 0);
    uint8_t *info = reinterpret_cast<uint8_t *>(out->infoStore.data());

    uint64_t stride = ((uint64_t(width) * bitCount + 31) / 32) * 4;
    uint64_t needed = stride * uint64_t(absHeight);
    uint64_t bitsSize = rle ? cbBits : needed;

    Put32(info + 0, kInfoHeader);
    Put32(info + 4, uint32_t(width));
    Put32(info + 8, uint32_t(int32_t(height)));
    Put16(info + 12, 1);
    Put16(info + 14, uint16_t(bitCount));
    Put32(info + 16, compression);
    // For run-length data the size bounds the decoder: it is what the record holds.
    Put32(info + 20, uint32_t(bitsSize));
    Put32(info + 32, colours);
    uint8_t *table = info + kInfoHeader;
    if (haveMasks) {
        for (int i = 0; i < 3; i++) Put32(table + 4 * i, masks[i]);
    } else {
        // A colour table cut short by the record reads as zeros (black).
        for (uint32_t i = 0; i < colours; i++) {
            if (usage == DIB_PAL_COLORS) {
                Put16(table + 2 * i, c.u16le());
            } else if (core) {
                table[4 * i + 0] = c.u8();
                table[4 * i + 1] = c.u8();
                table[4 * i + 2] = c.u8();
            } else {
                Put32(table + 4 * i, c.u32le());
            }
        }
    }
    out->bits.assign(size_t(bitsSize), 0);
    std::memcpy(out->bits.data(), r.bytes.data + offBits, size_t(std::min<uint64_t>(cbBits, bitsSize)));
    out->width = int32_t(width);
    out->height = int32_t(height);
    out->bitCount = uint16_t(bitCount);
    out->compression = compression;
    return true;
}

std::vector<uint64_t> PackDib(const Dib &dib) {
    std::vector<uint64_t> packed((dib.infoSize + dib.bits.size() + 7) / 8);
    auto *p = reinterpret_cast<uint8_t *>(packed.data());
    std::memcpy(p, dib.infoStore.data(), dib.infoSize);
    if (!dib.bits.empty()) std::memcpy(p + dib.infoSize, dib.bits.data(), dib.bits.size());
    return packed;
}

namespace {

// A memory DC holding a DIB section made from a record's bitmap, the
// source of BitBlt and its relatives.
struct SourceDc {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    SourceDc() = default;
    SourceDc(const SourceDc &) = delete;
    SourceDc &operator=(const SourceDc &) = delete;
    ~SourceDc() {
        if (dc && previous) SelectObject(dc, previous);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
};

HBITMAP SectionFromDib(HDC dc, const Dib &dib, uint32_t usage) {
    void *bits = nullptr;
    if (dib.compression == BI_RLE8 || dib.compression == BI_RLE4) {
        Dib plain = dib;
        BITMAPINFOHEADER &h = plain.info()->bmiHeader;
        h.biCompression = BI_RGB;
        h.biSizeImage = 0;
        HBITMAP section = CreateDIBSection(dc, plain.info(), usage, &bits, nullptr, 0);
        if (!section) return nullptr;
        SetDIBits(dc, section, 0, UINT(dib.height), dib.bits.data(), dib.info(), usage);
        return section;
    }
    HBITMAP section = CreateDIBSection(dc, dib.info(), usage, &bits, nullptr, 0);
    if (!section || !bits) {
        if (section) DeleteObject(section);
        return nullptr;
    }
    std::memcpy(bits, dib.bits.data(), dib.bits.size());
    return section;
}

bool MakeSource(Playback &pb, const Dib &dib, uint32_t usage, const XFORM &xform,
                COLORREF background, SourceDc *src) {
    src->dc = CreateCompatibleDC(pb.dc);
    if (!src->dc) return false;
    src->bitmap = SectionFromDib(src->dc, dib, usage);
    if (!src->bitmap) return false;
    src->previous = SelectObject(src->dc, src->bitmap);
    SetBkColor(src->dc, background);
    bool identity = xform.eM11 == 1 && xform.eM12 == 0 && xform.eM21 == 0 && xform.eM22 == 1 &&
                    xform.eDx == 0 && xform.eDy == 0;
    if (!identity) {
        SetGraphicsMode(src->dc, GM_ADVANCED);
        SetWorldTransform(src->dc, &xform);
    }
    return true;
}

// The fields that EMR_BITBLT, EMR_STRETCHBLT, EMR_MASKBLT, EMR_ALPHABLEND and
// EMR_TRANSPARENTBLT share, from xDest on.
struct BltFields {
    int32_t xDest, yDest, cxDest, cyDest;
    uint32_t rop;
    int32_t xSrc, ySrc;
    XFORM xformSrc;
    COLORREF bkColorSrc;
    uint32_t usageSrc, offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc;
};

BltFields ReadBlt(const Record &r) {
    LeCursor c = r.at(24);
    BltFields f;
    f.xDest = c.i32le();
    f.yDest = c.i32le();
    f.cxDest = c.i32le();
    f.cyDest = c.i32le();
    f.rop = c.u32le();
    f.xSrc = c.i32le();
    f.ySrc = c.i32le();
    f.xformSrc = ReadXform(c);
    f.bkColorSrc = c.u32le();
    f.usageSrc = c.u32le();
    f.offBmiSrc = c.u32le();
    f.cbBmiSrc = c.u32le();
    f.offBitsSrc = c.u32le();
    f.cbBitsSrc = c.u32le();
    return f;
}

bool PlayBlt(Playback &pb, const Record &r) {
    BltFields f = ReadBlt(r);
    LeCursor tail = r.at(100);
    HDC dc = pb.dc;
    if (f.cbBmiSrc == 0) {
        // No source: a raster operation of pattern and destination only.
        if (r.type != FMT_EMR_BITBLT && r.type != FMT_EMR_STRETCHBLT && r.type != FMT_EMR_MASKBLT) return false;
        return BitBlt(dc, f.xDest, f.yDest, f.cxDest, f.cyDest, nullptr, 0, 0, f.rop) != 0;
    }
    Dib dib;
    if (!ReadDib(r, f.offBmiSrc, f.cbBmiSrc, f.offBitsSrc, f.cbBitsSrc, f.usageSrc, &dib))
        return false;
    SourceDc src;
    if (!MakeSource(pb, dib, f.usageSrc, f.xformSrc, f.bkColorSrc, &src)) return false;
    switch (r.type) {
        case FMT_EMR_BITBLT:
            return BitBlt(dc, f.xDest, f.yDest, f.cxDest, f.cyDest, src.dc, f.xSrc, f.ySrc,
                          f.rop) != 0;
        case FMT_EMR_STRETCHBLT: {
            int32_t cxSrc = tail.i32le(), cySrc = tail.i32le();
            return StretchBlt(dc, f.xDest, f.yDest, f.cxDest, f.cyDest, src.dc, f.xSrc, f.ySrc,
                              cxSrc, cySrc, f.rop) != 0;
        }
        case FMT_EMR_ALPHABLEND:
        case FMT_EMR_TRANSPARENTBLT: {
            int32_t cxSrc = tail.i32le(), cySrc = tail.i32le();
            if (r.type == FMT_EMR_TRANSPARENTBLT)
                return TransparentBlt(dc, f.xDest, f.yDest, f.cxDest, f.cyDest, src.dc, f.xSrc,
                                      f.ySrc, cxSrc, cySrc, f.rop) != 0;
            BLENDFUNCTION blend;
            blend.BlendOp = BYTE(f.rop);
            blend.BlendFlags = BYTE(f.rop >> 8);
            blend.SourceConstantAlpha = BYTE(f.rop >> 16);
            blend.AlphaFormat = BYTE(f.rop >> 24);
            return AlphaBlend(dc, f.xDest, f.yDest, f.cxDest, f.cyDest, src.dc, f.xSrc, f.ySrc,
                              cxSrc, cySrc, blend) != 0;
        }
        case FMT_EMR_MASKBLT: {
            int32_t xMask = tail.i32le(), yMask = tail.i32le();
            uint32_t usageMask = tail.u32le();
            uint32_t offBmiMask = tail.u32le(), cbBmiMask = tail.u32le();
            uint32_t offBitsMask = tail.u32le(), cbBitsMask = tail.u32le();
            Dib maskDib;
            HBITMAP mask = nullptr;
            if (cbBmiMask != 0 &&
                ReadDib(r, offBmiMask, cbBmiMask, offBitsMask, cbBitsMask, usageMask, &maskDib))
                mask = SectionFromDib(src.dc, maskDib, usageMask);
            BOOL ok = MaskBlt(dc, f.xDest, f.yDest, f.cxDest, f.cyDest, src.dc, f.xSrc, f.ySrc,
                              mask, xMask, yMask, f.rop);
            if (mask) DeleteObject(mask);
            return ok != 0;
        }
        default: return false;
    }
}

bool PlayPlgBlt(Playback &pb, const Record &r) {
    LeCursor c = r.at(24);
    POINT dest[3];
    for (POINT &p : dest) {
        p.x = c.i32le();
        p.y = c.i32le();
    }
    int32_t xSrc = c.i32le(), ySrc = c.i32le(), cxSrc = c.i32le(), cySrc = c.i32le();
    XFORM xform = ReadXform(c);
    COLORREF background = c.u32le();
    uint32_t usage = c.u32le();
    uint32_t offBmi = c.u32le(), cbBmi = c.u32le(), offBits = c.u32le(), cbBits = c.u32le();
    int32_t xMask = c.i32le(), yMask = c.i32le();
    uint32_t usageMask = c.u32le();
    uint32_t offBmiMask = c.u32le(), cbBmiMask = c.u32le();
    uint32_t offBitsMask = c.u32le(), cbBitsMask = c.u32le();
    Dib dib;
    if (!ReadDib(r, offBmi, cbBmi, offBits, cbBits, usage, &dib)) return false;
    SourceDc src;
    if (!MakeSource(pb, dib, usage, xform, background, &src)) return false;
    Dib maskDib;
    HBITMAP mask = nullptr;
    if (cbBmiMask != 0 &&
        ReadDib(r, offBmiMask, cbBmiMask, offBitsMask, cbBitsMask, usageMask, &maskDib))
        mask = SectionFromDib(src.dc, maskDib, usageMask);
    BOOL ok = PlgBlt(pb.dc, dest, src.dc, xSrc, ySrc, cxSrc, cySrc, mask, xMask, yMask);
    if (mask) DeleteObject(mask);
    return ok != 0;
}

bool PlayDibRecord(Playback &pb, const Record &r) {
    LeCursor c = r.at(24);
    int32_t xDest = c.i32le(), yDest = c.i32le();
    int32_t xSrc = c.i32le(), ySrc = c.i32le(), cxSrc = c.i32le(), cySrc = c.i32le();
    uint32_t offBmi = c.u32le(), cbBmi = c.u32le(), offBits = c.u32le(), cbBits = c.u32le();
    uint32_t usage = c.u32le();
    Dib dib;
    if (!ReadDib(r, offBmi, cbBmi, offBits, cbBits, usage, &dib)) return false;
    if (r.type == FMT_EMR_SETDIBITSTODEVICE) {
        uint32_t startScan = c.u32le(), scans = c.u32le();
        return SetDIBitsToDevice(pb.dc, xDest, yDest, DWORD(cxSrc), DWORD(cySrc), xSrc, ySrc,
                                 startScan, scans, dib.bits.data(), dib.info(), usage) != 0;
    }
    uint32_t rop = c.u32le();
    int32_t cxDest = c.i32le(), cyDest = c.i32le();
    return StretchDIBits(pb.dc, xDest, yDest, cxDest, cyDest, xSrc, ySrc, cxSrc, cySrc,
                         dib.bits.data(), dib.info(), usage, rop) != 0;
}

bool PlayGradient(Playback &pb, const Record &r) {
    LeCursor c = r.at(24);
    uint32_t nVer = c.u32le(), nTri = c.u32le(), mode = c.u32le();
    if (nVer == 0 || nVer > PlatformLimits::kMaxGradientVertices ||
        nTri > PlatformLimits::kMaxGradientVertices)
        return false;
    uint64_t meshSize = mode == GRADIENT_FILL_TRIANGLE ? 12 : 8;
    if (mode > GRADIENT_FILL_TRIANGLE || !r.holds(36, uint64_t(nVer) * 16 + nTri * meshSize))
        return false;
    std::vector<TRIVERTEX> vertices(nVer);
    for (TRIVERTEX &v : vertices) {
        v.x = c.i32le();
        v.y = c.i32le();
        v.Red = c.u16le();
        v.Green = c.u16le();
        v.Blue = c.u16le();
        v.Alpha = c.u16le();
    }
    // Mesh entries that name a vertex the record does not hold are dropped.
    if (mode == GRADIENT_FILL_TRIANGLE) {
        std::vector<GRADIENT_TRIANGLE> mesh;
        for (uint32_t i = 0; i < nTri; i++) {
            GRADIENT_TRIANGLE t{c.u32le(), c.u32le(), c.u32le()};
            if (t.Vertex1 < nVer && t.Vertex2 < nVer && t.Vertex3 < nVer) mesh.push_back(t);
        }
        if (mesh.empty()) return false;
        return GradientFill(pb.dc, vertices.data(), nVer, mesh.data(), ULONG(mesh.size()), mode) != 0;
    }
    std::vector<GRADIENT_RECT> mesh;
    for (uint32_t i = 0; i < nTri; i++) {
        GRADIENT_RECT g{c.u32le(), c.u32le()};
        if (g.UpperLeft < nVer && g.LowerRight < nVer) mesh.push_back(g);
    }
    if (mesh.empty()) return false;
    return GradientFill(pb.dc, vertices.data(), nVer, mesh.data(), ULONG(mesh.size()), mode) != 0;
}

}  // namespace

bool PlayBitmapRecord(Playback &pb, const Record &r) {
    switch (r.type) {
        case FMT_EMR_BITBLT:
        case FMT_EMR_STRETCHBLT:
        case FMT_EMR_MASKBLT:
        case FMT_EMR_ALPHABLEND:
        case FMT_EMR_TRANSPARENTBLT: return PlayBlt(pb, r);
        case FMT_EMR_PLGBLT: return PlayPlgBlt(pb, r);
        case FMT_EMR_SETDIBITSTODEVICE:
        case FMT_EMR_STRETCHDIBITS: return PlayDibRecord(pb, r);
        case FMT_EMR_GRADIENTFILL: return PlayGradient(pb, r);
        default: return false;
    }
}

}  // namespace zeph::emf
