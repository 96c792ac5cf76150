// EMF records that carry bitmaps (blits, DIB transfers) and gradient fills,
// and the decoding of the DIBs they carry.
#include <algorithm>
#include <cstring>

#include "play/emf_internal.h"
#include "util/limits.h"
#include "util/memory_budget.h"

namespace zeph::emf {

bool ReadDib(const Record &r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
             uint32_t usage, uint32_t rows, DibRows mode, PreparedDib *out) {
    // A zero cbBmi is how a record says it has no bitmap, so it fails here before the offsets
    // matter. Both ranges are tested against the record before SubView cuts them. An empty bits
    // range may pass this line, but PrepareDib then fails because no row of bits is present.
    if (cbBmi == 0 || !r.holds(offBmi, cbBmi) || !r.holds(offBits, cbBits)) return false;
    return PrepareDib(SubView(r.bytes, offBmi, cbBmi), SubView(r.bytes, offBits, cbBits), usage,
                      rows, mode, out);
}

namespace {

// A memory DC holding a DIB section made from a record's bitmap, the
// source of BitBlt and its relatives.
struct SourceDc {
    // The three handles stay null until MakeSource fills them one after another, so a half-built
    // source can be destroyed at whatever step it stopped.
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    SourceDc() = default;
    // Copying is ruled out because two copies would each delete the same DC and bitmap.
    SourceDc(const SourceDc &) = delete;
    SourceDc &operator=(const SourceDc &) = delete;
    ~SourceDc() {
        // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the
        // previous bitmap goes back in first, then the section is deleted, and the DC last.
        if (dc && previous) SelectObject(dc, previous);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
};

// A bitmap of the DIB's full size; rows the record lacks beyond what is
// padded stay zero.  A record holding far fewer rows than it claims gets no
// bitmap larger than the copy budget.
HBITMAP SectionFromDib(HDC dc, const PreparedDib &dib, uint32_t usage) {
    // The height is widened to 64 bits before it is negated, since negating the lowest int32_t
    // value would overflow.
    uint64_t claimedRows = uint64_t(dib.height < 0 ? -int64_t{dib.height} : dib.height);
    // The test needs both halves. A large bitmap whose rows are present in full passes whatever
    // its size, and a short one passes while its full height fits the copy budget. What it stops
    // is a small record that makes the section allocate far more than it carries.
    if (dib.rows < claimedRows && dib.stride * claimedRows > PlatformLimits::kMaxDibCopyBytes)
        return nullptr;
    void *bits = nullptr;
    if (dib.compression == BI_RLE8 || dib.compression == BI_RLE4) {
        // CreateDIBSection takes no run-length format, so the section is made from a copy of the
        // header marked BI_RGB. It has to be a copy: SetDIBits below still needs dib.bmi() to say
        // that the bits are run-length coded.
        BudgetVector<uint32_t> plain = dib.info;
        BITMAPINFOHEADER *h = reinterpret_cast<BITMAPINFOHEADER *>(plain.data());
        h->biCompression = BI_RGB;
        h->biSizeImage = 0;
        HBITMAP section = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO *>(plain.data()),
                                           usage, &bits, nullptr, 0);
        if (!section) return nullptr;
        // SetDIBits decodes the runs into the section, so this branch does not write through the
        // bits pointer itself.
        SetDIBits(dc, section, 0, UINT(dib.height), dib.bits, dib.bmi(), usage);
        return section;
    }
    HBITMAP section = CreateDIBSection(dc, dib.bmi(), usage, &bits, nullptr, 0);
    // A section without a bits pointer is of no use for the copy below, so it is deleted here
    // rather than leaked.
    if (!section || !bits) {
        if (section) DeleteObject(section);
        return nullptr;
    }
    // The copy fits because bitsSize is stride times rows, and rows is no more than the height in
    // the header the section was made from. Rows are copied in memory order, which suits bottom-up
    // and top-down bitmaps alike, as the section keeps the header's sign.
    std::memcpy(bits, dib.bits, dib.bitsSize);
    return section;
}

// Fills src step by step and returns false at the first step that fails. Nothing is undone here:
// the caller's SourceDc releases what was made when it goes out of scope.
bool MakeSource(Playback &pb, const PreparedDib &dib, uint32_t usage, const XFORM &xform,
                COLORREF background, SourceDc *src) {
    src->dc = CreateCompatibleDC(pb.dc);
    if (!src->dc) return false;
    src->bitmap = SectionFromDib(src->dc, dib, usage);
    if (!src->bitmap) return false;
    // The DC's original bitmap is kept so that the destructor can put it back before it deletes
    // the section.
    src->previous = SelectObject(src->dc, src->bitmap);
    // GDI uses the source DC's background colour when it converts a colour source to monochrome,
    // so the recorded one has to be set on this DC and not on pb.dc.
    SetBkColor(src->dc, background);
    bool identity = xform.eM11 == 1 && xform.eM12 == 0 && xform.eM21 == 0 && xform.eM22 == 1 &&
                    xform.eDx == 0 && xform.eDy == 0;
    if (!identity) {
        // SetWorldTransform fails unless the DC is in GM_ADVANCED, so the mode is set first. An
        // identity transform skips both calls and leaves the new DC as it was created.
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

// Reads the fields strictly in the order they are stored, so the sequence of reads is the record
// layout. From offset 24 they take 16 + 4 + 8 + 24 + 4 + 20 = 76 bytes and end at 100, which is
// kAfterBltFields.
BltFields ReadBlt(const Record &r) {
    LeCursor c = r.at(kAfterBounds);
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

// The fields after BltFields: cxSrc, cySrc (EMR_STRETCHBLT, EMR_ALPHABLEND,
// EMR_TRANSPARENTBLT) or the mask (EMR_MASKBLT).
constexpr size_t kAfterBltFields = 100;

// A blit without a source bitmap is a raster operation of pattern and
// destination only (EMR_BITBLT, EMR_STRETCHBLT and EMR_MASKBLT may be one);
// true when the record was one of those.
bool PlayWithoutSource(Playback &pb, const BltFields &f) {
    // True means that the record has been dealt with, not that BitBlt succeeded. Callers test this
    // before BltSource, which would reject the same record for lacking a bitmap.
    if (f.cbBmiSrc != 0) return false;
    BitBlt(pb.dc, f.xDest, f.yDest, f.cxDest, f.cyDest, nullptr, 0, 0, f.rop);
    return true;
}

// The source bitmap of a blit, selected into a memory DC.
bool BltSource(Playback &pb, const Record &r, const BltFields &f, SourceDc *src) {
    // This matters for the alpha and transparent blits, which do not try PlayWithoutSource first:
    // without a source they are skipped.
    if (f.cbBmiSrc == 0) return false;
    PreparedDib dib;
    // Zero rows asks for the header's full height, and kKeepHeight leaves that height in place
    // when rows are missing, so xSrc and ySrc still point at the same pixels. The PreparedDib may
    // end with this function because the section holds its own copy of the pixels.
    if (!ReadDib(r, f.offBmiSrc, f.cbBmiSrc, f.offBitsSrc, f.cbBitsSrc, f.usageSrc, 0,
                 DibRows::kKeepHeight, &dib))
        return false;
    return MakeSource(pb, dib, f.usageSrc, f.xformSrc, f.bkColorSrc, src);
}

bool PlayPlgBlt(Playback &pb, const Record &r) {
    LeCursor c = r.at(kAfterBounds);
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
    PreparedDib dib;
    if (!ReadDib(r, offBmi, cbBmi, offBits, cbBits, usage, 0, DibRows::kKeepHeight, &dib))
        return false;
    SourceDc src;
    if (!MakeSource(pb, dib, usage, xform, background, &src)) return false;
    // The mask is optional. If it is absent or cannot be decoded, mask stays null and the blit
    // goes ahead without it.
    PreparedDib maskDib;
    HBITMAP mask = nullptr;
    if (ReadDib(r, offBmiMask, cbBmiMask, offBitsMask, cbBitsMask, usageMask, 0,
                DibRows::kKeepHeight, &maskDib))
        mask = SectionFromDib(src.dc, maskDib, usageMask);
    BOOL ok = PlgBlt(pb.dc, dest, src.dc, xSrc, ySrc, cxSrc, cySrc, mask, xMask, yMask);
    // The mask was not handed to a SourceDc, so it has to be deleted by hand, and only after the
    // blit has used it.
    if (mask) DeleteObject(mask);
    return ok != 0;
}

// EMR_GRADIENTFILL: rclBounds, nVer, nTri, ulMode, the vertices, the mesh.
constexpr size_t kGradientVertices = kAfterBounds + 12;

bool PlayGradient(Playback &pb, const Record &r) {
    LeCursor c = r.at(kAfterBounds);
    uint32_t nVer = c.u32le(), nTri = c.u32le(), mode = c.u32le();
    // Both counts come from the file and are capped before they size an allocation or a loop.
    if (nVer == 0 || nVer > PlatformLimits::kMaxGradientVertices ||
        nTri > PlatformLimits::kMaxGradientVertices)
        return false;
    // A triangle entry is three 32-bit indices and a rectangle entry two. With 4 vertices and 2
    // triangles the data takes 4 * 16 + 2 * 12 = 88 bytes from offset 36, so the record must reach
    // 124.
    uint64_t meshSize = mode == GRADIENT_FILL_TRIANGLE ? 12 : 8;
    if (mode > GRADIENT_FILL_TRIANGLE ||
        !r.holds(kGradientVertices, uint64_t(nVer) * 16 + nTri * meshSize))
        return false;
    BudgetVector<TRIVERTEX> vertices(nVer);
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
        BudgetVector<GRADIENT_TRIANGLE> mesh;
        for (uint32_t i = 0; i < nTri; i++) {
            // Braces evaluate their items from left to right, so the indices are taken in record
            // order; ordinary call arguments would not promise that.
            GRADIENT_TRIANGLE t{c.u32le(), c.u32le(), c.u32le()};
            if (t.Vertex1 < nVer && t.Vertex2 < nVer && t.Vertex3 < nVer) mesh.push_back(t);
        }
        // An empty mesh, whether nTri was zero or the entries were all dropped, ends here without
        // a call to GradientFill.
        if (mesh.empty()) return false;
        return GradientFill(pb.dc, vertices.data(), nVer, mesh.data(), ULONG(mesh.size()), mode) != 0;
    }
    BudgetVector<GRADIENT_RECT> mesh;
    for (uint32_t i = 0; i < nTri; i++) {
        // The braces again fix the order of the two reads. Both indices must be below nVer,
        // because GradientFill looks them up in the vertex array.
        GRADIENT_RECT g{c.u32le(), c.u32le()};
        if (g.UpperLeft < nVer && g.LowerRight < nVer) mesh.push_back(g);
    }
    if (mesh.empty()) return false;
    return GradientFill(pb.dc, vertices.data(), nVer, mesh.data(), ULONG(mesh.size()), mode) != 0;
}

}  // namespace

void Play_BITBLT(Playback &pb, const Record &r) {
    BltFields f = ReadBlt(r);
    SourceDc src;
    // PlayWithoutSource comes first and, when it returns true, the short circuit keeps BltSource
    // from running. The same order is used for the stretched and masked blits.
    if (PlayWithoutSource(pb, f) || !BltSource(pb, r, f, &src)) return;
    BitBlt(pb.dc, f.xDest, f.yDest, f.cxDest, f.cyDest, src.dc, f.xSrc, f.ySrc, f.rop);
}

// BltFields, cxSrc, cySrc.
void Play_STRETCHBLT(Playback &pb, const Record &r) {
    BltFields f = ReadBlt(r);
    SourceDc src;
    if (PlayWithoutSource(pb, f) || !BltSource(pb, r, f, &src)) return;
    // ReadBlt's own cursor is gone, so a new one starts at offset 100, right after the shared
    // fields.
    LeCursor tail = r.at(kAfterBltFields);
    int32_t cxSrc = tail.i32le(), cySrc = tail.i32le();
    StretchBlt(pb.dc, f.xDest, f.yDest, f.cxDest, f.cyDest, src.dc, f.xSrc, f.ySrc, cxSrc, cySrc,
               f.rop);
}

// BltFields (dwRop holding the BLENDFUNCTION), cxSrc, cySrc.
void Play_ALPHABLEND(Playback &pb, const Record &r) {
    BltFields f = ReadBlt(r);
    SourceDc src;
    if (!BltSource(pb, r, f, &src)) return;
    LeCursor tail = r.at(kAfterBltFields);
    int32_t cxSrc = tail.i32le(), cySrc = tail.i32le();
    BLENDFUNCTION blend;
    // The bytes are unpacked from the lowest up. A value of 0x01FF0000 gives BlendOp 0, BlendFlags
    // 0, SourceConstantAlpha 255 and AlphaFormat 1.
    blend.BlendOp = BYTE(f.rop);
    blend.BlendFlags = BYTE(f.rop >> 8);
    blend.SourceConstantAlpha = BYTE(f.rop >> 16);
    blend.AlphaFormat = BYTE(f.rop >> 24);
    AlphaBlend(pb.dc, f.xDest, f.yDest, f.cxDest, f.cyDest, src.dc, f.xSrc, f.ySrc, cxSrc, cySrc,
               blend);
}

// BltFields (dwRop holding the transparent colour), cxSrc, cySrc.
void Play_TRANSPARENTBLT(Playback &pb, const Record &r) {
    BltFields f = ReadBlt(r);
    SourceDc src;
    // The rop field is a colour here, so a record without a source cannot fall back to a
    // pattern-only BitBlt and is skipped.
    if (!BltSource(pb, r, f, &src)) return;
    LeCursor tail = r.at(kAfterBltFields);
    int32_t cxSrc = tail.i32le(), cySrc = tail.i32le();
    TransparentBlt(pb.dc, f.xDest, f.yDest, f.cxDest, f.cyDest, src.dc, f.xSrc, f.ySrc, cxSrc,
                   cySrc, f.rop);
}

// BltFields, xMask, yMask, iUsageMask, offBmiMask, cbBmiMask, offBitsMask, cbBitsMask.
void Play_MASKBLT(Playback &pb, const Record &r) {
    BltFields f = ReadBlt(r);
    SourceDc src;
    if (PlayWithoutSource(pb, f) || !BltSource(pb, r, f, &src)) return;
    LeCursor tail = r.at(kAfterBltFields);
    int32_t xMask = tail.i32le(), yMask = tail.i32le();
    uint32_t usageMask = tail.u32le();
    uint32_t offBmiMask = tail.u32le(), cbBmiMask = tail.u32le();
    uint32_t offBitsMask = tail.u32le(), cbBitsMask = tail.u32le();
    PreparedDib maskDib;
    HBITMAP mask = nullptr;
    // An unreadable mask does not stop the record: MaskBlt is then called with a null mask.
    if (ReadDib(r, offBmiMask, cbBmiMask, offBitsMask, cbBitsMask, usageMask, 0,
                DibRows::kKeepHeight, &maskDib))
        mask = SectionFromDib(src.dc, maskDib, usageMask);
    MaskBlt(pb.dc, f.xDest, f.yDest, f.cxDest, f.cyDest, src.dc, f.xSrc, f.ySrc, mask, xMask, yMask,
            f.rop);
    if (mask) DeleteObject(mask);
}

void Play_PLGBLT(Playback &pb, const Record &r) { PlayPlgBlt(pb, r); }
// rclBounds, xDest, yDest, xSrc, ySrc, cxSrc, cySrc, offBmiSrc, cbBmiSrc,
// offBitsSrc, cbBitsSrc, iUsageSrc, iStartScan, cScans.
void Play_SETDIBITSTODEVICE(Playback &pb, const Record &r) {
    LeCursor c = r.at(kAfterBounds);
    int32_t xDest = c.i32le(), yDest = c.i32le();
    int32_t xSrc = c.i32le(), ySrc = c.i32le(), cxSrc = c.i32le(), cySrc = c.i32le();
    uint32_t offBmi = c.u32le(), cbBmi = c.u32le(), offBits = c.u32le(), cbBits = c.u32le();
    uint32_t usage = c.u32le();
    uint32_t startScan = c.u32le(), scans = c.u32le();
    // The bits hold cScans rows; the scans run no further than the rows present.
    PreparedDib dib;
    if (!ReadDib(r, offBmi, cbBmi, offBits, cbBits, usage, scans, DibRows::kKeepHeight, &dib))
        return;
    // With a 100-row header and cScans 40, bits that yield just 30 rows lower scans to 30, so the
    // call does not read past them. A cScans of 500 would come down to 100. The header keeps its
    // height, against which startScan is counted.
    if (scans > dib.rows) scans = dib.rows;
    SetDIBitsToDevice(pb.dc, xDest, yDest, DWORD(cxSrc), DWORD(cySrc), xSrc, ySrc, startScan,
                      scans, dib.bits, dib.bmi(), usage);
}

void Play_STRETCHDIBITS(Playback &pb, const Record &r) {
    using At = EmrStretchDibitsAt;
    const RecordView &v = r.view;
    uint32_t usage = v.u32(At::iUsageSrc);
    PreparedDib dib;
    // StretchDIBits has no scan count to lower, so kShrinkHeight writes the rows present into the
    // header's height instead.
    if (!ReadDib(r, v.u32(At::offBmiSrc), v.u32(At::cbBmiSrc), v.u32(At::offBitsSrc),
                 v.u32(At::cbBitsSrc), usage, 0, DibRows::kShrinkHeight, &dib))
        return;
    StretchDIBits(pb.dc, v.i32(At::xDest), v.i32(At::yDest), v.i32(At::cxDest), v.i32(At::cyDest),
                  v.i32(At::xSrc), v.i32(At::ySrc), v.i32(At::cxSrc), v.i32(At::cySrc), dib.bits,
                  dib.bmi(), usage, v.u32(At::dwRop));
}
void Play_GRADIENTFILL(Playback &pb, const Record &r) { PlayGradient(pb, r); }

}  // namespace zeph::emf
