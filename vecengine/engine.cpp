// Vector engine stand-in.  Its drawings hold one metafile each; converting
// from a metafile handle copies the handle's bytes into the drawing, and
// converting back makes a fresh handle from them.
//
// Test builds of the same source change one behaviour each:
//   ZEPHVEC_VARIANT_MISSING  the four conversion entries are not exported;
//   ZEPHVEC_VARIANT_FAILING  load entries return ZEPHVEC_VARIANT_FAIL_CODE
//                            and save entries return null.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "zephvec.h"
#if !defined(_WIN32)
#include "le_cursor.h"
#include "wmf_format.h"
#include "zephwin_vector.h"
#endif

#ifndef ZEPHVEC_VARIANT_FAIL_CODE
// Used only by the ZEPHVEC_VARIANT_FAILING build; the guard lets that build supply another code.
// The default differs from the ZEPHVEC_ERR_ codes, so a caller can tell them apart.
#define ZEPHVEC_VARIANT_FAIL_CODE (-77)
#endif

namespace {

// Recognises values that are not drawings of ours (null, freed, forged).
constexpr uint32_t kDrawingMagic = 0x5A564452;  // "ZVDR"

// What a drawing value points at. Store sets kind and bytes together and empties document, which
// is kept here so that the pointer given to the caller outlives the call that made it.
struct Drawing {
    uint32_t magic = kDrawingMagic;
    int32_t kind = ZEPHVEC_KIND_NONE;
    std::vector<uint8_t> bytes;
    std::string document;  // the last document made of it
};

// Turns a caller's value back into the object behind it, or null. A nonzero value is dereferenced
// to read its magic, so it must be the address of readable memory.
Drawing *AsDrawing(uintptr_t value) {
    auto *d = reinterpret_cast<Drawing *>(value);
    if (!d || d->magic != kDrawingMagic) return nullptr;
    return d;
}

// Replaces the content for both load entries and Zeph_VecSetDrawingBytes. False means the copy ran
// out of memory; kind and document are then left as they were.
bool Store(Drawing *d, int32_t kind, const uint8_t *data, size_t size) {
    try {
        d->bytes.assign(data, data + size);
    } catch (const std::bad_alloc &) {
        return false;
    }
    d->kind = kind;
    // The old document no longer matches the content; pointers that Zeph_VecDrawingDocument gave
    // out end here.
    d->document.clear();
    return true;
}

#if !defined(_WIN32)

// The window a WMF is played through: as a host places a file with no
// placeable header, the extent of its SetWindowExt records among the first
// ten, else 640 x 480, from the origin.
void WmfWindow(const std::vector<uint8_t> &bytes, int32_t *cx, int32_t *cy) {
    using namespace zeph;
    *cx = 0;
    *cy = 0;
    LeCursor c(bytes.data(), bytes.size());
    c.skip(FMT_WMF_HEADER_BYTES);
    for (int i = 0; i < 10 && c.remaining() >= FMT_WMF_RECORD_HEAD_BYTES; ++i) {
        const size_t start = c.pos;
        // The size counts 16-bit words and includes the record's own head.
        const uint32_t words = c.u32le();
        const uint16_t function = c.u16le();
        if (function == 0 || words == 0) break;
        if (function == FMT_META_SETWINDOWEXT) {
            // The record stores the height before the width. Extents are taken by magnitude, so a
            // stored -200 and 300 give cy 200 and cx 300. A later extent record among the ten
            // replaces an earlier one.
            int32_t y = c.i16le(), x = c.i16le();
            if (c.ok()) {
                *cx = x < 0 ? -x : x;
                *cy = y < 0 ? -y : y;
            }
        }
        // Sizes count from the record's start, so the cursor goes back there first: a 5-word
        // record at 40 leads to 50, however much of it was read. The 64-bit product keeps a size
        // of 0x80000000 words from wrapping to 0.
        c.pos = start;
        if (!c.skip(uint64_t{words} * 2)) break;
    }
    if (*cx == 0) {
        *cx = 640;
        *cy = 480;
    }
}

// Plays the drawing onto a page of that size.  False when it cannot.
bool PlayOnto(const Drawing &d, HDC dc, int32_t width, int32_t height) {
    if (d.bytes.size() > UINT32_MAX) return false;
    // The mode is set before the extents because GDI ignores extent calls in its fixed-scale
    // modes. Anisotropic also lets x and y scale independently.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetViewportExtEx(dc, width, height, nullptr);
    SetStretchBltMode(dc, COLORONCOLOR);
    if (d.kind == ZEPHVEC_KIND_EMF) {
        HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(d.bytes.size()), d.bytes.data());
        if (!emf) return false;
        // Window and viewport extents are equal here, so one unit is one pixel and the frame below
        // covers the whole page.
        SetWindowExtEx(dc, width, height, nullptr);
        const RECT frame = {0, 0, width, height};
        PlayEnhMetaFile(dc, emf, &frame);
        DeleteEnhMetaFile(emf);
        return true;
    }
    if (d.kind != ZEPHVEC_KIND_WMF) return false;
    HMETAFILE wmf = SetMetaFileBitsEx(static_cast<UINT>(d.bytes.size()), d.bytes.data());
    if (!wmf) return false;
    int32_t cx, cy;
    WmfWindow(d.bytes, &cx, &cy);
    // Scales the file's own units to the page: a 640 x 480 window on a 1280 x 960 page makes each
    // unit 2 pixels.
    SetWindowExtEx(dc, cx, cy, nullptr);
    PlayMetaFile(dc, wmf);
    DeleteMetaFile(wmf);
    return true;
}

#endif  // !_WIN32

}  // namespace

extern "C" {

#if !defined(ZEPHVEC_VARIANT_MISSING)

// The device context is ignored. The first GetEnhMetaFileBits call asks only for the size, the
// second fetches the bytes and must deliver exactly that many. Running out of memory in Store is
// reported as ZEPHVEC_ERR_DRAWING too.
ZEPHVEC_API int32_t WINAPI Zeph_VecConvertFromEMF(HDC, uintptr_t drawing, HENHMETAFILE emf) {
#if defined(ZEPHVEC_VARIANT_FAILING)
    (void)drawing;
    (void)emf;
    return ZEPHVEC_VARIANT_FAIL_CODE;
#else
    Drawing *d = AsDrawing(drawing);
    if (!d) return ZEPHVEC_ERR_DRAWING;
    UINT size = GetEnhMetaFileBits(emf, 0, nullptr);
    if (size == 0) return ZEPHVEC_ERR_METAFILE;
    std::vector<uint8_t> bytes(size);
    if (GetEnhMetaFileBits(emf, size, bytes.data()) != size) return ZEPHVEC_ERR_METAFILE;
    return Store(d, ZEPHVEC_KIND_EMF, bytes.data(), bytes.size()) ? 1 : ZEPHVEC_ERR_DRAWING;
#endif
}

// Same steps as Zeph_VecConvertFromEMF, with the WMF calls and kind.
ZEPHVEC_API int32_t WINAPI Zeph_VecConvertFromWMF(HDC, uintptr_t drawing, HMETAFILE wmf) {
#if defined(ZEPHVEC_VARIANT_FAILING)
    (void)drawing;
    (void)wmf;
    return ZEPHVEC_VARIANT_FAIL_CODE;
#else
    Drawing *d = AsDrawing(drawing);
    if (!d) return ZEPHVEC_ERR_DRAWING;
    UINT size = GetMetaFileBitsEx(wmf, 0, nullptr);
    if (size == 0) return ZEPHVEC_ERR_METAFILE;
    std::vector<uint8_t> bytes(size);
    if (GetMetaFileBitsEx(wmf, size, bytes.data()) != size) return ZEPHVEC_ERR_METAFILE;
    return Store(d, ZEPHVEC_KIND_WMF, bytes.data(), bytes.size()) ? 1 : ZEPHVEC_ERR_DRAWING;
#endif
}

ZEPHVEC_API HENHMETAFILE WINAPI Zeph_VecConvertToEMF(HDC, uintptr_t drawing) {
#if defined(ZEPHVEC_VARIANT_FAILING)
    (void)drawing;
    return nullptr;
#else
    Drawing *d = AsDrawing(drawing);
    // The kind must match because the bytes are handed over as they are; the size must fit the
    // 32-bit count the call takes.
    if (!d || d->kind != ZEPHVEC_KIND_EMF || d->bytes.size() > UINT32_MAX) return nullptr;
    return SetEnhMetaFileBits(static_cast<UINT>(d->bytes.size()), d->bytes.data());
#endif
}

ZEPHVEC_API HMETAFILE WINAPI Zeph_VecConvertToWMF(HDC, uintptr_t drawing) {
#if defined(ZEPHVEC_VARIANT_FAILING)
    (void)drawing;
    return nullptr;
#else
    Drawing *d = AsDrawing(drawing);
    if (!d || d->kind != ZEPHVEC_KIND_WMF || d->bytes.size() > UINT32_MAX) return nullptr;
    return SetMetaFileBitsEx(static_cast<UINT>(d->bytes.size()), d->bytes.data());
#endif
}

#endif  // !ZEPHVEC_VARIANT_MISSING

ZEPHVEC_API uintptr_t WINAPI Zeph_VecCreateDrawing(void) {
    // Without nothrow, a failed allocation would throw through the C interface; here it becomes
    // the value 0.
    Drawing *d = new (std::nothrow) Drawing;
    return reinterpret_cast<uintptr_t>(d);
}

// A value that AsDrawing turns down, such as 0, is ignored.
ZEPHVEC_API void WINAPI Zeph_VecFreeDrawing(uintptr_t drawing) {
    Drawing *d = AsDrawing(drawing);
    if (!d) return;
    d->magic = 0;
    delete d;
}

ZEPHVEC_API int32_t WINAPI Zeph_VecSetDrawingBytes(uintptr_t drawing, int32_t kind,
                                                   const uint8_t *data, uint32_t size) {
    Drawing *d = AsDrawing(drawing);
    if (!d) return 0;
    if (kind != ZEPHVEC_KIND_NONE && kind != ZEPHVEC_KIND_WMF && kind != ZEPHVEC_KIND_EMF) return 0;
    // Null data is accepted with size 0, which leaves a drawing that has a kind but no bytes.
    if (size && !data) return 0;
    // Keeps a drawing of no kind empty: any bytes passed along with ZEPHVEC_KIND_NONE are dropped,
    // and the call still returns 1.
    if (kind == ZEPHVEC_KIND_NONE) size = 0;
    return Store(d, kind, data, size) ? 1 : 0;
}

ZEPHVEC_API int32_t WINAPI Zeph_VecDrawingBytes(uintptr_t drawing, const uint8_t **data,
                                                uint32_t *size) {
    Drawing *d = AsDrawing(drawing);
    const bool has = d && !d->bytes.empty();
    if (data) *data = has ? d->bytes.data() : nullptr;
    // The cast loses nothing, since each entry that stores bytes takes its size as a 32-bit
    // number.
    if (size) *size = has ? static_cast<uint32_t>(d->bytes.size()) : 0;
    return d ? d->kind : ZEPHVEC_KIND_NONE;
}

#if !defined(_WIN32)

ZEPHVEC_API int32_t WINAPI Zeph_VecDrawingDocument(uintptr_t drawing, int32_t format, int32_t width,
                                                   int32_t height, const uint8_t **data, uint32_t *size) {
    // Cleared before any check, so that each failure below leaves the caller with null and 0.
    if (data) *data = nullptr;
    if (size) *size = 0;
    Drawing *d = AsDrawing(drawing);
    if (!d) return ZEPHVEC_ERR_DRAWING;
    if (d->bytes.empty()) return ZEPHVEC_ERR_METAFILE;
    // An unknown format becomes 0, for which no page is made, and the call ends with
    // ZEPHVEC_ERR_DOCUMENT.
    const int32_t pageFormat = format == ZEPHVEC_DOC_SVG ? ZEPH_PAGE_SVG
                               : format == ZEPHVEC_DOC_PDF ? ZEPH_PAGE_PDF
                                                           : 0;
    ZephVectorPage *page = pageFormat ? ZephCreateVectorPage(width, height, pageFormat) : nullptr;
    if (!page) return ZEPHVEC_ERR_DOCUMENT;
    // Holds the error of the step under way: a metafile that cannot be played leaves this one, and
    // from then on a failure is ZEPHVEC_ERR_DOCUMENT until the copy succeeds.
    int32_t result = ZEPHVEC_ERR_METAFILE;
    if (PlayOnto(*d, ZephVectorPageDC(page), width, height)) {
        const uint8_t *bytes = nullptr;
        size_t length = 0;
        result = ZEPHVEC_ERR_DOCUMENT;
        if (ZephEndVectorPage(page, &bytes, &length) == 1 && length <= UINT32_MAX) {
            try {
                // The bytes are copied into the drawing before the page is freed below, so the
                // result does not depend on the page. This replaces the document of an earlier
                // call, and pointers to that one are no longer valid.
                d->document.assign(reinterpret_cast<const char *>(bytes), length);
                result = 1;
            } catch (const std::bad_alloc &) {
                d->document.clear();
            }
        }
    }
    // Reached whether playing, ending or copying failed or not, so a page that was created is
    // freed once.
    ZephFreeVectorPage(page);
    if (result == 1) {
        if (data) *data = reinterpret_cast<const uint8_t *>(d->document.data());
        if (size) *size = static_cast<uint32_t>(d->document.size());
    }
    return result;
}

#endif  // !_WIN32

}  // extern "C"
