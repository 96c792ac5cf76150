// A 1024 x 768 24-bit DIB section selected into a memory DC: the surface the
// drawing benchmarks draw on.
#pragma once
#include "zephwin.h"

namespace zephbench {

struct Canvas {
    HDC dc;
    HBITMAP bmp;
    Canvas() {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = 1024;
        bi.bmiHeader.biHeight = 768;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        void *bits;
        bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        SelectObject(dc, bmp);
    }
    ~Canvas() {
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;
};

}  // namespace zephbench
