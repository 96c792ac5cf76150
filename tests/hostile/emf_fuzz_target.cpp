#include <cstdio>
#include <cstdlib>

#include "fuzz_targets.h"
#include "zephwin.h"
#include "zephwin_debug.h"

namespace hostile_test {
namespace {

[[noreturn]] void Broken(const char *what) {
    std::fprintf(stderr, "emf player fuzz: %s\n", what);
    std::abort();
}

}  // namespace

void RunEmfPlayerFuzzInput(const uint8_t *data, size_t size) {
    GetStockObject(WHITE_BRUSH);  // the stock objects are made at first use
    const size_t objects = ZephLiveGdiObjects();
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) Broken("no DC");
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 96;
    info.bmiHeader.biHeight = 64;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void *bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) Broken("no DIB section");
    HGDIOBJ old = SelectObject(dc, section);
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(size), data);
    if (emf) {
        // Once stretched over the bitmap, once mirrored and partly off it
        // under a memory budget so small that allocations fail part way
        // through records: playback goes on and leaves no object behind.
        const RECT frame = {0, 0, 96, 64};
        PlayEnhMetaFile(dc, emf, &frame);
        ZephPlaybackLimits limits;
        ZephGetPlaybackLimits(&limits);
        ZephPlaybackLimits tight = limits;
        tight.MemoryBytes = 64 << 10;
        ZephSetPlaybackLimits(&tight);
        const RECT shifted = {-40, 70, 20, -10};
        PlayEnhMetaFile(dc, emf, &shifted);
        ZephSetPlaybackLimits(&limits);
        DeleteEnhMetaFile(emf);
    }
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
    if (ZephLiveGdiObjects() != objects) Broken("graphics object left alive");
    if (ZephLiveMetafileHandles() != 0) Broken("metafile handle left");
}

}  // namespace hostile_test
