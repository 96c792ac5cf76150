// Drawing calls with coordinates, pens and transforms at the ends of their
// ranges: results as the platform gives them, and nothing undefined.
#include <gtest/gtest.h>

#include <climits>

#include "gdi_test_util.h"
#include "zephwin.h"
#include "zephwin_debug.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

TEST(HostileCoordinates, ArcToEndsOnTheArcNearTheEndOfTheRange) {
    TestCanvas c(16, 16);
    // A box of no height at the bottom of the 32-bit range: the arc ends at
    // its centre, whose coordinates the sums of its sides overflow.
    ArcTo(c.dc, 0, INT_MAX - 15, 100, INT_MAX - 15, 0, 0, 50, 50);
    POINT p{};
    GetCurrentPositionEx(c.dc, &p);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, INT_MAX - 15);
    ArcTo(c.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, INT_MAX, 0);
    GetCurrentPositionEx(c.dc, &p);
    EXPECT_EQ(p.y, 0);
}

// Pens that are wider than any device: a shear of 1e22 in the world
// transform, and a huge inside-frame pen over a clip off the surface.
TEST(HostilePens, OutOfRangeWidthsDrawNothing) {
    struct Case {
        const char *what;
        XFORM world;
        DWORD style;
        DWORD width;
        bool clipOffSurface;
    } cases[] = {
        {"sheared dashed pen", {1, 7e22f, 0, 1, 0, 0}, PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, 10, false},
        {"sheared solid pen", {1, -6.8e29f, 0, 1, 0, 0}, PS_GEOMETRIC | PS_SOLID, 4, false},
        {"huge pen, clip off the surface", {1, 0, 0, 1, 0, 0}, PS_GEOMETRIC | PS_INSIDEFRAME, 50331648, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        TestCanvas c(64, 48);
        SetGraphicsMode(c.dc, GM_ADVANCED);
        SetWorldTransform(c.dc, &k.world);
        if (k.clipOffSurface) IntersectClipRect(c.dc, -1012, -68, -350, 33);
        LOGBRUSH brush{BS_SOLID, RGB(0, 0, 255), 0};
        HPEN pen = ExtCreatePen(k.style, k.width, &brush, 0, nullptr);
        ASSERT_NE(pen, nullptr);
        HGDIOBJ old = SelectObject(c.dc, pen);
        MoveToEx(c.dc, 0, 0, nullptr);
        LineTo(c.dc, 15760, 6730);
        Pie(c.dc, -597, 61, -361, 191, -348, 182, -377, 61);
        SelectObject(c.dc, old);
        DeleteObject(pen);
        EXPECT_EQ(c.Count(kWhite), 64 * 48);
    }
}

// Saved states are budgeted by what they hold: over a clip of 1000
// rectangles a budget of 100,000 bytes takes a few levels, and restoring
// gives the bytes back.
TEST(HostileStates, SaveDcStopsAtTheByteBudget) {
    ZephPlaybackLimits before;
    ZephGetPlaybackLimits(&before);
    ZephPlaybackLimits limits = before;
    limits.SavedStateBytes = 100000;
    ZephSetPlaybackLimits(&limits);
    TestCanvas c(64, 48);
    // Holes staggered from row to row, so that no two bands merge.
    for (int i = 0; i < 1000; ++i) {
        const int x = (i % 30) * 2 + (i / 30) % 2, y = i / 30;
        ExcludeClipRect(c.dc, x, y, x + 1, y + 1);
    }
    int levels = 0;
    while (SaveDC(c.dc) != 0 && levels < 100) ++levels;
    EXPECT_GE(levels, 3);
    EXPECT_LE(levels, 7);
    EXPECT_TRUE(RestoreDC(c.dc, 1));
    EXPECT_EQ(SaveDC(c.dc), 1);
    ZephSetPlaybackLimits(&before);
}

}  // namespace
