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
#include <vector>

#include "zephvec.h"

#ifndef ZEPHVEC_VARIANT_FAIL_CODE
#define ZEPHVEC_VARIANT_FAIL_CODE (-77)
#endif

namespace {

// Recognises values that are not drawings of ours (null, freed, forged).
constexpr uint32_t kDrawingMagic = 0x5A564452;  // "ZVDR"

struct Drawing {
    uint32_t magic = kDrawingMagic;
    int32_t kind = ZEPHVEC_KIND_NONE;
    std::vector<uint8_t> bytes;
};

Drawing *AsDrawing(uintptr_t value) {
    auto *d = reinterpret_cast<Drawing *>(value);
    if (!d || d->magic != kDrawingMagic) return nullptr;
    return d;
}

bool Store(Drawing *d, int32_t kind, const uint8_t *data, size_t size) {
    try {
        d->bytes.assign(data, data + size);
    } catch (const std::bad_alloc &) {
        return false;
    }
    d->kind = kind;
    return true;
}

}  // namespace

extern "C" {

#if !defined(ZEPHVEC_VARIANT_MISSING)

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
    Drawing *d = new (std::nothrow) Drawing;
    return reinterpret_cast<uintptr_t>(d);
}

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
    if (size && !data) return 0;
    if (kind == ZEPHVEC_KIND_NONE) size = 0;
    return Store(d, kind, data, size) ? 1 : 0;
}

ZEPHVEC_API int32_t WINAPI Zeph_VecDrawingBytes(uintptr_t drawing, const uint8_t **data,
                                                uint32_t *size) {
    Drawing *d = AsDrawing(drawing);
    const bool has = d && !d->bytes.empty();
    if (data) *data = has ? d->bytes.data() : nullptr;
    if (size) *size = has ? static_cast<uint32_t>(d->bytes.size()) : 0;
    return d ? d->kind : ZEPHVEC_KIND_NONE;
}

}  // extern "C"
