// Device contexts and objects: handles, selection, state, mapping.
#include <gtest/gtest.h>

#include <cmath>

#include "gdi_test_util.h"
#include "zephwin.h"

namespace {

TEST(Handles, StaleAndForgedHandlesFailWithoutHarm) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    // Deleting the pen kills the handle value itself: afterwards its type reads 0, and a second
    // delete and GetObjectW both report failure.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_FALSE(DeleteObject(pen));
    LOGPEN lp;
    EXPECT_EQ(GetObjectW(pen, sizeof(lp), &lp), 0);

    // The made-up value goes through calls that signal failure differently: null from
    // SelectObject, FALSE from Rectangle and DeleteDC, 0 from SetMapMode and GetDeviceCaps.
    HDC forged = reinterpret_cast<HDC>(static_cast<uintptr_t>(0xDEADBEE0));
    EXPECT_EQ(SelectObject(forged, GetStockObject(BLACK_PEN)), nullptr);
    EXPECT_FALSE(Rectangle(forged, 0, 0, 10, 10));
    EXPECT_EQ(SetMapMode(forged, MM_TEXT), 0);
    EXPECT_FALSE(DeleteDC(forged));
    EXPECT_EQ(GetDeviceCaps(forged, HORZRES), 0);

    // A DC handle is not an object handle for DeleteObject, nor a pen for SelectObject.
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(DeleteObject(dc));
    EXPECT_EQ(SelectObject(dc, dc), nullptr);
    EXPECT_TRUE(DeleteDC(dc));
    // After the delete the DC handle is stale, so neither a second DeleteDC nor selecting a valid
    // stock pen may succeed.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), nullptr);
}

TEST(Handles, StockObjectsSurviveDeletion) {
    const int stock[] = {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                         WHITE_PEN, BLACK_PEN, NULL_PEN, OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT,
                         SYSTEM_FONT, DEVICE_DEFAULT_FONT, DEFAULT_PALETTE, SYSTEM_FIXED_FONT,
                         DEFAULT_GUI_FONT, DC_BRUSH, DC_PEN};
    // Runs parallel to stock: entry i is the type expected for stock[i]. The loop is bounded by
    // the size of stock alone, so a constant added there needs its type added here at the same
    // position.
    const DWORD types[] = {OBJ_BRUSH, OBJ_BRUSH, OBJ_BRUSH, OBJ_BRUSH, OBJ_BRUSH, OBJ_BRUSH, OBJ_PEN,
                           OBJ_PEN, OBJ_PEN, OBJ_FONT, OBJ_FONT, OBJ_FONT, OBJ_FONT, OBJ_FONT, OBJ_PAL,
                           OBJ_FONT, OBJ_FONT, OBJ_BRUSH, OBJ_PEN};
    for (size_t i = 0; i < sizeof(stock) / sizeof(stock[0]); ++i) {
        HGDIOBJ o = GetStockObject(stock[i]);
        ASSERT_NE(o, nullptr) << stock[i];
        EXPECT_EQ(GetObjectType(o), types[i]) << stock[i];
        // Deleting a stock object reports success but does nothing; the unchanged type on the next
        // line shows that the handle is still live.
        EXPECT_TRUE(DeleteObject(o));
        EXPECT_EQ(GetObjectType(o), types[i]) << stock[i];
    }
    // Index 9 is the hole between NULL_PEN (8) and OEM_FIXED_FONT (10), and 20 is one past DC_PEN
    // (19).
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetStockObject(20), nullptr);
}

TEST(Dc, SelectReturnsPreviousAndDefaultsAreStock) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    HPEN pen = CreatePen(PS_DASH, 1, RGB(255, 0, 0));
    // SelectObject hands back what it replaces. The first call yields the stock pen, and the
    // second yields our pen, which leaves it unselected and ready to delete.
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen);
    // The default bitmap of a memory DC is a 1x1 monochrome one.
    HGDIOBJ bmp = GetCurrentObject(dc, OBJ_BITMAP);
    BITMAP bm{};
    // GetObjectW returns the number of bytes written, so a full BITMAP confirms that the default
    // object really is a bitmap.
    ASSERT_EQ(GetObjectW(bmp, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(pen);
    DeleteDC(dc);
}

// A bitmap belongs to at most one memory DC at a time. The refused calls in the middle must leave
// the selection in DC a intact, which the later SelectObject(a, old) confirms by returning bmp.
TEST(Dc, BitmapSelectedIntoOneDcOnly) {
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
    ASSERT_NE(bmp, nullptr);
    HGDIOBJ old = SelectObject(a, bmp);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(SelectObject(b, bmp), nullptr);
    EXPECT_FALSE(DeleteObject(bmp));  // still selected
    EXPECT_EQ(SelectObject(screen, bmp), nullptr);  // not a memory DC
    // Putting the old bitmap back releases bmp from DC a, and only then does DC b accept it.
    EXPECT_EQ(SelectObject(a, old), bmp);
    EXPECT_NE(SelectObject(b, bmp), nullptr);
    // Deleting DC b while bmp is still selected in it also releases the bitmap, so the
    // DeleteObject that follows succeeds.
    DeleteDC(b);
    EXPECT_TRUE(DeleteObject(bmp));
    DeleteDC(a);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST(Dc, DeletedPenStaysUsableWhileSelected) {
    TestCanvas c(8, 8);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, pen);
    // Unlike a selected bitmap, a selected pen accepts the delete. It must go on drawing until
    // another pen replaces it, so the line below still comes out red.
    EXPECT_TRUE(DeleteObject(pen));
    MoveToEx(c.dc, 0, 2, nullptr);
    LineTo(c.dc, 5, 2);
    EXPECT_EQ(c.At(0, 2), 0xFF0000u);
    SelectObject(c.dc, old);
}

TEST(Dc, DeviceCapsDescribeA96DpiDisplay) {
    HDC dc = GetDC(nullptr);
    int hres = GetDeviceCaps(dc, HORZRES), vres = GetDeviceCaps(dc, VERTRES);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    // The physical size in millimetres follows from the pixels at 96 dpi: 1920 pixels would give
    // 1920 * 25.4 / 96 = 508.
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), static_cast<int>(std::lround(hres * 25.4 / 96)));
    EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), static_cast<int>(std::lround(vres * 25.4 / 96)));
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
    HDC mem = CreateCompatibleDC(dc);
    // A memory DC reports the resolution of the device it was made compatible with, not the size
    // of its 1x1 bitmap.
    EXPECT_EQ(GetDeviceCaps(mem, HORZRES), hres);
    DeleteDC(mem);
    ReleaseDC(nullptr, dc);
}

TEST(Dc, SaveRestoreRelativeAndAbsolute) {
    HDC dc = CreateCompatibleDC(nullptr);
    // SaveDC returns the new level, counted from 1. Each level holds the colour set before the
    // save: level 1 the default white, level 2 (1,1,1) and level 3 (2,2,2).
    EXPECT_EQ(SaveDC(dc), 1);
    SetBkColor(dc, RGB(1, 1, 1));
    EXPECT_EQ(SaveDC(dc), 2);
    SetBkColor(dc, RGB(2, 2, 2));
    EXPECT_EQ(SaveDC(dc), 3);
    SetBkColor(dc, RGB(3, 3, 3));
    EXPECT_TRUE(RestoreDC(dc, -1));  // back to level 3's saved state
    EXPECT_EQ(GetBkColor(dc), RGB(2, 2, 2));
    // A positive argument names a level and drops it together with those above it. Level 1 was
    // saved before any colour change, so white returns and the stack is empty.
    EXPECT_TRUE(RestoreDC(dc, 1));  // absolute
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_FALSE(RestoreDC(dc, 1));  // nothing left
    EXPECT_FALSE(RestoreDC(dc, -1));
    EXPECT_FALSE(RestoreDC(dc, 0));
    // Numbering starts again at 1 once the stack is empty. With one level saved, 5 and -5 are both
    // out of range and must fail without popping it, or the final RestoreDC(dc, -1) would have
    // nothing to restore.
    EXPECT_EQ(SaveDC(dc), 1);
    EXPECT_FALSE(RestoreDC(dc, 5));
    EXPECT_FALSE(RestoreDC(dc, -5));
    EXPECT_TRUE(RestoreDC(dc, -1));
    DeleteDC(dc);
}

TEST(Dc, SaveStackIsBounded) {
    HDC dc = CreateCompatibleDC(nullptr);
    int last = 0;
    // The loop count is only a ceiling for the test. If SaveDC never returned 0, last would reach
    // 100000 and the EXPECT_LT below would fail; the exact limit is left open.
    for (int i = 0; i < 100000; ++i) {
        int n = SaveDC(dc);
        if (n == 0) break;
        last = n;
    }
    EXPECT_GT(last, 100);
    EXPECT_LT(last, 100000);
    DeleteDC(dc);
}

// A logical point and the device point it should map to under one mapping mode, compared to within
// a pixel.
struct MapCase {
    int mode;
    POINT logical;
    POINT device;
};

TEST(Mapping, FixedModesMapAt96Dpi) {
    HDC dc = CreateCompatibleDC(nullptr);
    // 1000 units along x of each mode in pixels, rounded (vertical axes flip).
    const MapCase cases[] = {
        {MM_TEXT, {10, 20}, {10, 20}},
        {MM_LOMETRIC, {1000, 1000}, {378, -378}},   // 100 mm
        {MM_HIMETRIC, {10000, 0}, {378, 0}},        // 100 mm
        {MM_LOENGLISH, {100, 0}, {96, 0}},          // 1 inch
        {MM_HIENGLISH, {1000, 0}, {96, 0}},         // 1 inch
        {MM_TWIPS, {1440, 0}, {96, 0}},             // 1 inch
    };
    for (const MapCase &c : cases) {
        EXPECT_NE(SetMapMode(dc, c.mode), 0);
        POINT p = c.logical;
        ASSERT_TRUE(LPtoDP(dc, &p, 1));
        // One pixel of slack absorbs rounding: 100 mm at 96 dpi is 100 / 25.4 * 96 = 377.95
        // pixels. The y value in the MM_LOMETRIC case is negative because logical y grows upwards
        // there while device y grows downwards.
        EXPECT_NEAR(p.x, c.device.x, 1) << c.mode;
        EXPECT_NEAR(p.y, c.device.y, 1) << c.mode;
    }
    DeleteDC(dc);
}

TEST(Mapping, AnisotropicAndIsotropicExtents) {
    HDC dc = CreateCompatibleDC(nullptr);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 100, 100, nullptr);
    SetWindowExtEx(dc, 1000, 500, nullptr);
    SetViewportOrgEx(dc, 10, 20, nullptr);
    SetViewportExtEx(dc, 200, 200, nullptr);
    // x becomes (600 - 100) * 200 / 1000 + 10 = 110, and y becomes (350 - 100) * 200 / 500 + 20 =
    // 120. DPtoLP then has to undo both exactly.
    POINT p{600, 350};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 110);
    EXPECT_EQ(p.y, 120);
    DPtoLP(dc, &p, 1);
    EXPECT_EQ(p.x, 600);
    EXPECT_EQ(p.y, 350);

    // Isotropic: the longer viewport extent shrinks so units stay square.
    SetMapMode(dc, MM_ISOTROPIC);
    // In isotropic mode the window extents go first, since setting the viewport fits it to them.
    // The scales would be 200 / 1000 = 0.2 and 200 / 500 = 0.4; the smaller wins, so cy shrinks to
    // 500 * 0.2 = 100.
    SetWindowExtEx(dc, 1000, 500, nullptr);
    SetViewportExtEx(dc, 200, 200, nullptr);
    SIZE v;
    GetViewportExtEx(dc, &v);
    EXPECT_EQ(v.cx, 200);
    EXPECT_NEAR(v.cy, 100, 1);
    // Fixed modes ignore extents but the calls succeed.
    SetMapMode(dc, MM_TEXT);
    EXPECT_TRUE(SetWindowExtEx(dc, 5, 5, nullptr));
    SIZE w;
    GetWindowExtEx(dc, &w);
    // The extent is still 1 although the call with 5 returned TRUE.
    EXPECT_EQ(w.cx, 1);
    // Zero extents are refused.
    SetMapMode(dc, MM_ANISOTROPIC);
    EXPECT_FALSE(SetWindowExtEx(dc, 0, 5, nullptr));
    // Here the zero is a divisor, the x denominator of the scale, and it is refused as well.
    EXPECT_FALSE(ScaleViewportExtEx(dc, 1, 0, 1, 1, nullptr));
    DeleteDC(dc);
}

TEST(Mapping, OffsetsAreKeptInSinglePrecisionAsTheScales) {
    // 930 units map to 27.5 pixels exactly; the scale and the offset kept as
    // floats put the point a hair below the half and it rounds to 27 (with
    // the offset in double it lands a hair above and rounds to 28).
    HDC dc = CreateCompatibleDC(nullptr);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, -1139, 1215, nullptr);
    SetWindowExtEx(dc, 1434, -1824, nullptr);
    SetViewportExtEx(dc, 138, 176, nullptr);
    // In x, (72 + 1139) * 138 / 1434 = 116.54 rounds to 117 either way. Only y, (930 - 1215) * 176
    // / -1824 = 27.5, is sensitive to the precision.
    POINT p{72, 930};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 117);
    EXPECT_EQ(p.y, 27);
    DeleteDC(dc);
}

TEST(Mapping, WorldTransformNeedsAdvancedMode) {
    HDC dc = CreateCompatibleDC(nullptr);
    XFORM x{2, 0, 0, 3, 5, 7};
    EXPECT_FALSE(SetWorldTransform(dc, &x));
    EXPECT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE);
    EXPECT_TRUE(SetWorldTransform(dc, &x));
    // The scale applies before the offset: 2 * 10 + 5 = 25 and 3 * 10 + 7 = 37.
    POINT p{10, 10};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 25);
    EXPECT_EQ(p.y, 37);
    XFORM shift{1, 0, 0, 1, 100, 0};
    EXPECT_TRUE(ModifyWorldTransform(dc, &shift, MWT_RIGHTMULTIPLY));  // then shift
    p = POINT{10, 10};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 125);
    // The shift now acts on the input, ahead of the scale and of the earlier shift: (10 + 100) * 2
    // + 5 + 100 = 325.
    EXPECT_TRUE(ModifyWorldTransform(dc, &shift, MWT_LEFTMULTIPLY));  // shift first: +200 after scaling
    p = POINT{10, 10};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 325);
    XFORM singular{0, 0, 0, 0, 0, 0};
    // A matrix that cannot be inverted is refused and the current one stays. The offset read back
    // shows this: 5 + 100 + 2 * 100 = 305.
    EXPECT_FALSE(SetWorldTransform(dc, &singular));
    XFORM got;
    GetWorldTransform(dc, &got);
    EXPECT_FLOAT_EQ(got.eDx, 305);
    EXPECT_TRUE(ModifyWorldTransform(dc, nullptr, MWT_IDENTITY));
    p = POINT{10, 10};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 10);
    DeleteDC(dc);
}

TEST(Palette, SelectRealizeEntriesAndPaletteIndexColours) {
    TestCanvas c(4, 4);
    // Laid out like LOGPALETTE, which declares a single entry, but with room for three.
    struct {
        WORD version, count;
        PALETTEENTRY e[3];
    } lp{0x300, 3, {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}}};
    HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE *>(&lp));
    ASSERT_NE(pal, nullptr);
    HPALETTE old = SelectPalette(c.dc, pal, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    EXPECT_NE(RealizePalette(c.dc), 0xFFFFFFFFu);
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 3u);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 200, 10)), 1u);
    // The brush keeps the palette index, not a colour. The same brush therefore fills blue now and
    // yellow once entry 2 has been changed, without being made again.
    HBRUSH b = CreateSolidBrush(PALETTEINDEX(2));
    RECT r{0, 0, 4, 4};
    FillRect(c.dc, &r, b);
    EXPECT_EQ(c.At(1, 1), 0x0000FFu);
    PALETTEENTRY yellow{255, 255, 0, 0};
    // Five entries are asked for from index 2, but the palette ends after index 2, so one is
    // written and one returned. That is also why a single source entry is enough.
    EXPECT_EQ(SetPaletteEntries(pal, 2, 5, &yellow), 1u);
    FillRect(c.dc, &r, b);
    EXPECT_EQ(c.At(1, 1), 0xFFFF00u);
    EXPECT_TRUE(ResizePalette(pal, 10));
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 10u);
    EXPECT_EQ(SelectPalette(c.dc, old, FALSE), pal);
    DeleteObject(b);
    DeleteObject(pal);
}

TEST(Bitmaps, DibSectionDepthsAndOrientation) {
    const int depths[] = {1, 4, 8, 16, 24, 32};
    for (int bpp : depths) {
        for (bool topDown : {false, true}) {
            TestCanvas c(13, 5, bpp, topDown);
            ASSERT_NE(c.bitmap, nullptr) << bpp;
            DIBSECTION ds{};
            ASSERT_EQ(GetObjectW(c.bitmap, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
            EXPECT_EQ(ds.dsBm.bmBitsPixel, bpp);
            // Rows are padded to whole 32-bit words: 13 pixels at 24 bits are 312 bits, which take
            // 10 words or 40 bytes.
            EXPECT_EQ(ds.dsBm.bmWidthBytes, ((13 * bpp + 31) / 32) * 4);
            EXPECT_EQ(ds.dsBmih.biHeight, topDown ? -5 : 5);
            EXPECT_EQ(c.At(3, 1), 0xFFFFFFu) << bpp;
            EXPECT_NE(SetPixel(c.dc, 3, 1, RGB(0, 0, 0)), CLR_INVALID);
            EXPECT_EQ(c.At(3, 1), 0u) << bpp;
            // Row 1 from the top is stored second (top-down) or fourth (bottom-up).
            int stored = topDown ? 1 : 3;
            const uint8_t *row = c.bits + stored * ds.dsBm.bmWidthBytes;
            if (bpp == 24) {
                // At three bytes per pixel, pixel 3 occupies bytes 9 to 11.
                EXPECT_EQ(row[9] | row[10] | row[11], 0);
            }
            if (bpp == 1) {
                // The leftmost pixel is the highest bit of the byte, so pixel 3 is bit 7 - 3 = 4.
                EXPECT_EQ((row[0] >> 4) & 1, 0);
            }
        }
    }
}

TEST(Bitmaps, HostileSizesAreRefused) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    // 2^20 by 2^20 pixels of 4 bytes need 2^42 bytes, a product whose low 32 bits are all zero, so
    // a size computed in 32 bits would look tiny.
    info.bmiHeader.biWidth = 1 << 20;
    info.bmiHeader.biHeight = 1 << 20;
    // Starts out non-null so that the check below can tell that the failed call cleared it.
    void *bits = reinterpret_cast<void *>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    info.bmiHeader.biWidth = 10;
    // A negative height means top-down, but this one has no positive counterpart in 32 bits.
    info.bmiHeader.biHeight = INT32_MIN;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    info.bmiHeader.biHeight = 10;
    // Width and height are ordinary again, so the depth alone causes the refusal.
    info.bmiHeader.biBitCount = 7;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(-1, 10, 1, 32, nullptr), nullptr);
}

}  // namespace

namespace {

TEST(Pens, ExtCreatePenValidation) {
    LOGBRUSH solid{BS_SOLID, RGB(0, 0, 0), 0};
    struct Case {
        DWORD style, width;
        bool ok;
    } cases[] = {
        {PS_COSMETIC | PS_NULL, 0, true},      // metafiles write null pens of width 0
        {PS_COSMETIC | PS_SOLID, 0, false},
        {PS_COSMETIC | PS_SOLID, 1, true},
        {PS_COSMETIC | PS_SOLID, 3, false},    // cosmetic pens are one pixel wide
        {PS_COSMETIC | PS_ALTERNATE, 1, true},
        {PS_GEOMETRIC | PS_ALTERNATE, 4, false},
        {PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 4, true},
        {PS_GEOMETRIC | 0x300, 4, false},      // no such end cap
        {PS_GEOMETRIC | PS_USERSTYLE, 4, false},  // user style without entries
    };
    for (const Case &c : cases) {
        HPEN p = ExtCreatePen(c.style, c.width, &solid, 0, nullptr);
        EXPECT_EQ(p != nullptr, c.ok) << std::hex << c.style << " " << c.width;
        if (p) {
            // Pens made here report OBJ_EXTPEN, not the OBJ_PEN of CreatePen, and that holds for
            // the cosmetic ones too.
            EXPECT_EQ(GetObjectType(p), static_cast<DWORD>(OBJ_EXTPEN));
            DeleteObject(p);
        }
    }
    DWORD dashes[2] = {8, 4};
    HPEN user = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 4, &solid, 2, dashes);
    ASSERT_NE(user, nullptr);
    // EXTLOGPEN ends in a one-element style array, so the extra words give GetObjectW room for the
    // second dash length.
    struct {
        EXTLOGPEN e;
        DWORD more[4];
    } out{};
    EXPECT_GT(GetObjectW(user, sizeof(out), &out), 0);
    EXPECT_EQ(out.e.elpNumEntries, 2u);
    EXPECT_EQ(out.e.elpStyleEntry[0], 8u);
    DeleteObject(user);
}

}  // namespace
