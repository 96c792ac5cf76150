// Golden-picture tests of the players: a white 24-bit surface set up as the
// raster load sets it up (window and viewport both the bitmap's size, so a
// player's own mapping scales onto it), and the images written beside a
// failing comparison.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "image_compare.h"
#include "zephwin.h"

namespace wmftest {

struct GoldenSurface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint8_t *bits = nullptr;
    int width = 0, height = 0;

    GoldenSurface(int w, int h) : width(w), height(h) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void *p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint8_t *>(p);
        if (bits) std::memset(bits, 0xFF, size_t(Stride()) * h);
        previous = SelectObject(dc, bitmap);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetWindowExtEx(dc, w, h, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        SetViewportExtEx(dc, w, h, nullptr);
        SetStretchBltMode(dc, COLORONCOLOR);
    }
    ~GoldenSurface() {
        if (previous) SelectObject(dc, previous);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
    GoldenSurface(const GoldenSurface &) = delete;
    GoldenSurface &operator=(const GoldenSurface &) = delete;

    int Stride() const { return (width * 3 + 3) & ~3; }
    RgbImage Image() const {
        RgbImage img;
        img.width = width;
        img.height = height;
        img.rgb.resize(size_t(width) * height * 3);
        for (int y = 0; y < height; ++y) {
            const uint8_t *row = bits + size_t(height - 1 - y) * Stride();  // bottom-up
            for (int x = 0; x < width; ++x) {
                uint8_t *d = img.rgb.data() + 3 * (size_t(y) * width + x);
                d[0] = row[3 * x + 2];
                d[1] = row[3 * x + 1];
                d[2] = row[3 * x];
            }
        }
        return img;
    }
};

// base.actual.png, base.expected.png and base.diff.png, for looking at a failure.
inline void WriteFailureImages(const std::string &base, const RgbImage &actual, const RgbImage &expected,
                               const Comparison &cmp) {
    WritePng(base + ".actual.png", actual);
    WritePng(base + ".expected.png", expected);
    WritePng(base + ".diff.png", cmp.diff);
}

// Empty when `actual` is within what the case allows, else what is off (the
// pictures are then written to `base`.*.png).
inline std::string JudgeGolden(const RgbImage &actual, const RgbImage &expected, const Allowance &allowed,
                               const std::string &base) {
    Comparison cmp = CompareImages(actual, expected);
    std::string verdict = Judge(cmp, allowed);
    if (!verdict.empty()) {
        WriteFailureImages(base, actual, expected, cmp);
        verdict += "; images in " + base + ".*.png";
    }
    return verdict;
}

// Empty when the allowance rejects the golden picture moved by one column and
// with its colours drifted by a few levels, else which one it lets through.
inline std::string RejectsShiftAndDrift(const RgbImage &expected, const Allowance &allowed) {
    if (Judge(CompareImages(ShiftedOneColumn(expected), expected), allowed).empty()) return "a one-column shift passes";
    if (Judge(CompareImages(Drifted(expected, 4), expected), allowed).empty()) return "a drift of 4 levels passes";
    return "";
}

}  // namespace wmftest
