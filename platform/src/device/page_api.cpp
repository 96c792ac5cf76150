// Vector pages as the C interface gives them: a memory DC over a white
// 24-bit DIB section that a VectorPage watches.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "dc/dc.h"
#include "device/vector_page.h"
#include "zephwin_vector.h"

// Gives C callers a DC whose drawing becomes an SVG or PDF document. ZephCreateVectorPage builds
// the bitmap, the DC and the VectorPage and ties the page to the bitmap's surface; the caller
// draws through the DC, ends the page once to get the bytes, then frees it. The bytes belong to
// this struct, so they stay valid until ZephFreeVectorPage.
struct ZephVectorPage {
    std::unique_ptr<zeph::VectorPage> page;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    std::string document;
};

namespace {

void Release(ZephVectorPage *p) {
    // Handles may still be null when creation stopped half way. The bitmap is selected out before
    // the deletes, as GDI does not delete a bitmap that is selected into a DC.
    if (p->dc) {
        if (p->previous) SelectObject(p->dc, p->previous);
        DeleteDC(p->dc);
    }
    if (p->bitmap) DeleteObject(p->bitmap);
    p->dc = nullptr;
    p->bitmap = nullptr;
}

}  // namespace

extern "C" {

ZWAPI ZephVectorPage *ZephCreateVectorPage(int32_t width, int32_t height, int32_t format) {
    if (width <= 0 || height <= 0 || (format != ZEPH_PAGE_SVG && format != ZEPH_PAGE_PDF)) return nullptr;
    std::unique_ptr<ZephVectorPage> p(new (std::nothrow) ZephVectorPage);
    if (!p) return nullptr;
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    p->bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    p->dc = CreateCompatibleDC(nullptr);
    if (!p->bitmap || !p->dc || !bits) {
        Release(p.get());
        return nullptr;
    }
    p->previous = SelectObject(p->dc, p->bitmap);
    auto bitmap = zeph::LookupAs<zeph::BitmapObject>(p->bitmap, OBJ_BITMAP);
    try {
        p->page.reset(new zeph::VectorPage(width, height,
                                           format == ZEPH_PAGE_SVG ? zeph::PageFormat::kSvg : zeph::PageFormat::kPdf));
    } catch (const std::bad_alloc &) {
        p->page.reset();
    }
    if (!bitmap || !p->page || !p->page->Ok()) {
        Release(p.get());
        return nullptr;
    }
    zeph::Surface &s = bitmap->surface;
    // The bitmap gets the same white the page was given, so the background needs no copying over.
    for (int32_t y = 0; y < s.height; ++y) std::memset(s.Row(y), 0xFF, static_cast<size_t>(s.stride));
    p->page->Watch(&s);
    return p.release();
}

ZWAPI HDC ZephVectorPageDC(ZephVectorPage *page) { return page ? page->dc : nullptr; }

ZWAPI int32_t ZephEndVectorPage(ZephVectorPage *page, const uint8_t **data, size_t *size) {
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!page || !page->page) return 0;
    bool ok = false;
    try {
        ok = page->page->Finish(&page->document);
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    // Finish still reads the surface for rows not yet copied, so the watch ends after it, whether
    // it succeeded or not.
    page->page->Watch(nullptr);
    if (!ok) return 0;
    if (data) *data = reinterpret_cast<const uint8_t *>(page->document.data());
    if (size) *size = page->document.size();
    return 1;
}

ZWAPI void ZephFreeVectorPage(ZephVectorPage *page) {
    if (!page) return;
    // The watch ends before Release, since the page holds a pointer to the bitmap's surface and
    // its destructor would write through it.
    if (page->page) page->page->Watch(nullptr);
    Release(page);
    delete page;
}

ZWAPI int64_t ZephVectorPageFillIns(ZephVectorPage *page, uint64_t *pixels) {
    if (pixels) *pixels = page && page->page ? page->page->FillInPixels() : 0;
    return page && page->page ? page->page->FillIns() : 0;
}

}  // extern "C"
