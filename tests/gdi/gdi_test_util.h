// A memory DC over a 24-bit top-down DIB section, for pixel tests.
#pragma once
#include <cstdint>
#include <string>

#include "zephwin.h"

struct TestCanvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint8_t *bits = nullptr;
    int width = 0, height = 0, bpp = 24;
    TestCanvas(int w, int h, int depth = 24, bool topDown = true);
    ~TestCanvas();
    // 0x00RRGGBB of a pixel.
    uint32_t At(int x, int y) const;
    void Clear(uint32_t rgb = 0xFFFFFF);
    // Rows as text: '#' for pixels of `rgb`, '.' for others (for compact expectations).
    std::string Ascii(int x0, int y0, int w, int h, uint32_t rgb) const;
    int Count(uint32_t rgb) const;
};
