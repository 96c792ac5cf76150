// The path functions of the drawing API on a memory DC over a DIB section.
#include <gtest/gtest.h>

#include <cstring>

#include "zephwin.h"

namespace {

// White 24-bit bitmap in a memory DC, whose pixels the tests read back straight from memory. The
// null pen and black brush it starts with make fills mark the interior only, so pixel counts come
// out exact; a test that wants outlines selects a pen itself.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint8_t *bits = nullptr;
    int w, h;
    Canvas(int width, int height) : w(width), h(height) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // top-down: row 0 first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void *p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint8_t *>(p);
        std::memset(bits, 0xFF, size_t(Stride()) * h);
        previous = SelectObject(dc, bitmap);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
    }
    // The bitmap has to leave the DC before it can be deleted, so the old one goes back first. A
    // pen that a test creates must be deselected and deleted by that test.
    ~Canvas() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // DIB rows are padded to a multiple of four bytes: 41 pixels take 123 bytes and a stride of
    // 124.
    int Stride() const { return (w * 3 + 3) & ~3; }
    // Reads the blue byte alone, which is enough for black on white. Pure red would count as black
    // too, since its blue is 0.
    bool Black(int x, int y) const { return bits[size_t(y) * Stride() + 3 * size_t(x)] == 0; }
    int CountBlack() const {
        int n = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) n += Black(x, y);
        return n;
    }
};

// Draws three sides and leaves the fourth to CloseFigure, so it belongs between BeginPath and
// EndPath.
void Square(HDC dc, int l, int t, int r, int b) {
    MoveToEx(dc, l, t, nullptr);
    LineTo(dc, r, t);
    LineTo(dc, r, b);
    LineTo(dc, l, b);
    CloseFigure(dc);
}

TEST(PathApi, FillPathFillsTheFigureAndDiscardsThePath) {
    Canvas c(40, 40);
    EXPECT_FALSE(FillPath(c.dc));  // no path
    ASSERT_TRUE(BeginPath(c.dc));
    Square(c.dc, 10, 10, 30, 20);
    EXPECT_FALSE(FillPath(c.dc));  // still open
    ASSERT_TRUE(EndPath(c.dc));
    EXPECT_TRUE(FillPath(c.dc));
    // Right and bottom edges are left out, as for any polygon.
    EXPECT_EQ(c.CountBlack(), 20 * 10);
    EXPECT_TRUE(c.Black(10, 10));
    EXPECT_FALSE(c.Black(30, 15));
    EXPECT_FALSE(FillPath(c.dc));  // the path went with the fill
}

TEST(PathApi, DrawingWhileAPathIsOpenDrawsNothing) {
    Canvas c(40, 40);
    BeginPath(c.dc);
    Rectangle(c.dc, 5, 5, 35, 35);
    EXPECT_EQ(c.CountBlack(), 0);
    AbortPath(c.dc);
    EXPECT_FALSE(EndPath(c.dc));
}

// Point (20, 20) lies in both squares and has winding number 2: nonzero, so WINDING fills it, but
// even, so ALTERNATE leaves a hole. Point (5, 5) has winding number 1 and is filled in both modes.
TEST(PathApi, WindingAndAlternateFillOfNestedFigures) {
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas c(40, 40);
        SetPolyFillMode(c.dc, mode);
        BeginPath(c.dc);
        Square(c.dc, 0, 0, 40, 40);
        Square(c.dc, 10, 10, 30, 30);  // same direction
        EndPath(c.dc);
        FillPath(c.dc);
        EXPECT_EQ(c.Black(20, 20), mode == WINDING) << mode;
        EXPECT_TRUE(c.Black(5, 5)) << mode;
    }
}

TEST(PathApi, SelectClipPathLimitsLaterDrawing) {
    Canvas c(40, 40);
    BeginPath(c.dc);
    Square(c.dc, 0, 0, 10, 10);
    EndPath(c.dc);
    ASSERT_TRUE(SelectClipPath(c.dc, RGN_COPY));
    RECT all{0, 0, 40, 40};
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.CountBlack(), 100);
}

TEST(PathApi, PathToRegionAndFlattenPath) {
    Canvas c(40, 40);
    BeginPath(c.dc);
    Ellipse(c.dc, 0, 0, 20, 20);
    EndPath(c.dc);
    ASSERT_TRUE(FlattenPath(c.dc));
    HRGN region = PathToRegion(c.dc);
    ASSERT_NE(region, nullptr);
    RECT box{};
    GetRgnBox(region, &box);
    // The box is checked loosely because rounding of the flattened curve may move an edge by a
    // pixel. (1, 1) is about 12.7 from the centre, outside the radius of 10.
    EXPECT_LE(box.left, 1);
    EXPECT_GE(box.right, 19);
    EXPECT_TRUE(PtInRegion(region, 10, 10));
    EXPECT_FALSE(PtInRegion(region, 1, 1));
    DeleteObject(region);
    EXPECT_EQ(PathToRegion(c.dc), nullptr);  // the path is gone
}

TEST(PathApi, WidenPathNeedsAWidePen) {
    Canvas c(60, 60);
    BeginPath(c.dc);
    MoveToEx(c.dc, 10, 30, nullptr);
    LineTo(c.dc, 50, 30);
    EndPath(c.dc);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(WidenPath(c.dc));  // one pixel wide
    LOGBRUSH lb{BS_SOLID, 0, 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 10, &lb, 0, nullptr);
    // WidenPath takes its width from the pen selected at the time. Width 10 around y = 30 covers
    // about rows 25 to 34, and the flat cap adds nothing left of x = 10.
    HGDIOBJ old = SelectObject(c.dc, pen);
    ASSERT_TRUE(WidenPath(c.dc));
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    ASSERT_TRUE(FillPath(c.dc));
    EXPECT_TRUE(c.Black(30, 26));
    EXPECT_TRUE(c.Black(30, 33));
    EXPECT_FALSE(c.Black(30, 37));
    EXPECT_FALSE(c.Black(5, 30));
    SelectObject(c.dc, old);
    DeleteObject(pen);
}

}  // namespace

namespace {

TEST(CurvesApi, BezierIsDrawnThroughItsEndsAndRecordedInAPath) {
    Canvas c(60, 60);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    const POINT pts[4] = {{5, 50}, {5, 5}, {55, 5}, {55, 50}};
    // A curve needs one start point and three more per segment, so the count must be 4, 7, 10 and
    // so on.
    EXPECT_FALSE(PolyBezier(c.dc, pts, 3));
    ASSERT_TRUE(PolyBezier(c.dc, pts, 4));
    EXPECT_TRUE(c.Black(5, 50));
    EXPECT_TRUE(c.Black(55, 48));  // a cosmetic line leaves out its last pixel
    EXPECT_TRUE(c.Black(30, 16));  // the curve's top: 3/4 of the way to the control points
    EXPECT_FALSE(c.Black(30, 30));

    Canvas p(60, 60);
    BeginPath(p.dc);
    MoveToEx(p.dc, 5, 50, nullptr);
    ASSERT_TRUE(PolyBezierTo(p.dc, pts + 1, 3));
    CloseFigure(p.dc);
    EndPath(p.dc);
    EXPECT_EQ(p.CountBlack(), 0);
    FillPath(p.dc);
    EXPECT_TRUE(p.Black(30, 30));
    EXPECT_FALSE(p.Black(30, 10));
    POINT cp{};
    // PolyBezierTo moves the current position to its last point, and CloseFigure doesn't move it
    // back to x = 5.
    GetCurrentPositionEx(p.dc, &cp);
    EXPECT_EQ(cp.x, 55);
}

TEST(CurvesApi, PolyDrawRejectsABrokenSequenceAndClosesFigures) {
    Canvas c(40, 40);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    const POINT pts[4] = {{5, 5}, {30, 5}, {30, 30}, {0, 0}};
    const BYTE broken[3] = {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO};
    // PT_BEZIERTO entries must come in threes; with two, the whole call is refused and not even
    // the valid start is used.
    EXPECT_FALSE(PolyDraw(c.dc, pts, broken, 3));
    EXPECT_EQ(c.CountBlack(), 0);
    const BYTE closed[3] = {PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE};
    ASSERT_TRUE(PolyDraw(c.dc, pts, closed, 3));
    EXPECT_TRUE(c.Black(17, 5));
    EXPECT_TRUE(c.Black(30, 17));
    EXPECT_TRUE(c.Black(17, 17));  // the closing diagonal
}

}  // namespace

namespace {

TEST(ExtCreatePenForMetafiles, CosmeticPensNeedWidthOneExceptTheNullPen) {
    LOGBRUSH lb{BS_SOLID, RGB(255, 0, 0), 0};
    HPEN wide = ExtCreatePen(PS_COSMETIC | PS_SOLID, 0, &lb, 0, nullptr);
    EXPECT_EQ(wide, nullptr);
    HPEN none = ExtCreatePen(PS_COSMETIC | PS_NULL, 0, &lb, 0, nullptr);
    ASSERT_NE(none, nullptr);
    Canvas c(20, 20);
    SelectObject(c.dc, none);
    // The white brush keeps the interior out of the count. The pen's own colour is red, which
    // Black would count, so a stray outline would show.
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    Rectangle(c.dc, 2, 2, 18, 18);
    EXPECT_EQ(c.CountBlack(), 0);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(none);
}

}  // namespace
