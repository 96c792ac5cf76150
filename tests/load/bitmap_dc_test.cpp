// The host kernel's bitmap DC: drawing lands in the bitmap's own pixels,
// whose row 0 is the bottom row of the picture.
#include <gtest/gtest.h>

#include <vector>

#include "zephcore.h"
#include "zephwin.h"

namespace {

// Owns the pixel storage for one test and frees it at the end. A constructor cannot use ASSERT, so
// the outcome is kept in `allocated` for the test to check.
struct Bitmap {
    HostBitmap b{};
    Bitmap(int32_t w, int32_t h, int32_t bits) {
        HostBitmapInit(&b, w, h, bits);
        allocated = HostBitmapAllocate(&b, 1) == 1;
    }
    ~Bitmap() { HostBitmapFree(&b); }
    // Returns the whole stored line with its padding: 5 pixels of 24 bits are 15 bytes, stored as
    // 16.
    std::vector<uint8_t> Row(int32_t r) {
        std::vector<uint8_t> row(static_cast<size_t>(b.BytesPerLine));
        HostBitmapGetRow(&b, row.data(), r, b.BytesPerLine);
        return row;
    }
    bool allocated = false;
};

TEST(HostBitmapDC, DrawsIntoThePixelsBottomRowFirst) {
    Bitmap bm(5, 3, 24);
    ASSERT_TRUE(bm.allocated);
    HostBitmapFill(&bm.b, 0xFFFFFF);
    HostDC dc = HostBitmapGetDC(&bm.b);
    ASSERT_NE(dc, nullptr);
    HDC hdc = static_cast<HDC>(dc);
    // Device (0, 0) is the top left pixel; (4, 2) the bottom right.
    SetPixelV(hdc, 0, 0, RGB(255, 0, 0));
    SetPixelV(hdc, 4, 2, RGB(0, 0, 255));
    // The rows are read after the release, so the drawing must outlive its DC. Row(2) is the top
    // line of three, and pixel 4 starts at byte 4 * 3 = 12.
    EXPECT_EQ(HostBitmapReleaseDC(dc), 1);
    std::vector<uint8_t> top = bm.Row(2), bottom = bm.Row(0);
    // Blue, green, red in each pixel.
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[1], 0);
    EXPECT_EQ(top[2], 255);
    EXPECT_EQ(bottom[12], 255);
    EXPECT_EQ(bottom[13], 0);
    EXPECT_EQ(bottom[14], 0);
    EXPECT_EQ(bm.Row(1), std::vector<uint8_t>({255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                                255, 255, 255, 0}))
        << "the rest stays white; the row padding zero";
}

// Only the resolution is fixed. The sizes need just be positive, so that code dividing by them
// gets a usable scale.
TEST(HostBitmapDC, DescribesAReferenceDisplayOf96DotsPerInch) {
    Bitmap bm(8, 8, 24);
    HostDC dc = HostBitmapGetDC(&bm.b);
    ASSERT_NE(dc, nullptr);
    HDC hdc = static_cast<HDC>(dc);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), 96);
    EXPECT_GT(GetDeviceCaps(hdc, HORZRES), 0);
    EXPECT_GT(GetDeviceCaps(hdc, VERTRES), 0);
    EXPECT_GT(GetDeviceCaps(hdc, HORZSIZE), 0);
    EXPECT_GT(GetDeviceCaps(hdc, VERTSIZE), 0);
    HostBitmapReleaseDC(dc);
}

// Storage alone is not enough: the 8-bit bitmap is allocated and still gets no DC. Releasing null
// returns 0, where a real release returns 1.
TEST(HostBitmapDC, OnlyBitmapsWithDrawableStorageGetOne) {
    HostBitmap described{};
    HostBitmapInit(&described, 4, 4, 24);
    EXPECT_EQ(HostBitmapGetDC(&described), nullptr) << "no storage yet";
    Bitmap eight(4, 4, 8);
    ASSERT_TRUE(eight.allocated);
    EXPECT_EQ(HostBitmapGetDC(&eight.b), nullptr);
    EXPECT_EQ(HostBitmapGetDC(nullptr), nullptr);
    Bitmap thirtyTwo(4, 4, 32);
    HostDC dc = HostBitmapGetDC(&thirtyTwo.b);
    EXPECT_NE(dc, nullptr);
    HostBitmapReleaseDC(dc);
    EXPECT_EQ(HostBitmapReleaseDC(nullptr), 0);
}

// Each round sets one green pixel of the top line, whose green bytes are 1 and 3 + 1 = 4. Finding
// both shows that the second DC draws over the first one's pixels rather than starting afresh.
TEST(HostBitmapDC, TwoDCsOfOneBitmapInTurn) {
    Bitmap bm(2, 2, 24);
    for (int i = 0; i < 2; ++i) {
        HostDC dc = HostBitmapGetDC(&bm.b);
        ASSERT_NE(dc, nullptr) << i;
        SetPixelV(static_cast<HDC>(dc), i, 0, RGB(0, 255, 0));
        HostBitmapReleaseDC(dc);
    }
    std::vector<uint8_t> top = bm.Row(1);
    EXPECT_EQ(top[1], 255);
    EXPECT_EQ(top[4], 255);
}

}  // namespace
