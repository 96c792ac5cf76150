// Drawing calls with coordinates, pens and transforms at the ends of their
// ranges: results as the platform gives them, and nothing undefined.
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "emf_builder.h"
#include "gdi_test_util.h"
#include "util/memory_budget.h"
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

// A world transform of any finite size is set, as the platform sets it (its
// drawing lands far off the surface); a non-finite one fails and the one
// before stays.  Played from records: a scale of 1e30 undone by a
// left-multiplied 1e-30 draws the rectangle where the identity puts it.
TEST(HostileTransforms, HugeWorldTransformsAreSetNonFiniteOnesFail) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (float bad : {inf, -inf, nan}) {
        TestCanvas c(8, 8);
        SetGraphicsMode(c.dc, GM_ADVANCED);
        const XFORM twice{2, 0, 0, 2, 0, 0}, huge{1e30f, 0, 0, 1, 0, 5e20f};
        EXPECT_TRUE(SetWorldTransform(c.dc, &twice));
        EXPECT_TRUE(SetWorldTransform(c.dc, &huge));
        const XFORM broken{1, bad, 0, 1, 0, 0};
        EXPECT_FALSE(SetWorldTransform(c.dc, &broken));
        EXPECT_FALSE(ModifyWorldTransform(c.dc, &broken, MWT_LEFTMULTIPLY));
        XFORM now{};
        GetWorldTransform(c.dc, &now);
        EXPECT_EQ(now.eM11, 1e30f);
        EXPECT_EQ(now.eDy, 5e20f);
    }
    emftest::EmfBuilder b;
    b.frame[2] = b.frame[3] = 64 * 25;
    const uint32_t one = emftest::EmfBuilder::F(1), zero = 0;
    b.Rec(FMT_EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, 0x0000FF, 0});
    b.Rec(FMT_EMR_SELECTOBJECT, {1});
    b.Rec(FMT_EMR_SETWORLDTRANSFORM, {emftest::EmfBuilder::F(2), zero, zero, emftest::EmfBuilder::F(2), zero, zero});
    b.Rec(FMT_EMR_SETWORLDTRANSFORM, {emftest::EmfBuilder::F(1e30f), zero, zero, one, zero, zero});
    b.Rec(FMT_EMR_MODIFYWORLDTRANSFORM, {emftest::EmfBuilder::F(1e-30f), zero, zero, one, zero, zero, MWT_LEFTMULTIPLY});
    b.Rec(FMT_EMR_RECTANGLE, {10, 10, 40, 30});
    const std::vector<uint8_t> bytes = b.Build();
    TestCanvas c(64, 64);
    HENHMETAFILE emf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
    ASSERT_NE(emf, nullptr);
    RECT frame{0, 0, 64, 64};
    EXPECT_TRUE(PlayEnhMetaFile(c.dc, emf, &frame));
    DeleteEnhMetaFile(emf);
    // The reference draws the pen's outline over 10..40 by 10..30, filled red.
    EXPECT_EQ(64 * 64 - c.Count(0xFFFFFF), 31 * 21);
    EXPECT_EQ(c.At(10, 10), 0x000000u);
    EXPECT_EQ(c.At(40, 30), 0x000000u);
    EXPECT_EQ(c.At(25, 20), 0xFF0000u);
}

// The memory budget counts what the budgeted containers hold: an
// allocation past it fails, and what is given back can be taken again.
TEST(HostileMemory, BudgetedAllocationsStopAtTheBudget) {
    using zeph::BudgetVector;
    zeph::OpenMemoryBudget(1000);
    {
        BudgetVector<uint8_t> a(600);
        EXPECT_THROW(BudgetVector<uint8_t>(600), std::bad_alloc);
        a.clear();
        a.shrink_to_fit();
        EXPECT_NO_THROW(BudgetVector<uint8_t>(600));
    }
    zeph::CloseMemoryBudget();
    EXPECT_NO_THROW(BudgetVector<uint8_t>(100000));
}

// A record whose allocation passes the playback's memory budget fails and
// is skipped, and playback goes on: a DIB pattern brush claiming 4096 x 2048
// pixels (a megabyte of rows padded, 32 MB decoded) under a budget of 4 MB
// is never made, so the rectangle after it is filled with the solid brush.
TEST(HostileMemory, ARecordPastTheMemoryBudgetIsSkippedAndPlaybackGoesOn) {
    emftest::EmfBuilder b;
    b.frame[2] = b.frame[3] = 64 * 25;
    b.Rec(FMT_EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, 0x0000FF, 0});
    b.Rec(FMT_EMR_CREATEDIBPATTERNBRUSHPT, {2, 0, 32, 48, 80, 4, 40, 4096, 2048, 1 | 1 << 16, 0, 0, 0, 0, 2, 0, 0,
                                            0xFFFFFF, 0x55555555});
    b.Rec(FMT_EMR_SELECTOBJECT, {1});
    b.Rec(FMT_EMR_SELECTOBJECT, {2});
    b.Rec(FMT_EMR_SELECTOBJECT, {0x80000008});  // NULL_PEN
    b.Rec(FMT_EMR_RECTANGLE, {0, 0, 65, 65});
    const std::vector<uint8_t> bytes = b.Build();
    ZephPlaybackLimits before;
    ZephGetPlaybackLimits(&before);
    for (uint64_t memory : {uint64_t{4} << 20, uint64_t{0}}) {
        SCOPED_TRACE(memory);
        ZephPlaybackLimits limits{0, 0, before.SavedStateBytes, memory};
        ZephSetPlaybackLimits(&limits);
        TestCanvas c(64, 64);
        HENHMETAFILE emf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
        ASSERT_NE(emf, nullptr);
        const size_t objects = ZephLiveGdiObjects();
        RECT frame{0, 0, 64, 64};
        EXPECT_TRUE(PlayEnhMetaFile(c.dc, emf, &frame));
        EXPECT_EQ(ZephLiveGdiObjects(), objects);
        DeleteEnhMetaFile(emf);
        // Without a budget the pattern is made and fills the rectangle.
        EXPECT_EQ(c.Count(0xFF0000), memory ? 64 * 64 : 0);
    }
    ZephSetPlaybackLimits(&before);
}

// A long string costs the playback's budget as it is looked up, wherever
// it falls, and laying right-to-left text out in display order costs it
// more: under a budget the Latin string leaves room for, the Hebrew one of
// the same length, drawn off the surface too, spends it and the rectangle
// after it is skipped.
TEST(HostileText, LongStringsChargeTheWorkBudgetWhereverTheyFall) {
    struct Case {
        char16_t letter;
        uint64_t budget;  // 0: none
        bool filled;
    };
    const Case cases[] = {{u'a', 100000, true}, {u'\u05d0', 100000, false}, {u'\u05d0', 0, true}};
    ZephPlaybackLimits before;
    ZephGetPlaybackLimits(&before);
    for (const Case &t : cases) {
        SCOPED_TRACE(testing::Message() << int(t.letter) << " " << t.budget);
        constexpr uint32_t kChars = 4000;
        std::vector<uint8_t> font(4 + 92, 0);
        font[0] = 1;                                     // ihFont
        font[4] = 0xF4, font[5] = font[6] = font[7] = 0xFF;  // lfHeight -12
        font[4 + 20 + 3] = HEBREW_CHARSET;
        const char face[] = "Arial";
        for (size_t i = 0; i + 1 < sizeof face; ++i) font[4 + 28 + 2 * i] = uint8_t(face[i]);
        std::vector<uint8_t> text;
        for (uint32_t w : {0u, 0u, ~0u, ~0u, uint32_t(GM_COMPATIBLE), 0u, 0u,
                           uint32_t(-100000), uint32_t(-100000), kChars, 76u, 0u, 0u, 0u, 0u, 0u, 0u})
            emftest::EmfBuilder::Put32(text, w);
        for (uint32_t i = 0; i < kChars; ++i) text.push_back(uint8_t(t.letter)), text.push_back(uint8_t(t.letter >> 8));
        emftest::EmfBuilder b;
        b.frame[2] = b.frame[3] = 64 * 25;
        b.Raw(FMT_EMR_EXTCREATEFONTINDIRECTW, font);
        b.Rec(FMT_EMR_SELECTOBJECT, {1});
        b.Raw(FMT_EMR_EXTTEXTOUTW, text);
        b.Rec(FMT_EMR_CREATEBRUSHINDIRECT, {2, BS_SOLID, 0x0000FF, 0});
        b.Rec(FMT_EMR_SELECTOBJECT, {2});
        b.Rec(FMT_EMR_SELECTOBJECT, {0x80000008});  // NULL_PEN
        b.Rec(FMT_EMR_RECTANGLE, {0, 0, 65, 65});
        const std::vector<uint8_t> bytes = b.Build();
        ZephPlaybackLimits limits{0, t.budget, before.SavedStateBytes, before.MemoryBytes};
        ZephSetPlaybackLimits(&limits);
        TestCanvas c(64, 64);
        HENHMETAFILE emf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
        ASSERT_NE(emf, nullptr);
        RECT frame{0, 0, 64, 64};
        PlayEnhMetaFile(c.dc, emf, &frame);
        DeleteEnhMetaFile(emf);
        EXPECT_EQ(c.Count(0xFF0000), t.filled ? 64 * 64 : 0);
    }
    ZephSetPlaybackLimits(&before);
}

}  // namespace
