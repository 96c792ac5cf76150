#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "zephwin.h"

namespace {

// A white 24-bit DIB section in a memory DC.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    uint8_t *bits = nullptr;
    int width = 0, height = 0, stride = 0;

    Canvas(int w, int h) : width(w), height(h), stride((w * 3 + 3) & ~3) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;  // top-down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        void *p = nullptr;
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint8_t *>(p);
        SelectObject(dc, bitmap);
        std::memset(bits, 0xFF, size_t(stride) * h);
        SetBkMode(dc, TRANSPARENT);
    }
    ~Canvas() {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // 0x00RRGGBB of a pixel.
    uint32_t At(int x, int y) const {
        const uint8_t *p = bits + size_t(y) * stride + size_t(x) * 3;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    bool Inked(int x, int y) const { return At(x, y) != 0xFFFFFF; }
    // Bounds of the non-white pixels; false when there are none.
    bool InkBounds(RECT *out) const {
        RECT r{width, height, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Inked(x, y)) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        *out = r;
        return r.right > 0;
    }
};

HFONT Font(const char *face, LONG height, LONG weight = FW_NORMAL) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

TEST(TextApi, FontsAreObjectsThatReportTheirLogfont) {
    HFONT f = Font("Arial", -20);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(GetObjectType(f), DWORD(OBJ_FONT));
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(f, sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -20);
    EXPECT_EQ(lf.lfFaceName[0], 'A');
    EXPECT_TRUE(DeleteObject(f));
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
}

TEST(TextApi, MetricsAndExtentsAreInLogicalUnits) {
    Canvas c(64, 64);
    HFONT f = Font("Arial", -20);
    SelectObject(c.dc, f);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 22);
    EXPECT_EQ(tm.tmAscent, 18);
    EXPECT_EQ(tm.tmDescent, 4);
    SIZE size{};
    const WCHAR hg[] = {'H', 'g'};
    ASSERT_TRUE(GetTextExtentPoint32W(c.dc, hg, 2, &size));
    EXPECT_EQ(size.cx, 25);  // 14 + 11
    EXPECT_EQ(size.cy, 22);

    // Twice as many logical units per pixel: the same font is half as tall
    // on the device, and its metrics come back in logical units.
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 200, 200, nullptr);
    SetViewportExtEx(c.dc, 100, 100, nullptr);
    HFONT big = Font("Arial", -40);
    SelectObject(c.dc, big);
    ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 44);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    DeleteObject(big);
}

TEST(TextApi, WithNoFontSelectedTextIsTheCondensedBoldSystemFont) {
    // The reference draws "Hamburg Wg" at (5, 5) in the stock font, the
    // raster System face (a bold strike of a 16-pixel cell, characters 7
    // pixels wide on average), with ink in rows 8..20 and columns 6..88.
    Canvas c(200, 40);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAveCharWidth, 7);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, 16);
    EXPECT_EQ(lf.lfWidth, 7);
    const WCHAR s[] = {'H', 'a', 'm', 'b', 'u', 'r', 'g', ' ', 'W', 'g'};
    ASSERT_TRUE(ExtTextOutW(c.dc, 5, 5, 0, nullptr, s, 10, nullptr));
    RECT ink;
    ASSERT_TRUE(c.InkBounds(&ink));
    EXPECT_EQ(ink.left, 6);
    EXPECT_EQ(ink.top, 8);
    EXPECT_EQ(ink.bottom, 21);
    EXPECT_EQ(ink.right, 89);
}

struct AlignCase {
    UINT align;
    // Where the ink of "H" must lie relative to the reference point (60, 40).
    int inkLeft, inkRight, inkTop, inkBottom;
};

TEST(TextApi, AlignmentPlacesTheCellAboutTheReferencePoint) {
    // Arial at 20 pixels: "H" advances 14, its ink spans x 1..13 and the 14
    // rows above the baseline; ascent 18, descent 4.
    const AlignCase cases[] = {
        {TA_LEFT | TA_TOP, 61, 73, 44, 58},
        {TA_LEFT | TA_BASELINE, 61, 73, 26, 40},
        {TA_LEFT | TA_BOTTOM, 61, 73, 22, 36},
        {TA_RIGHT | TA_TOP, 47, 59, 44, 58},
        {TA_CENTER | TA_TOP, 54, 66, 44, 58},
    };
    for (const AlignCase &k : cases) {
        Canvas c(120, 80);
        HFONT f = Font("Arial", -20);
        SelectObject(c.dc, f);
        SetTextAlign(c.dc, k.align);
        const WCHAR h[] = {'H'};
        ASSERT_TRUE(ExtTextOutW(c.dc, 60, 40, 0, nullptr, h, 1, nullptr));
        RECT ink;
        ASSERT_TRUE(c.InkBounds(&ink)) << k.align;
        EXPECT_EQ(ink.left, k.inkLeft) << k.align;
        EXPECT_EQ(ink.right, k.inkRight) << k.align;
        EXPECT_EQ(ink.top, k.inkTop) << k.align;
        EXPECT_EQ(ink.bottom, k.inkBottom) << k.align;
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
    }
}

TEST(TextApi, DxArraysPlaceEachCharacter) {
    Canvas c(200, 40);
    HFONT f = Font("Arial", -20);
    SelectObject(c.dc, f);
    const WCHAR text[] = {'H', 'H', 'H'};
    const INT dx[] = {50, 70, 0};
    ASSERT_TRUE(ExtTextOutW(c.dc, 10, 5, 0, nullptr, text, 3, dx));
    // Each H's stem starts one pixel right of its origin.
    EXPECT_TRUE(c.Inked(11, 12));
    EXPECT_TRUE(c.Inked(61, 12));
    EXPECT_TRUE(c.Inked(131, 12));
    EXPECT_FALSE(c.Inked(25, 12));
    EXPECT_FALSE(c.Inked(75, 12));

    // The same through ExtTextOutA, whose dx entries count bytes.
    Canvas a(200, 40);
    SelectObject(a.dc, f);
    ASSERT_TRUE(ExtTextOutA(a.dc, 10, 5, 0, nullptr, "HHH", 3, dx));
    EXPECT_TRUE(a.Inked(131, 12));
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(a.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(TextApi, OpaqueAndClippedRectangles) {
    Canvas c(100, 40);
    HFONT f = Font("Arial", -20);
    SelectObject(c.dc, f);
    SetBkColor(c.dc, RGB(0, 0, 255));
    const WCHAR text[] = {'H', 'H', 'H', 'H'};
    RECT r{20, 10, 40, 30};
    ASSERT_TRUE(ExtTextOutW(c.dc, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &r, text, 4, nullptr));
    EXPECT_EQ(c.At(25, 10), 0x0000FFu);  // the rectangle is filled...
    EXPECT_EQ(c.At(39, 29), 0x0000FFu);
    EXPECT_EQ(c.At(40, 29), 0xFFFFFFu);  // ...right and bottom excluded
    EXPECT_FALSE(c.Inked(6, 12));        // glyphs outside it are clipped away
    EXPECT_FALSE(c.Inked(45, 12));
    EXPECT_EQ(c.At(21, 15), 0x000000u);  // the second H's stem inside it

    // Background mode OPAQUE fills the cells behind the text.
    Canvas o(100, 40);
    SelectObject(o.dc, f);
    SetBkMode(o.dc, OPAQUE);
    SetBkColor(o.dc, RGB(0, 255, 0));
    ASSERT_TRUE(ExtTextOutW(o.dc, 5, 5, 0, nullptr, text, 1, nullptr));
    EXPECT_EQ(o.At(5, 5), 0x00FF00u);
    EXPECT_EQ(o.At(18, 26), 0x00FF00u);  // 14 wide, 22 tall
    EXPECT_EQ(o.At(19, 26), 0xFFFFFFu);
    EXPECT_EQ(o.At(18, 27), 0xFFFFFFu);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(o.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(TextApi, UpdateCpMovesTheCurrentPosition) {
    Canvas c(200, 40);
    HFONT f = Font("Arial", -20);
    SelectObject(c.dc, f);
    SetTextAlign(c.dc, TA_UPDATECP);
    MoveToEx(c.dc, 10, 5, nullptr);
    const WCHAR h[] = {'H', 'H'};
    ASSERT_TRUE(ExtTextOutW(c.dc, 100, 100, 0, nullptr, h, 2, nullptr));
    POINT cp{};
    GetCurrentPositionEx(c.dc, &cp);
    EXPECT_EQ(cp.x, 38);  // 10 + 2 * 14
    EXPECT_EQ(cp.y, 5);
    EXPECT_TRUE(c.Inked(11, 12));  // drawn at the current position, not (100, 100)
    SetTextAlign(c.dc, TA_UPDATECP | TA_RIGHT);
    ASSERT_TRUE(ExtTextOutW(c.dc, 0, 0, 0, nullptr, h, 1, nullptr));
    GetCurrentPositionEx(c.dc, &cp);
    EXPECT_EQ(cp.x, 24);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(TextApi, HostileInputIsRefusedOrBounded) {
    Canvas c(50, 50);
    EXPECT_FALSE(ExtTextOutW(c.dc, 0, 0, 0, nullptr, nullptr, 5, nullptr));
    EXPECT_FALSE(ExtTextOutW(c.dc, 0, 0, 0, nullptr, nullptr, 0xFFFFFFFFu, nullptr));
    EXPECT_FALSE(TextOutA(c.dc, 0, 0, "x", -1));
    EXPECT_FALSE(ExtTextOutW(nullptr, 0, 0, 0, nullptr, nullptr, 0, nullptr));
    // Glyph indices past the font's glyphs draw its missing glyph.
    HFONT f = Font("Arial", -20);
    SelectObject(c.dc, f);
    const WCHAR glyphs[] = {0xFFFF, 0xFFFE, 3};
    EXPECT_TRUE(ExtTextOutW(c.dc, 0, 0, ETO_GLYPH_INDEX, nullptr, glyphs, 3, nullptr));
    // Huge heights and coordinates finish without drawing outside the canvas.
    const LONG heights[] = {INT_MIN, INT_MAX, -1000000, 1000000};
    for (LONG h : heights) {
        HFONT huge = Font("Arial", h);
        SelectObject(c.dc, huge);
        const WCHAR m[] = {'M', 'W'};
        EXPECT_TRUE(ExtTextOutW(c.dc, -20, -20, 0, nullptr, m, 2, nullptr)) << h;
        EXPECT_TRUE(ExtTextOutW(c.dc, INT_MAX, INT_MIN, 0, nullptr, m, 2, nullptr)) << h;
        SelectObject(c.dc, f);
        DeleteObject(huge);
    }
    const INT dx[] = {INT_MAX, INT_MIN};
    const WCHAR m[] = {'M', 'W'};
    EXPECT_TRUE(ExtTextOutW(c.dc, 0, 0, ETO_PDY, nullptr, m, 1, dx));
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

}  // namespace
