/*
 * Gives tests a memory DC with a DIB section selected into it, to draw on with GDI calls and read
 * back as colours, text pictures or counts. The constructor leaves the surface white. Ascii and
 * Count read each pixel through At, which uses the DC, so a clip or mapping mode still set there
 * affects what they report.
 */
#include "gdi_test_util.h"

#include <cstring>

TestCanvas::TestCanvas(int w, int h, int depth, bool topDown) : width(w), height(h), bpp(depth) {
    dc = CreateCompatibleDC(nullptr);
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD c[256];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = w;
    info.h.biHeight = topDown ? -h : h;
    info.h.biPlanes = 1;
    info.h.biBitCount = static_cast<WORD>(depth);
    if (depth <= 8) {
        // A grey ramp from black to white.
        int n = 1 << depth;
        for (int i = 0; i < n; ++i) {
            // Spreads the n entries evenly over 0 to 255: at depth 4 the step is 17, so entry 1 is
            // 17 and entry 15 is 255.
            BYTE v = static_cast<BYTE>(i * 255 / (n - 1));
            info.c[i] = RGBQUAD{v, v, v, 0};
        }
    }
    void *p = nullptr;
    bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint8_t *>(p);
    old = SelectObject(dc, bitmap);
    Clear();
}

TestCanvas::~TestCanvas() {
    // The bitmap has to leave the DC first, because DeleteObject fails on a selected one.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

uint32_t TestCanvas::At(int x, int y) const {
    COLORREF c = GetPixel(dc, x, y);
    // Swaps red and blue, as COLORREF keeps red in the low byte. CLR_INVALID, which GetPixel
    // returns outside the clip, comes out as 0xFFFFFF, the same as white.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void TestCanvas::Clear(uint32_t rgb) {
    RECT r{0, 0, width, height};
    HBRUSH b = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    FillRect(dc, &r, b);
    DeleteObject(b);
}

std::string TestCanvas::Ascii(int x0, int y0, int w, int h, uint32_t rgb) const {
    std::string s;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) s += At(x, y) == rgb ? '#' : '.';
        s += '\n';
    }
    return s;
}

int TestCanvas::Count(uint32_t rgb) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) n += At(x, y) == rgb;
    return n;
}
