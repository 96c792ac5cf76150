// Pixel rules checked against reference renders of small metafiles (the
// expected pictures below were read off those renders).
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_test_util.h"
#include "zephwin.h"

namespace {

constexpr uint32_t kBlack = 0x000000;

TEST(Rop2, AllSixteenOnPixelValues) {
    const uint32_t P = 0xCC6633, D = 0x0FAA55;  // pen and destination as 0x00RRGGBB
    struct Case {
        int rop;
        uint32_t want;
    } cases[] = {
        {R2_BLACK, 0},           {R2_NOTMERGEPEN, ~(P | D)}, {R2_MASKNOTPEN, ~P & D},
        {R2_NOTCOPYPEN, ~P},     {R2_MASKPENNOT, P & ~D},    {R2_NOT, ~D},
        {R2_XORPEN, P ^ D},      {R2_NOTMASKPEN, ~(P & D)},  {R2_MASKPEN, P & D},
        {R2_NOTXORPEN, ~(P ^ D)}, {R2_NOP, D},               {R2_MERGENOTPEN, ~P | D},
        {R2_COPYPEN, P},         {R2_MERGEPENNOT, P | ~D},   {R2_MERGEPEN, P | D},
        {R2_WHITE, 0xFFFFFF},
    };
    for (const Case &c : cases) {
        TestCanvas t(4, 4);
        t.Clear(D);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(P >> 16, (P >> 8) & 0xFF, P & 0xFF));
        SelectObject(t.dc, pen);
        SetROP2(t.dc, c.rop);
        MoveToEx(t.dc, 0, 1, nullptr);
        LineTo(t.dc, 3, 1);
        EXPECT_EQ(t.At(1, 1), c.want & 0xFFFFFF) << c.rop;
        EXPECT_EQ(t.At(3, 1), D) << c.rop;  // the end point stays
        SelectObject(t.dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

TEST(Hatch, PatternsSitOnTheBrushOrigin) {
    struct Case {
        int hatch;
        int orgX, orgY;
        const char *rows;  // the 8x8 top-left corner
    } cases[] = {
        {HS_HORIZONTAL, 0, 0, "........\n........\n........\n########\n........\n........\n........\n........\n"},
        {HS_VERTICAL, 0, 0, "....#...\n....#...\n....#...\n....#...\n....#...\n....#...\n....#...\n....#...\n"},
        {HS_CROSS, 0, 0, "....#...\n....#...\n....#...\n########\n....#...\n....#...\n....#...\n....#...\n"},
        {HS_FDIAGONAL, 0, 0, "#.......\n.#......\n..#.....\n...#....\n....#...\n.....#..\n......#.\n.......#\n"},
        {HS_BDIAGONAL, 0, 0, ".......#\n......#.\n.....#..\n....#...\n...#....\n..#.....\n.#......\n#.......\n"},
        {HS_VERTICAL, 2, 1, "......#.\n......#.\n......#.\n......#.\n......#.\n......#.\n......#.\n......#.\n"},
        {HS_HORIZONTAL, 0, 2, "........\n........\n........\n........\n........\n########\n........\n........\n"},
    };
    for (const Case &c : cases) {
        TestCanvas t(16, 16);
        HBRUSH b = CreateHatchBrush(c.hatch, RGB(0, 0, 0));
        SetBrushOrgEx(t.dc, c.orgX, c.orgY, nullptr);
        SetBkMode(t.dc, TRANSPARENT);
        RECT r{0, 0, 16, 16};
        FillRect(t.dc, &r, b);
        EXPECT_EQ(t.Ascii(0, 0, 8, 8, kBlack), c.rows) << c.hatch << " at " << c.orgX << "," << c.orgY;
        DeleteObject(b);
    }
}

TEST(Hatch, OpaqueBackgroundFillsBehind) {
    TestCanvas t(8, 8);
    HBRUSH b = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
    SetBkColor(t.dc, RGB(0, 0, 255));
    RECT r{0, 0, 8, 8};
    FillRect(t.dc, &r, b);
    EXPECT_EQ(t.Count(0xFF0000), 15);
    EXPECT_EQ(t.Count(0x0000FF), 49);
    DeleteObject(b);
}

TEST(CosmeticLine, TiesGoToTheSmallerCoordinateInEveryDirection) {
    // Slope 1/2 lines from the centre: every other step is a tie.
    struct Case {
        int dx, dy;
        POINT first;  // the pixel after the start, where the first tie falls
    } cases[] = {
        {16, 8, {21, 20}},  {8, 16, {20, 21}},  {-8, 16, {19, 21}},  {-16, 8, {19, 20}},
        {-16, -8, {19, 19}}, {-8, -16, {19, 19}}, {8, -16, {20, 19}}, {16, -8, {21, 19}},
    };
    for (const Case &c : cases) {
        TestCanvas t(41, 41);
        MoveToEx(t.dc, 20, 20, nullptr);
        LineTo(t.dc, 20 + c.dx, 20 + c.dy);
        EXPECT_EQ(t.Count(kBlack), 16);
        EXPECT_EQ(t.At(c.first.x, c.first.y), kBlack) << c.dx << "," << c.dy;
    }
}

TEST(Rectangle, DashedFrameStartsAtTheTopRightCorner) {
    TestCanvas t(100, 40);
    HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    SelectObject(t.dc, dash);
    SelectObject(t.dc, GetStockObject(NULL_BRUSH));
    SetBkMode(t.dc, TRANSPARENT);
    Rectangle(t.dc, 40, 15, 90, 35);
    // Top edge read left to right, as the reference draws it.
    std::string top = t.Ascii(40, 15, 50, 1, kBlack);
    EXPECT_EQ(top, "##......##################......##################\n");
    EXPECT_EQ(t.Ascii(40, 34, 50, 1, kBlack), "....##################......##################....\n");
    SelectObject(t.dc, GetStockObject(BLACK_PEN));
    DeleteObject(dash);
}

TEST(Ellipse, ShapesOfTheReference) {
    struct Case {
        int w, h;
        const char *rows;
    } cases[] = {
        {10, 7,
         "...####...\n"
         ".########.\n"
         "##########\n"
         "##########\n"
         "##########\n"
         ".########.\n"
         "...####...\n"},
        {8, 8,
         "..####..\n"
         ".######.\n"
         "########\n"
         "########\n"
         "########\n"
         "########\n"
         ".######.\n"
         "..####..\n"},
        {6, 4,
         ".####.\n"
         "######\n"
         "######\n"
         ".####.\n"},
    };
    for (const Case &c : cases) {
        TestCanvas t(40, 40);
        SelectObject(t.dc, GetStockObject(BLACK_BRUSH));
        Ellipse(t.dc, 2, 2, 2 + c.w, 2 + c.h);
        EXPECT_EQ(t.Ascii(2, 2, c.w, c.h, kBlack), c.rows) << c.w << "x" << c.h;
        // Nothing outside the box.
        EXPECT_EQ(t.Ascii(1, 1, c.w + 2, 1, kBlack), std::string(c.w + 2, '.') + "\n");
        SelectObject(t.dc, GetStockObject(WHITE_BRUSH));
    }
}

TEST(WidePen, AxisAlignedLinesCoverTheirWidthAroundTheCentre) {
    TestCanvas t(60, 20);
    HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
    SelectObject(t.dc, wide);
    MoveToEx(t.dc, 5, 5, nullptr);
    LineTo(t.dc, 40, 5);
    // Rows 3..7 (centre +-2), round caps reaching 2 pixels past each end.
    for (int y = 0; y < 12; ++y) EXPECT_EQ(t.At(20, y) == kBlack, y >= 3 && y <= 7) << y;
    EXPECT_EQ(t.At(3, 5), kBlack);
    EXPECT_EQ(t.At(2, 5), 0xFFFFFFu);
    EXPECT_EQ(t.At(42, 5), kBlack);
    EXPECT_EQ(t.At(43, 5), 0xFFFFFFu);
    SelectObject(t.dc, GetStockObject(BLACK_PEN));
    DeleteObject(wide);
}

}  // namespace

namespace {

TEST(WidePen, GeometricDashesScaleWithTheWidth) {
    struct Case {
        DWORD style;
        std::vector<DWORD> user;
        const char *centreRow;  // x 0..39 of the row through the line
    } cases[] = {
        {PS_GEOMETRIC | PS_DASH, {}, "...############....############....######"},
        {PS_GEOMETRIC | PS_DASHDOT, {}, "...############....####....############.."},
        {PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, {8, 4}, ".....########....########....########...."},
    };
    for (const Case &c : cases) {
        TestCanvas t(60, 12);
        LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
        HPEN pen = ExtCreatePen(c.style, 4, &lb, static_cast<DWORD>(c.user.size()),
                                c.user.empty() ? nullptr : c.user.data());
        ASSERT_NE(pen, nullptr);
        SelectObject(t.dc, pen);
        MoveToEx(t.dc, 5, 5, nullptr);
        LineTo(t.dc, 58, 5);
        EXPECT_EQ(t.Ascii(0, 5, 41, 1, kBlack), std::string(c.centreRow) + "\n") << c.style;
        SelectObject(t.dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

}  // namespace

namespace {

TEST(WidePen, UserStyleDashesAreDevicePixelsWhateverTheMapping) {
    // The reference draws the entries {5, 3} as 5 pixels on, 3 off whether a
    // logical unit is 2 pixels or a third of one; the width is scaled.
    struct Case {
        int windowExt, viewportExt, logicalWidth, startX;
    } cases[] = {{100, 200, 2, 3}, {300, 100, 12, 9}, {100, 100, 4, 3}};
    for (const Case &c : cases) {
        TestCanvas t(80, 30);
        SetMapMode(t.dc, MM_ANISOTROPIC);
        SetWindowExtEx(t.dc, c.windowExt, c.windowExt, nullptr);
        SetViewportExtEx(t.dc, c.viewportExt, c.viewportExt, nullptr);
        LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
        const DWORD user[] = {5, 3};
        HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, c.logicalWidth, &lb, 2, user);
        ASSERT_NE(pen, nullptr);
        SelectObject(t.dc, pen);
        int y = 10 * c.windowExt / c.viewportExt;
        MoveToEx(t.dc, c.startX, y, nullptr);
        LineTo(t.dc, 70 * c.windowExt / c.viewportExt, y);
        int x0 = c.startX * c.viewportExt / c.windowExt;
        SetMapMode(t.dc, MM_TEXT);  // the canvas reads pixels through the DC
        EXPECT_EQ(t.Ascii(x0, 10, 24, 1, kBlack), "#####...#####...#####...\n") << c.windowExt;
        // The pen is 4 pixels wide: rows 8..11.
        EXPECT_EQ(t.Ascii(x0, 7, 1, 6, kBlack), ".\n#\n#\n#\n#\n.\n") << c.windowExt;
        SelectObject(t.dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

}  // namespace

namespace {

TEST(WidePen, StandardDashesAreMultiplesOfTheRoundedWidth) {
    // A 4-unit pen under a 400:535 mapping is 5.35 pixels wide; the
    // reference dashes it 15 on, 5 off (w = 5), and a 5.6-pixel pen 18/6.
    struct Case {
        int viewportExt;
        const char *row;
    } cases[] = {{535, "###############.....###############.....#####"},
                 {560, "##################......##################....."}};
    for (const Case &c : cases) {
        TestCanvas t(120, 30);
        SetMapMode(t.dc, MM_ANISOTROPIC);
        SetWindowExtEx(t.dc, 400, 400, nullptr);
        SetViewportExtEx(t.dc, c.viewportExt, c.viewportExt, nullptr);
        LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
        HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, 4, &lb, 0, nullptr);
        ASSERT_NE(pen, nullptr);
        SelectObject(t.dc, pen);
        // From device (10, 10) to beyond the right edge.
        MoveToEx(t.dc, 10 * 400 / c.viewportExt + 1, 10 * 400 / c.viewportExt, nullptr);
        LineTo(t.dc, 400, 10 * 400 / c.viewportExt);
        SetMapMode(t.dc, MM_TEXT);  // the canvas reads pixels through the DC
        std::string row = t.Ascii(0, 10, 120, 1, kBlack);
        size_t first = row.find('#');
        ASSERT_NE(first, std::string::npos) << c.viewportExt;
        EXPECT_EQ(row.substr(first, std::strlen(c.row)), c.row) << c.viewportExt;
        SelectObject(t.dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

}  // namespace

namespace {

// The top 100 x 60 device pixels of a dashed geometric line from (x0, 20)
// to (x1, 20) and down to (x1, y2), on a canvas `height` pixels high.
std::string DashedLine(int x0, int x1, int y2, DWORD cap, int height) {
    TestCanvas t(100, height);
    LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_DASHDOT | cap | PS_JOIN_MITER, 4, &lb, 0, nullptr);
    SelectObject(t.dc, pen);
    MoveToEx(t.dc, x0, 20, nullptr);
    LineTo(t.dc, x1, 20);
    LineTo(t.dc, x1, y2);
    SelectObject(t.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    return t.Ascii(0, 0, 100, 60, kBlack);
}

TEST(WidePen, DashesOfAHugeLineOutsideTheSurfaceDrawAsTheVisiblePart) {
    // The pattern (12 on, 4, 4, 4: a period of 24) is in the same phase at
    // x = -8 and at x = -8 - 24 * 5,000,000, so the top of the picture is
    // the same whether the line starts there or 120 million pixels off the
    // surface, and ends 60 million pixels below it or on a taller surface.
    for (DWORD cap : {DWORD(PS_ENDCAP_FLAT), DWORD(PS_ENDCAP_ROUND), DWORD(PS_ENDCAP_SQUARE)}) {
        std::string near = DashedLine(-8, 70, 36 + 24 * 5, cap, 200);
        // Walking every dash from the far start also ran into the budget of
        // pieces before reaching the surface, and drew nothing there.
        std::string far = DashedLine(-8 - 24 * 5000000, 70, 36 + 24 * 2500000, cap, 60);
        EXPECT_EQ(far, near) << cap;
    }
}

}  // namespace
