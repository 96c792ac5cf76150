// Pixel rules of the drawing primitives.
#include <gtest/gtest.h>

#include <vector>

#include "gdi_test_util.h"
#include "zephwin.h"

namespace {

constexpr uint32_t kBlack = 0x000000, kRed = 0xFF0000, kWhite = 0xFFFFFF;

TEST(Rectangle, PenFrameAndBrushExcludeRightAndBottom) {
    TestCanvas c(12, 8);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(c.dc, red);
    Rectangle(c.dc, 1, 1, 7, 5);
    EXPECT_EQ(c.Ascii(0, 0, 8, 6, kBlack),
              "........\n"
              ".######.\n"
              ".#....#.\n"
              ".#....#.\n"
              ".######.\n"
              "........\n");
    EXPECT_EQ(c.Ascii(0, 0, 8, 6, kRed),
              "........\n"
              "........\n"
              "..####..\n"
              "..####..\n"
              "........\n"
              "........\n");
    SelectObject(c.dc, oldBrush);
    DeleteObject(red);
}

TEST(Rectangle, NullPenFillsOnePixelLess) {
    TestCanvas c(10, 8);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(c.dc, red);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    Rectangle(c.dc, 1, 1, 5, 4);
    EXPECT_EQ(c.Ascii(0, 0, 6, 5, kRed),
              "......\n"
              ".###..\n"
              ".###..\n"
              "......\n"
              "......\n");
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(FillRectTest, ExcludesRightAndBottomAndIgnoresRop2) {
    TestCanvas c(8, 8);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SetROP2(c.dc, R2_NOT);
    RECT r{2, 2, 5, 4};
    FillRect(c.dc, &r, red);
    EXPECT_EQ(c.Count(kRed), 6);
    EXPECT_EQ(c.At(4, 3), kRed);
    EXPECT_EQ(c.At(5, 3), kWhite);
    EXPECT_EQ(c.At(4, 4), kWhite);
    DeleteObject(red);
}

struct LineCase {
    POINT a, b;
    const char *pixels;  // 6x6 picture of the black pixels
};

TEST(CosmeticLine, LastPointIsNotDrawn) {
    const LineCase cases[] = {
        {{0, 1}, {4, 1},
         "......\n"
         "####..\n"
         "......\n"
         "......\n"
         "......\n"
         "......\n"},
        {{4, 1}, {0, 1},
         "......\n"
         ".####.\n"
         "......\n"
         "......\n"
         "......\n"
         "......\n"},
        {{1, 0}, {1, 3},
         ".#....\n"
         ".#....\n"
         ".#....\n"
         "......\n"
         "......\n"
         "......\n"},
        {{0, 0}, {4, 4},
         "#.....\n"
         ".#....\n"
         "..#...\n"
         "...#..\n"
         "......\n"
         "......\n"},
        {{2, 2}, {2, 2},
         "......\n"
         "......\n"
         "......\n"
         "......\n"
         "......\n"
         "......\n"},
    };
    for (const LineCase &lc : cases) {
        TestCanvas c(6, 6);
        MoveToEx(c.dc, lc.a.x, lc.a.y, nullptr);
        LineTo(c.dc, lc.b.x, lc.b.y);
        EXPECT_EQ(c.Ascii(0, 0, 6, 6, kBlack), lc.pixels) << lc.a.x << "," << lc.a.y << " -> " << lc.b.x
                                                          << "," << lc.b.y;
        POINT cur;
        GetCurrentPositionEx(c.dc, &cur);
        EXPECT_EQ(cur.x, lc.b.x);
    }
}

TEST(CosmeticLine, UprightLinesOnEveryStorage) {
    const char *want =
        "....#.\n"
        ".#....\n"
        ".##...\n"
        ".##...\n"
        "..#.##\n"
        "..#.#.\n";
    struct Case {
        int depth;
        bool topDown;
    } cases[] = {{24, true}, {24, false}, {32, true}, {8, false}};
    for (const Case &c : cases) {
        TestCanvas t(6, 6, c.depth, c.topDown);
        SelectObject(t.dc, GetStockObject(BLACK_PEN));
        MoveToEx(t.dc, 1, 1, nullptr);  // down, the end point left out
        LineTo(t.dc, 1, 4);
        // Up, inverting: rows 3 to 1 twice (back to white), 0, 4 and 5 once.
        SetROP2(t.dc, R2_NOT);
        MoveToEx(t.dc, 4, 5, nullptr);
        LineTo(t.dc, 4, 0);
        MoveToEx(t.dc, 4, 3, nullptr);
        LineTo(t.dc, 4, -1);
        SetROP2(t.dc, R2_COPYPEN);
        MoveToEx(t.dc, 5, 4, nullptr);  // one pixel
        LineTo(t.dc, 5, 5);
        // The clip's rows cut a line that runs past the surface.
        HRGN clip = CreateRectRgn(0, 2, 6, 6);
        SelectClipRgn(t.dc, clip);
        DeleteObject(clip);
        MoveToEx(t.dc, 2, -10, nullptr);
        LineTo(t.dc, 2, 20);
        SelectClipRgn(t.dc, nullptr);
        EXPECT_EQ(t.Ascii(0, 0, 6, 6, kBlack), want) << c.depth << (c.topDown ? " top-down" : " bottom-up");
    }
}

TEST(CosmeticLine, LevelAndUprightLinesThroughAClipWithHoles) {
    struct Case {
        POINT a, b;
        const char *rows;
    } cases[] = {
        {{0, 1}, {9, 1}, ".........\n###..##..\n.........\n.........\n.........\n.........\n"},
        {{9, 4}, {0, 4}, ".........\n.........\n.........\n.........\n.########\n.........\n"},
        {{1, 0}, {1, 6}, ".#.......\n.#.......\n.........\n.........\n.#.......\n.#.......\n"},
        {{5, 5}, {5, -1}, ".....#...\n.....#...\n.........\n.........\n.....#...\n.....#...\n"},
    };
    for (const Case &c : cases) {
        TestCanvas t(9, 6);
        // Holes at x 3-4 and 7-8 of row 1, and across rows 2-3 up to x 5.
        ExcludeClipRect(t.dc, 3, 1, 5, 2);
        ExcludeClipRect(t.dc, 7, 1, 9, 2);
        ExcludeClipRect(t.dc, 0, 2, 6, 4);
        SetROP2(t.dc, R2_NOT);  // each pixel inverted once
        MoveToEx(t.dc, c.a.x, c.a.y, nullptr);
        LineTo(t.dc, c.b.x, c.b.y);
        SelectClipRgn(t.dc, nullptr);
        EXPECT_EQ(t.Ascii(0, 0, 9, 6, kBlack), c.rows) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
    }
}

TEST(CosmeticLine, XorPolylineDrawsSharedVerticesOnce) {
    TestCanvas c(8, 8);
    SetROP2(c.dc, R2_XORPEN);
    SelectObject(c.dc, GetStockObject(WHITE_PEN));
    POINT pts[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}};
    Polyline(c.dc, pts, 5);
    // White XOR white is black: every pixel of the square's outline once.
    EXPECT_EQ(c.Count(kBlack), 16);
}

// A wide pen along a chain of single-pixel steps (as it strokes the outline
// of an ellipse or a round rectangle): the polyline covers the union of its
// segments drawn one by one, each pixel once (XOR flips each once), at whole
// and fractional widths, with a clip cutting through the chain.
TEST(WidePen, APixelChainCoversWhatItsSegmentsCover) {
    // Steps through all eight directions, in runs of several alike.
    std::vector<POINT> chain{{14, 30}};
    const int steps[][3] = {{1, 0, 6}, {1, 1, 4}, {0, 1, 5}, {-1, 1, 3}, {-1, 0, 4}, {-1, -1, 5},
                            {0, -1, 3}, {1, -1, 2}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {1, -1, 1}};
    for (const auto &s : steps)
        for (int k = 0; k < s[2]; ++k) chain.push_back(POINT{chain.back().x + s[0], chain.back().y + s[1]});
    struct Case {
        int width;  // in logical units
        int scale;  // device pixels per 8 logical units
        bool clip;
    } cases[] = {{2, 8, false}, {3, 8, false}, {5, 8, true}, {6, 8, false}, {9, 8, true}, {12, 8, false},
                 {4, 9, false}, {7, 11, true}, {13, 5, false}, {10, 13, true}};
    for (const Case &c : cases) {
        TestCanvas whole(64, 64), pieces(64, 64);
        HPEN pen = CreatePen(PS_SOLID, c.width, RGB(255, 255, 255));
        pieces.Clear(0x000000);
        for (TestCanvas *t : {&whole, &pieces}) {
            SetMapMode(t->dc, MM_ANISOTROPIC);
            SetWindowExtEx(t->dc, 8, 8, nullptr);
            SetViewportExtEx(t->dc, c.scale, c.scale, nullptr);
            // The clip's rows cut through the chain's pieces.
            if (c.clip) IntersectClipRect(t->dc, 0, 20 * 8 / c.scale, 64, 35 * 8 / c.scale);
            SelectObject(t->dc, pen);
            SetROP2(t->dc, R2_XORPEN);
        }
        // Logical points that land on the chain's pixels.
        std::vector<POINT> logical;
        for (const POINT &p : chain) logical.push_back(POINT{p.x * 8 / c.scale, p.y * 8 / c.scale});
        Polyline(whole.dc, logical.data(), static_cast<int>(logical.size()));
        SetROP2(pieces.dc, R2_MERGEPEN);  // white over white stays, over black whitens
        for (size_t i = 0; i + 1 < logical.size(); ++i) {
            MoveToEx(pieces.dc, logical[i].x, logical[i].y, nullptr);
            LineTo(pieces.dc, logical[i + 1].x, logical[i + 1].y);
        }
        for (TestCanvas *t : {&whole, &pieces}) {  // pixels are read through the DC
            SelectClipRgn(t->dc, nullptr);
            SetMapMode(t->dc, MM_TEXT);
        }
        // White XOR white is black where the polyline covers; the pieces
        // are white on black where theirs do.
        EXPECT_EQ(whole.Ascii(0, 0, 64, 64, kBlack), pieces.Ascii(0, 0, 64, 64, kWhite))
            << c.width << " at " << c.scale << "/8" << (c.clip ? " clipped" : "");
        EXPECT_GT(whole.Count(kBlack), 60) << c.width;
        for (TestCanvas *t : {&whole, &pieces}) SelectObject(t->dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

TEST(CosmeticLine, HugeCoordinatesFinishQuickly) {
    TestCanvas c(16, 16);
    MoveToEx(c.dc, -100000000, -100000000, nullptr);
    LineTo(c.dc, 100000000, 100000000);
    EXPECT_EQ(c.At(5, 5), kBlack);
    MoveToEx(c.dc, -2000000000, 3, nullptr);
    LineTo(c.dc, 2000000000, 3);
    EXPECT_EQ(c.At(9, 3), kBlack);
}

TEST(CosmeticLine, DashedPenDrawsGapsInBackgroundWhenOpaque) {
    TestCanvas c(40, 4);
    HPEN dash = CreatePen(PS_DASH, 1, RGB(255, 0, 0));
    SelectObject(c.dc, dash);
    SetBkColor(c.dc, RGB(0, 0, 255));
    MoveToEx(c.dc, 0, 1, nullptr);
    LineTo(c.dc, 40, 1);
    SetBkMode(c.dc, TRANSPARENT);
    MoveToEx(c.dc, 0, 2, nullptr);
    LineTo(c.dc, 40, 2);
    int red1 = 0, blue1 = 0, red2 = 0, white2 = 0;
    for (int x = 0; x < 40; ++x) {
        red1 += c.At(x, 1) == kRed;
        blue1 += c.At(x, 1) == 0x0000FFu;
        red2 += c.At(x, 2) == kRed;
        white2 += c.At(x, 2) == kWhite;
    }
    EXPECT_EQ(red1 + blue1, 40);
    EXPECT_GT(blue1, 0);
    EXPECT_EQ(red2, red1);
    EXPECT_EQ(white2, blue1);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(dash);
}

TEST(PolygonFill, AlternateAndWinding) {
    // A pentagram: the centre is outside under ALTERNATE, inside under WINDING.
    POINT star[] = {{20, 2}, {32, 38}, {2, 14}, {38, 14}, {8, 38}};
    for (int mode : {ALTERNATE, WINDING}) {
        TestCanvas c(40, 40);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        SelectObject(c.dc, red);
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        SetPolyFillMode(c.dc, mode);
        Polygon(c.dc, star, 5);
        EXPECT_EQ(c.At(20, 22) == kRed, mode == WINDING);
        EXPECT_EQ(c.At(20, 6), kRed);
        SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(red);
    }
}

TEST(PolygonFill, AdjacentPolygonsNeitherOverlapNorGap) {
    TestCanvas c(20, 20);
    SetROP2(c.dc, R2_XORPEN);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    SelectObject(c.dc, white);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    POINT a[] = {{2, 2}, {17, 3}, {4, 16}};
    POINT b[] = {{17, 3}, {18, 18}, {4, 16}};
    Polygon(c.dc, a, 3);
    Polygon(c.dc, b, 3);
    // XOR of white: painted once is black, twice would be white again.  The
    // union's inside must be black without white seams along the shared edge.
    for (int y = 4; y < 15; ++y) {
        int x0 = -1, x1 = -1;
        for (int x = 0; x < 20; ++x)
            if (c.At(x, y) == kBlack) {
                if (x0 < 0) x0 = x;
                x1 = x;
            }
        ASSERT_GE(x0, 0) << y;
        for (int x = x0; x <= x1; ++x) EXPECT_EQ(c.At(x, y), kBlack) << x << "," << y;
    }
}

TEST(Hostile, HugeCountsAndCoordinatesAreBounded) {
    TestCanvas c(16, 16);
    POINT pts[3] = {{-2000000000, -2000000000}, {2000000000, 0}, {0, 2000000000}};
    EXPECT_TRUE(Polygon(c.dc, pts, 3));
    EXPECT_FALSE(Polygon(c.dc, pts, -1));
    EXPECT_FALSE(Polygon(c.dc, pts, 0x7FFFFFFF));
    INT counts[2] = {3, 0x7FFFFFFF};
    EXPECT_FALSE(PolyPolygon(c.dc, pts, counts, 2));
    EXPECT_TRUE(Rectangle(c.dc, -2000000000, -2000000000, 2000000000, 2000000000));
    HPEN wide = CreatePen(PS_SOLID, 2000000000, RGB(0, 0, 0));
    SelectObject(c.dc, wide);
    MoveToEx(c.dc, 0, 0, nullptr);
    EXPECT_TRUE(LineTo(c.dc, 10, 10));
    EXPECT_TRUE(Ellipse(c.dc, -2000000000, -2000000000, 2000000000, 2000000000));
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(wide);
}

}  // namespace
