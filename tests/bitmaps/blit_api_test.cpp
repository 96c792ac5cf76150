// The blit functions on memory DCs over 24-bit DIB sections: placement,
// mirroring, stretch modes, raster operations, clipping, monochrome sources,
// alpha, gradients, masks and the DIB transfers.  Expected pixels are what
// the reference renderer draws for the same calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dc/blit.h"
#include "dc/dc.h"
#include "raster/fast_paths.h"
#include "zephwin.h"
#include "dib_bytes.h"

namespace zeph {
namespace {

using namespace dibtest;

// A memory DC drawing into a white top-down 24-bit DIB section.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    // The pixels belong to the DIB section and go away with the bitmap; null if the section could
    // not be made.
    uint8_t *bits = nullptr;
    int w, h;
    Canvas(int width, int height, int bpp = 24) : w(width), h(height) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        // The negative height makes the section top-down, so row 0 starts at bits and At needs no
        // flip.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
        void *p = nullptr;
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint8_t *>(p);
        old = SelectObject(dc, bitmap);
        if (bits) std::memset(bits, 0xFF, Stride() * h);
    }
    ~Canvas() {
        // The bitmap has to leave the DC before DeleteObject, since GDI does not delete a bitmap
        // that is still selected.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Length of a 24-bit row, padded to four bytes: 23 pixels take 69 bytes and a stride of 72. At
    // and Row rest on it, so they read 24-bit canvases; the 32-bit ones in these tests serve as
    // blend and stretch sources.
    size_t Stride() const { return ((w * 24 + 31) / 32) * 4; }
    // 0x00RRGGBB
    uint32_t At(int x, int y) const {
        // A 24-bit pixel lies in memory as blue, green, red.
        const uint8_t *p = bits + y * Stride() + 3 * x;
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    // One character per pixel: '.' white, otherwise `key(colour)`.
    std::string Row(int y, char (*key)(uint32_t)) const {
        // White never reaches key, so a key function only names the colours its test paints and
        // returns '?' for a wrong one.
        std::string s;
        for (int x = 0; x < w; ++x) s += At(x, y) == 0xFFFFFF ? '.' : key(At(x, y));
        return s;
    }
};

// Pixels 10 + 40k in the red channel, k = 0..4, print as digits.
char Level(uint32_t c) {
    // Any green or blue, or a red off the 10 + 40k grid, prints '?', so a blended or misplaced
    // colour shows up in the row string: red 18 gives '?', red 90 gives '2'.
    uint32_t r = c >> 16;
    if ((c & 0xFFFF) || r < 10 || (r - 10) % 40) return '?';
    return static_cast<char>('0' + (r - 10) / 40);
}

// Packs 0x00RRGGBB values as one DIB scan line in blue, green, red order. Five pixels take 15
// bytes and are padded to 16; without the padding, rows joined into a picture would drift.
Bytes Row24(const std::vector<uint32_t> &rgb) {
    Bytes b;
    for (uint32_t c : rgb) {
        b.push_back(c & 0xFF);
        b.push_back((c >> 8) & 0xFF);
        b.push_back((c >> 16) & 0xFF);
    }
    while (b.size() % 4) b.push_back(0);
    return b;
}

// The red values 10, 50, 90, 130 and so on fit a byte for n up to 7. Each source pixel thus has
// its own digit, and a row string tells which pixel landed where.
std::vector<uint32_t> Levels(int n) {
    std::vector<uint32_t> v;
    for (int k = 0; k < n; ++k) v.push_back(static_cast<uint32_t>(10 + 40 * k) << 16);
    return v;
}

// The sizes travel with both pointers, which lets the tests below hand in headers and bits that
// stop short.
DibView ViewOf(const Bytes &info, const Bytes &bits) {
    return DibView{MakeByteView(info.data(), info.size()), MakeByteView(bits.data(), bits.size()),
                   DIB_RGB_COLORS};
}

TEST(BlitApi, StretchDibitsPlacesAndMirrors) {
    Canvas c(12, 6);
    ASSERT_NE(c.bits, nullptr);
    Bytes info = InfoHeader(5, 1, 24), bits = Row24(Levels(5));
    SetStretchBltMode(c.dc, COLORONCOLOR);
    // The result is the picture's row count, 1 here; the test of partly decoded pictures gets 37
    // even where it copies ten rows.
    EXPECT_EQ(StretchDibView(c.dc, 1, 0, 5, 1, 0, 0, 5, 1, ViewOf(info, bits), SRCCOPY), 1);
    // A negative width covers x+w+1 .. x, mirrored.
    StretchDibView(c.dc, 9, 1, -5, 1, 0, 0, 5, 1, ViewOf(info, bits), SRCCOPY);
    // Stretched 5 -> 7 and shrunk 5 -> 3 (COLORONCOLOR keeps the last of a group).
    StretchDibView(c.dc, 0, 2, 7, 1, 0, 0, 5, 1, ViewOf(info, bits), SRCCOPY);
    // The five pixels fall into the groups 0-1, 2 and 3-4, whose last members print as 124.
    StretchDibView(c.dc, 0, 3, 3, 1, 0, 0, 5, 1, ViewOf(info, bits), SRCCOPY);
    SetStretchBltMode(c.dc, BLACKONWHITE);
    StretchDibView(c.dc, 0, 4, 4, 1, 0, 0, 5, 1, ViewOf(info, bits), SRCCOPY);
    EXPECT_EQ(c.Row(0, Level), ".01234......");
    EXPECT_EQ(c.Row(1, Level), ".....43210..");
    EXPECT_EQ(c.Row(2, Level), "0112334.....");
    EXPECT_EQ(c.Row(3, Level), "124.........");
    // 50 & 90 is 18, which is not on the Level grid, so this row is checked by value and not by
    // digits.
    EXPECT_EQ(c.At(1, 4), (50u & 90u) << 16);  // levels 1 and 2 ANDed
}

TEST(BlitApi, SourceRowsCountFromTheBottomInBothRowOrders) {
    Canvas c(4, 4);
    Bytes column;
    // Each row is one padded pixel, so row k in memory holds level k. The same bytes then serve
    // under a positive and a negative height, and only the row order differs between the two
    // draws.
    for (uint32_t v : Levels(5)) {
        Bytes r = Row24({v});
        column.insert(column.end(), r.begin(), r.end());
    }
    Bytes up = InfoHeader(1, 5, 24), down = InfoHeader(1, -5, 24);
    StretchDibView(c.dc, 0, 0, 1, 2, 0, 1, 1, 2, ViewOf(up, column), SRCCOPY);
    StretchDibView(c.dc, 1, 0, 1, 2, 0, 1, 1, 2, ViewOf(down, column), SRCCOPY);
    // Bottom-up: rows 1..2 from the bottom are levels 1 and 2, level 2 on top.
    EXPECT_EQ(Level(c.At(0, 0)), '2');
    EXPECT_EQ(Level(c.At(0, 1)), '1');
    // Top-down: rows 1..2 from the bottom are levels 3 and 2.
    EXPECT_EQ(Level(c.At(1, 0)), '2');
    EXPECT_EQ(Level(c.At(1, 1)), '3');
}

TEST(BlitApi, MirroringMappingShiftsByOnePixel) {
    Canvas c(16, 16);
    Bytes info = InfoHeader(4, 1, 24), bits = Row24(Levels(4));
    // The mode comes first because extents set under MM_TEXT are ignored. The calls below then
    // give device = 16 - logical on both axes.
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 16, 16, nullptr);
    SetViewportExtEx(c.dc, -16, -16, nullptr);
    SetViewportOrgEx(c.dc, 16, 16, nullptr);
    // Logical x 8..12 is device 8 down to 4: pixels 5..8, mirrored.
    StretchDibView(c.dc, 8, 2, 4, 1, 0, 0, 4, 1, ViewOf(info, bits), SRCCOPY);
    // Logical y 2 is device 14, and the one-row blit paints that row, just as the x axis paints
    // pixel 8 first.
    EXPECT_EQ(c.Row(14, Level), ".....3210.......");
}

// SetDIBitsToDevice with bits for scan lines 1..2 of a 6-row picture: the
// scans count from the bottom in both row orders, as the reference places them.
TEST(BlitApi, SetDibitsToDeviceScansCountFromTheBottom) {
    Canvas c(2, 7);
    const std::vector<uint32_t> levels = Levels(6);
    // The chunk holds scans 1 and 2 only, one pixel each. With the whole picture placed at row 0,
    // scan s belongs on row 5 - s, so the two scans land on rows 4 and 3 and the other rows stay
    // white.
    Bytes chunk = Row24({levels[1]}), second = Row24({levels[2]});
    chunk.insert(chunk.end(), second.begin(), second.end());
    Bytes up = InfoHeader(1, 6, 24), down = InfoHeader(1, -6, 24);
    EXPECT_EQ(SetDibViewToDevice(c.dc, 0, 0, 1, 6, 0, 0, 1, 2, ViewOf(up, chunk)), 2);
    EXPECT_EQ(SetDibViewToDevice(c.dc, 1, 0, 1, 6, 0, 0, 1, 2, ViewOf(down, chunk)), 2);
    // The picture is one pixel wide, so the result is read down each column rather than through
    // Row.
    std::string col0, col1;
    for (int y = 0; y < 7; ++y) {
        uint32_t a = c.At(0, y), b = c.At(1, y);
        col0 += a == 0xFFFFFF ? '.' : Level(a);
        col1 += b == 0xFFFFFF ? '.' : Level(b);
    }
    EXPECT_EQ(col0, "...21..");  // bottom-up: scan 1 (level 1) is the lower
    EXPECT_EQ(col1, "...12..");  // top-down: the chunk's first row is its top
}

// The run-length stream is drawn only if it decodes to its end marker. Pixels jumped over by a
// delta keep what the canvas had: pixel 0 stays white instead of taking colour 0, which is red
// here.
TEST(BlitApi, RleSkippedPixelsKeepTheDestinationAndBrokenStreamsDrawNothing) {
    Canvas c(8, 2);
    Bytes table;
    Put32(table, 0xFF0000);
    Put32(table, 0x00FF00);
    Bytes good{0, 2, 2, 0, 2, 1, 0, 1};  // delta 2 then two green pixels
    Bytes info = InfoHeader(4, 1, 8, 1, 2, static_cast<uint32_t>(good.size()));
    info.insert(info.end(), table.begin(), table.end());
    StretchDibView(c.dc, 0, 0, 4, 1, 0, 0, 4, 1, ViewOf(info, good), SRCCOPY);
    EXPECT_EQ(c.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(c.At(2, 0), 0x00FF00u);
    // A run of four green pixels would fill the row, but without the closing 0, 1 pair the call
    // returns 0 and even the decoded run is not drawn.
    Bytes broken{4, 1};  // no end of bitmap
    Bytes info2 = InfoHeader(4, 1, 8, 1, 2, 2);
    info2.insert(info2.end(), table.begin(), table.end());
    EXPECT_EQ(StretchDibView(c.dc, 0, 1, 4, 1, 0, 0, 4, 1, ViewOf(info2, broken), SRCCOPY), 0);
    EXPECT_EQ(c.At(0, 1), 0xFFFFFFu);
}

// A negative width paints from x leftwards with x included, as in the stretch test: x 9 and width
// -3 cover pixels 7 to 9. DSTINVERT turns the white rows 2 and 3 black, and SRCCOPY is refused
// because PatBlt has no source to read.
TEST(BlitApi, PatBltUsesTheBrushAndMirrorsNegativeExtents) {
    Canvas c(12, 4);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, red);
    EXPECT_TRUE(PatBlt(c.dc, 1, 0, 3, 2, PATCOPY));
    EXPECT_TRUE(PatBlt(c.dc, 9, 0, -3, 2, PATCOPY));
    EXPECT_TRUE(PatBlt(c.dc, 1, 2, 3, 2, DSTINVERT));
    EXPECT_FALSE(PatBlt(c.dc, 0, 0, 1, 1, SRCCOPY));  // needs a source
    auto key = [](uint32_t v) { return v == 0xFF0000 ? 'R' : v == 0 ? 'K' : '?'; };
    EXPECT_EQ(c.Row(0, key), ".RRR...RRR..");
    EXPECT_EQ(c.Row(3, key), ".KKK........");
    // The old brush goes back first, so that the red one is no longer selected when it is deleted.
    SelectObject(c.dc, old);
    DeleteObject(red);
}

TEST(BlitApi, HatchIndicesPastTheSixPatternsPaintSolid) {
    Canvas c(4, 3);
    // The hatch styles run from 0 to 5. Each index past them paints its own row, and a gap in the
    // pattern would show as '.' in the row string.
    const int hatches[] = {6, 11, 99};
    for (int i = 0; i < 3; ++i) {
        HBRUSH b = CreateHatchBrush(hatches[i], RGB(255, 0, 0));
        ASSERT_NE(b, nullptr);
        HGDIOBJ old = SelectObject(c.dc, b);
        EXPECT_TRUE(PatBlt(c.dc, 0, i, 4, 1, PATCOPY));
        SelectObject(c.dc, old);
        DeleteObject(b);
    }
    auto key = [](uint32_t v) { return v == 0xFF0000 ? 'R' : '?'; };
    for (int y = 0; y < 3; ++y) EXPECT_EQ(c.Row(y, key), "RRRR");
}

TEST(BlitApi, ClipRegionLimitsEveryBlit) {
    Canvas c(8, 2);
    // The rectangle's right and bottom are exclusive, so only pixels 2 to 4 of row 0 may change
    // although the blit covers the whole canvas.
    Region clip = RectRegion(IRect{2, 0, 5, 1});
    auto d = LookupDc(c.dc);
    ASSERT_TRUE(d);
    DcSetClip(*d, &clip);
    EXPECT_TRUE(PatBlt(c.dc, 0, 0, 8, 2, BLACKNESS));
    auto key = [](uint32_t v) { return v == 0 ? 'K' : '?'; };
    EXPECT_EQ(c.Row(0, key), "..KKK...");
    EXPECT_EQ(c.Row(1, key), "........");
}

// Copying from a monochrome bitmap to a colour DC uses the destination's colours: a 1 bit takes
// the background colour and a 0 bit the text colour. The bits 0xF0 therefore come out as four
// green pixels, then four red.
TEST(BlitApi, MonochromeBitmapsTakeTextAndBackgroundColours) {
    Canvas c(8, 1);
    const uint8_t rows[2] = {0xF0, 0x00};  // one row, padded to 16 bits
    HBITMAP mono = CreateBitmap(8, 1, 1, 1, rows);
    ASSERT_NE(mono, nullptr);
    HDC src = CreateCompatibleDC(c.dc);
    HGDIOBJ old = SelectObject(src, mono);
    SetTextColor(c.dc, RGB(255, 0, 0));
    SetBkColor(c.dc, RGB(0, 255, 0));
    EXPECT_TRUE(BitBlt(c.dc, 0, 0, 8, 1, src, 0, 0, SRCCOPY));
    auto key = [](uint32_t v) { return v == 0xFF0000 ? 'R' : v == 0x00FF00 ? 'G' : '?'; };
    EXPECT_EQ(c.Row(0, key), "GGGGRRRR");
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(mono);
}

// The text and background colours are set to red and green only to show that they are not used. A
// 1-bit DIB has its own table, so 0xF0 gives entry 1, yellow, four times and then entry 0, blue.
TEST(BlitApi, OneBitDibsKeepTheirColourTable) {
    Canvas c(8, 1);
    SetTextColor(c.dc, RGB(255, 0, 0));
    SetBkColor(c.dc, RGB(0, 255, 0));
    Bytes info = InfoHeader(8, 1, 1);
    Put32(info, 0x0000FF);
    Put32(info, 0xFFFF00);
    Bytes bits{0xF0, 0, 0, 0};
    DibBlitSource src;
    src.dib = ViewOf(info, bits);
    EXPECT_TRUE(StretchBltDib(c.dc, 0, 0, 8, 1, src, 0, 0, 8, 1, SRCCOPY));
    auto key = [](uint32_t v) { return v == 0x0000FF ? 'B' : v == 0xFFFF00 ? 'Y' : '?'; };
    EXPECT_EQ(c.Row(0, key), "YYYYBBBB");
}

TEST(BlitApi, AlphaBlendFromA32BitSection) {
    Canvas c(4, 1);
    Canvas src(4, 1, 32);
    ASSERT_NE(src.bits, nullptr);
    // Pixels are 0xAARRGGBB with the colour already multiplied by alpha. The last one, over white,
    // adds 255 - 0x99 = 0x66 to each channel: 0x33, 0x66 and 0x99 become 0x99, 0xCC and 0xFF.
    const uint32_t px[4] = {0x00000000, 0x40201040, 0xFF123456, 0x99336699};
    std::memcpy(src.bits, px, sizeof(px));
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(AlphaBlend(c.dc, 0, 0, 4, 1, src.dc, 0, 0, 4, 1, bf));
    EXPECT_EQ(c.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(c.At(1, 0), 0xDFCFFFu);
    EXPECT_EQ(c.At(2, 0), 0x123456u);
    EXPECT_EQ(c.At(3, 0), 0x99CCFFu);
    // The source rectangle must lie inside the source.
    EXPECT_FALSE(AlphaBlend(c.dc, 0, 0, 4, 1, src.dc, 1, 0, 4, 1, bf));
}

// The viewport origin moves the 16 x 2 rectangle to device columns 2 to 17 and rows 1 to 2. The
// colours follow the rectangle and not the canvas, so column 3 is one step of 16 into the run;
// column 18 and row 3 lie just outside.
TEST(BlitApi, GradientFillThroughTheMapping) {
    Canvas c(20, 4);
    SetViewportOrgEx(c.dc, 2, 1, nullptr);
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {16, 2, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT r{0, 1};
    EXPECT_TRUE(GradientFill(c.dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(c.At(2, 1), 0xFF0000u);
    EXPECT_EQ(c.At(3, 2), 0xEF000Fu);
    EXPECT_EQ(c.At(17, 1), 0x0F00EFu);
    EXPECT_EQ(c.At(18, 1), 0xFFFFFFu);
    EXPECT_EQ(c.At(2, 3), 0xFFFFFFu);
    // Vertex 7 does not exist in the array of two. The call still returns TRUE, as the bad entry
    // is passed over without failing the others.
    GRADIENT_RECT bad{0, 7};
    EXPECT_TRUE(GradientFill(c.dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_H));  // skipped, not read
}

TEST(BlitApi, MaskBltChoosesTheOperationByMaskBit) {
    Canvas c(8, 1);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, red);
    // 0xCC is 11001100, read from the high bit, which gives the RRKKRRKK below. The source DC may
    // be null because neither of the two operations reads a source.
    const uint8_t bits[2] = {0xCC, 0};
    HBITMAP mask = CreateBitmap(8, 1, 1, 1, bits);
    // Foreground PATCOPY where the mask is 1, background BLACKNESS where 0.
    EXPECT_TRUE(MaskBlt(c.dc, 0, 0, 8, 1, nullptr, 0, 0, mask, 0, 0, MAKEROP4(PATCOPY, BLACKNESS)));
    auto key = [](uint32_t v) { return v == 0xFF0000 ? 'R' : v == 0 ? 'K' : '?'; };
    EXPECT_EQ(c.Row(0, key), "RRKKRRKK");
    SelectObject(c.dc, old);
    DeleteObject(red);
    DeleteObject(mask);
}

TEST(BlitApi, DibTransfersRoundTrip) {
    Canvas c(4, 2);
    HBITMAP b = CreateCompatibleBitmap(c.dc, 3, 2);
    ASSERT_NE(b, nullptr);
    Bytes info = InfoHeader(3, 2, 24);
    // The first row in memory is the bottom one, since the header's height is positive; the top
    // row is appended after it. Each row is 9 bytes of colour and 3 of zero padding.
    Bytes bits = Row24({0x010203, 0x040506, 0x070809});
    Bytes top = Row24({0x0A0B0C, 0x0D0E0F, 0x101112});
    bits.insert(bits.end(), top.begin(), top.end());
    // bi points into info's storage, so info must not grow or go away while bi is in use.
    auto *bi = reinterpret_cast<const BITMAPINFO *>(info.data());
    EXPECT_EQ(SetDIBits(c.dc, b, 0, 2, bits.data(), bi, DIB_RGB_COLORS), 2);
    // The 0xEE fill makes the comparison strict: all 24 bytes must be written, with the row
    // padding coming back as zeros.
    Bytes back(bits.size(), 0xEE);
    Bytes outInfo = InfoHeader(3, 2, 24);
    EXPECT_EQ(GetDIBits(c.dc, b, 0, 2, back.data(), reinterpret_cast<BITMAPINFO *>(outInfo.data()),
                        DIB_RGB_COLORS),
              2);
    EXPECT_EQ(back, bits);
    HBITMAP made = CreateDIBitmap(c.dc, &bi->bmiHeader, CBM_INIT, bits.data(), bi, DIB_RGB_COLORS);
    ASSERT_NE(made, nullptr);
    HDC src = CreateCompatibleDC(c.dc);
    HGDIOBJ old = SelectObject(src, made);
    EXPECT_TRUE(BitBlt(c.dc, 0, 0, 3, 2, src, 0, 0, SRCCOPY));
    EXPECT_EQ(c.At(0, 0), 0x0A0B0Cu);  // the DIB's top row
    // The third pixel of the bottom row, which is stored first in bits.
    EXPECT_EQ(c.At(2, 1), 0x070809u);
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(made);
    DeleteObject(b);
}

// Decoded patterns are listed top row first, whatever the DIB's row order. The first brush stores
// its bottom row as 0 1 and its top row as 1 0, so the colours read yellow, blue, blue, yellow.
TEST(BlitApi, DibPatternBrushesDecodeOnce) {
    Bytes packed = InfoHeader(2, 2, 1);
    Put32(packed, 0x0000FF);
    Put32(packed, 0xFFFF00);
    const Bytes rows{0x40, 0, 0, 0, 0x80, 0, 0, 0};  // bottom row 0 1, top row 1 0
    packed.insert(packed.end(), rows.begin(), rows.end());
    // 40 bytes of header, two 4-byte colours and two 4-byte rows.
    ASSERT_EQ(packed.size(), 56u);
    BrushPattern p;
    ASSERT_TRUE(DecodeDibPatternBrushAt(packed.data(), DIB_RGB_COLORS, &p));
    EXPECT_EQ(p.width, 2);
    EXPECT_FALSE(p.mono);  // a DIB's colours come from its table, even at 1 bit
    EXPECT_EQ(p.rgb, (BudgetVector<uint32_t>{0xFFFF00, 0x0000FF, 0x0000FF, 0xFFFF00}));
    // With DIB_PAL_COLORS the table holds 16-bit palette indices in place of colours. The pixels
    // 1, 0 pick entries 5 and 13 in reverse, and the pattern keeps 13, 5 as indices, marked by
    // palIndices.
    Bytes indexed = InfoHeader(2, 1, 8, 0, 2);
    Put16(indexed, 5);
    Put16(indexed, 13);
    const Bytes px{1, 0, 0, 0};
    indexed.insert(indexed.end(), px.begin(), px.end());
    ASSERT_TRUE(DecodeDibPatternBrush(MakeByteView(indexed.data(), indexed.size()), DIB_PAL_COLORS, &p));
    EXPECT_TRUE(p.palIndices);
    EXPECT_EQ(p.rgb, (BudgetVector<uint32_t>{13, 5}));
    // Cut to 40 bytes, the block ends right after the header, with neither table nor pixels, and
    // the decode has to fail.
    EXPECT_FALSE(DecodeDibPatternBrush(MakeByteView(indexed.data(), 40), DIB_PAL_COLORS, &p));
}

TEST(BlitApi, HostileDibHeadersDrawNothing) {
    Canvas c(4, 1);
    // The bits are zero, so a blit that went ahead would be able to leave a black pixel on the
    // white canvas.
    Bytes bits(64, 0);
    // Dimensions whose product overflows 32 bits, a height that cannot be negated, a depth no DIB
    // has, and a negative width. Each must make the call return 0 before any pixel is touched.
    const Bytes infos[] = {InfoHeader(0x7FFFFFFF, 0x7FFFFFFF, 32), InfoHeader(4, INT32_MIN, 24),
                           InfoHeader(4, 1, 7), InfoHeader(-4, 1, 24)};
    for (const Bytes &info : infos) {
        EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 4, 1, 0, 0, 4, 1, bits.data(),
                                reinterpret_cast<const BITMAPINFO *>(info.data()), DIB_RGB_COLORS,
                                SRCCOPY),
                  0);
        EXPECT_EQ(c.At(0, 0), 0xFFFFFFu);
    }
}

// A picture shrunk or stretched by a copy that shows one source pixel at
// each destination pixel decodes only the rows it shows, and one copied at
// its own size is drawn from its rows; every blit draws what decoding the
// whole picture and the plain path draw.
TEST(BlitApi, BlitsOfPartlyDecodedPicturesDrawTheWholePicturesPixels) {
    // The picture is 29 x 37 in each case. A blit is at its own size when the destination and
    // source extents match; a negative extent on either side mirrors.
    struct Case {
        const char *what;
        int32_t h;            // the DIB's height field (negative: top down)
        uint16_t bpp;
        int x, y, w, hh;      // destination
        // May begin before the picture or run past it: sx -3 starts three columns to its left, and
        // sy 30 with sh 11 reaches row 41 of 37.
        int sx, sy, sw, sh;   // source, rows from the bottom
        // BLACKONWHITE, WHITEONBLACK and HALFTONE merge source pixels when shrinking, while
        // COLORONCOLOR keeps one, so the modes differ in which rows they need.
        int mode;
        DWORD rop;
        bool clip;
    };
    const Case cases[] = {
        {"shrunk", 37, 24, 1, 2, 11, 9, 0, 0, 29, 37, COLORONCOLOR, SRCCOPY, false},
        {"shrunk, top down", -37, 24, 1, 2, 11, 9, 0, 0, 29, 37, COLORONCOLOR, SRCCOPY, false},
        {"shrunk and mirrored", 37, 24, 12, 11, -11, -9, 0, 0, 29, 37, COLORONCOLOR, SRCCOPY, false},
        {"part of the source, mirrored", 37, 8, 0, 0, 14, 10, 5, 20, 17, -13, COLORONCOLOR, SRCCOPY, false},
        {"enlarged past the picture", 37, 24, 0, 0, 20, 20, -3, 30, 12, 11, BLACKONWHITE, SRCCOPY, false},
        {"at its own size, clipped", 37, 24, -4, -6, 29, 37, 0, 0, 29, 37, COLORONCOLOR, SRCCOPY, true},
        {"shrunk, clipped", -37, 32, 0, 0, 20, 20, 0, 0, 29, 37, COLORONCOLOR, SRCCOPY, true},
        {"shrunk, combining", 37, 24, 1, 2, 11, 9, 0, 0, 29, 37, WHITEONBLACK, SRCCOPY, false},
        {"halftone", 37, 24, 1, 2, 11, 9, 0, 0, 29, 37, HALFTONE, SRCCOPY, false},
        {"xor", 37, 24, 1, 2, 11, 9, 0, 0, 29, 37, COLORONCOLOR, SRCINVERT, false},
        {"own size, 1 bit, clipped", 37, 1, 2, 1, 29, 37, 0, 0, 29, 37, COLORONCOLOR, SRCCOPY, true},
        {"own size, 4 bits, top down", -37, 4, -3, 2, 29, 37, 0, 0, 29, 37, COLORONCOLOR, SRCCOPY, false},
        {"own size, 8 bits, part of the source", 37, 8, 3, 4, 12, 10, 5, 20, 12, 10, HALFTONE, SRCCOPY, true},
        {"own size, 16 bits", 37, 16, 0, -20, 29, 37, 0, 0, 29, 37, COLORONCOLOR, SRCCOPY, false},
        {"own size, 24 bits, past the picture", 37, 24, 0, 0, 20, 20, 20, 30, 20, 20, COLORONCOLOR, SRCCOPY, true},
        {"own size, 32 bits, top down, clipped", -37, 32, 1, 1, 29, 37, 0, 0, 29, 37, BLACKONWHITE, SRCCOPY, true},
    };
    // The fixed seed gives the same tables and bits on each run, so a failing case can be
    // repeated.
    std::mt19937 rng(5);
    for (const Case &k : cases) {
        const int entries = k.bpp <= 8 ? 1 << k.bpp : 0;
        Bytes info = InfoHeader(29, k.h, k.bpp, 0, uint32_t(entries));
        for (int i = 0; i < entries; ++i) Put32(info, rng() & 0xFFFFFF);
        // At 24 bits a row is 87 bytes padded to 88, so 3251 of 3256 bytes remain and the last row
        // in memory loses its final pixels. At 1 bit a row is only 4 bytes, so the last row is
        // gone entirely and the one before it lacks a byte.
        Bytes bits(size_t(((29 * k.bpp + 31) / 32) * 4) * 37 - 5);  // the top row short
        for (uint8_t &b : bits) b = static_cast<uint8_t>(rng());
        // Indexed by the fast flag: 0 holds the plain path's canvas, 1 the fast one's.
        std::vector<uint8_t> drawn[2];
        for (bool fast : {true, false}) {
            SetFastPaths(fast);
            // A new white canvas for each path, so neither starts from the other's pixels.
            Canvas c(23, 17);
            SetStretchBltMode(c.dc, k.mode);
            Region clip = RectRegion(IRect{2, 3, 19, 14});
            // The hole at columns 6 to 8 and rows 5 to 10 makes the region more than one
            // rectangle, so a clipped row may have to be drawn in two pieces.
            clip = CombineRegions(clip, RectRegion(IRect{6, 5, 9, 11}), RegionOp::kDiff);
            if (k.clip) DcSetClip(*LookupDc(c.dc), &clip);
            EXPECT_EQ(StretchDibView(c.dc, k.x, k.y, k.w, k.hh, k.sx, k.sy, k.sw, k.sh, ViewOf(info, bits),
                                     k.rop),
                      37)
                << k.what;
            // The pixels are copied out because the canvas and its bits go away at the end of the
            // loop body.
            drawn[fast].assign(c.bits, c.bits + c.Stride() * c.h);
        }
        // The switch outlives the canvas, so it is put back on for whatever runs next.
        SetFastPaths(true);
        EXPECT_EQ(drawn[1], drawn[0]) << k.what;
    }
}

// SetDIBitsToDevice draws its rows straight from the bits: what decoding
// them into a picture and the plain path draw, for chunks of scan lines of
// both row orders, every depth, bits that stop short and a clip.
TEST(BlitApi, SetDIBitsToDeviceDrawsWhatThePictureDraws) {
    std::mt19937 rng(9);
    for (uint16_t bpp : {1, 4, 8, 16, 24, 32})
        for (int32_t h : {13, -13}) {
            const int entries = bpp <= 8 ? 1 << bpp : 0;
            Bytes info = InfoHeader(11, h, bpp, 0, uint32_t(entries));
            for (int i = 0; i < entries; ++i) Put32(info, rng() & 0xFFFFFF);
            // At 8 bits a row is 11 bytes padded to 12, so 57 of 60 bytes remain and the last scan
            // line has 9 of its 11 pixels.
            Bytes bits(size_t(((11 * bpp + 31) / 32) * 4) * 5 - 3);  // five scan lines, the last short
            for (uint8_t &b : bits) b = static_cast<uint8_t>(rng());
            std::vector<uint8_t> drawn[2];
            for (bool fast : {true, false}) {
                SetFastPaths(fast);
                Canvas c(23, 17);
                Region clip = CombineRegions(RectRegion(IRect{1, 1, 21, 16}), RectRegion(IRect{4, 3, 7, 9}),
                                             RegionOp::kDiff);
                DcSetClip(*LookupDc(c.dc), &clip);
                // Scans 3 to 7 of a 13-row picture, with the destination starting a row above the
                // canvas and the source rectangle reaching one row past the picture.
                EXPECT_EQ(SetDibViewToDevice(c.dc, 2, -1, 10, 12, 1, 2, 3, 5, ViewOf(info, bits)), 5) << bpp;
                // All 13 scans are claimed although the bits hold not quite five. The result is
                // still 13, the count asked for, and both paths must treat the absent rows alike.
                EXPECT_EQ(SetDibViewToDevice(c.dc, 9, 6, 11, 13, 0, 0, 0, 13, ViewOf(info, bits)), 13) << bpp;
                drawn[fast].assign(c.bits, c.bits + c.Stride() * c.h);
            }
            SetFastPaths(true);
            EXPECT_EQ(drawn[1], drawn[0]) << bpp << " bits, height " << h;
        }
}

// Seeded random blits with hostile geometry (huge, negative and INT32 edge
// extents, sources far outside the picture, every stretch mode, random
// operations and clips) finish quickly and touch nothing outside the canvas
// (the sanitizer build checks that).
TEST(BlitApi, RandomHostileGeometryStaysInBounds) {
    std::mt19937 rng(11);
    Canvas c(23, 17);
    // A 32-bit source of 9 x 7, used by the stretch and the alpha cases below.
    Canvas src(9, 7, 32);
    HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(10, 20, 30));
    SelectObject(c.dc, brush);
    Bytes info = InfoHeader(5, 3, 24);
    Bytes bits = Row24(Levels(5));
    for (int i = 0; i < 2; ++i) {
        Bytes r = Row24(Levels(5));
        bits.insert(bits.end(), r.begin(), r.end());
    }
    // Half of the values lie between -30 and 29, near the 23 x 17 canvas, so that some blits do
    // paint. The rest are the INT32 limits, arbitrary 32-bit values and negatives down to -99999,
    // where adding an extent to an origin would overflow 32 bits.
    auto coord = [&]() -> int {
        switch (rng() % 8) {
        case 0: return INT32_MIN;
        case 1: return INT32_MAX;
        case 2: return static_cast<int>(rng());
        case 3: return -static_cast<int>(rng() % 100000);
        default: return static_cast<int>(rng() % 60) - 30;
        }
    };
    for (int i = 0; i < 4000; ++i) {
        // Values 1 to 4 are the four stretch modes, from BLACKONWHITE to HALFTONE.
        SetStretchBltMode(c.dc, 1 + static_cast<int>(rng() % 4));
        // The ternary operation's index sits in bits 16 to 23, so all 256 operations can come up,
        // including those that need a source PatBlt does not have.
        DWORD rop = (rng() % 256) << 16;
        if (rng() % 3 == 0) {
            auto d = LookupDc(c.dc);
            // Left may exceed right and top may exceed bottom, so empty or inverted rectangles are
            // tried too. A clip stays in force until a later round replaces it or lifts it with
            // null.
            Region clip = RectRegion(IRect{static_cast<int32_t>(rng() % 20), static_cast<int32_t>(rng() % 15),
                                           static_cast<int32_t>(rng() % 30), static_cast<int32_t>(rng() % 20)});
            DcSetClip(*d, rng() % 2 ? &clip : nullptr);
        }
        switch (rng() % 5) {
        case 0:
            StretchDibView(c.dc, coord(), coord(), coord(), coord(), coord(), coord(), coord(), coord(),
                           ViewOf(info, bits), rop);
            break;
        case 1:
            PatBlt(c.dc, coord(), coord(), coord(), coord(), rop);
            break;
        case 2:
            StretchBlt(c.dc, coord(), coord(), coord(), coord(), src.dc, coord(), coord(), coord(), coord(), rop);
            break;
        case 3: {
            BLENDFUNCTION bf{AC_SRC_OVER, 0, static_cast<BYTE>(rng()), AC_SRC_ALPHA};
            // The source rectangle is fixed to the whole 9 x 7 picture, because AlphaBlend refuses
            // one that leaves the source; only the destination is hostile here.
            AlphaBlend(c.dc, coord(), coord(), coord(), coord(), src.dc, 0, 0, 9, 7, bf);
            break;
        }
        case 4: {
            TRIVERTEX v[3] = {{coord(), coord(), 0xFF00, 0, 0, 0}, {coord(), coord(), 0, 0xFF00, 0, 0},
                              {coord(), coord(), 0, 0, 0xFF00, 0}};
            GRADIENT_TRIANGLE t{0, 1, 2};
            GRADIENT_RECT r{0, 1};
            // Otherwise the same vertices are used as a rectangle, where mode 0 runs horizontally
            // and 1 vertically.
            if (rng() % 2) GradientFill(c.dc, v, 3, &t, 1, GRADIENT_FILL_TRIANGLE);
            else GradientFill(c.dc, v, 3, &r, 1, rng() % 2);
            break;
        }
        }
    }
    int changed = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) changed += c.At(x, y) != 0xFFFFFF;
    EXPECT_GT(changed, 0);  // the generator draws, not only refuses
    // A stock brush takes the place of the hatch brush, which must be out of the DC before it is
    // deleted.
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

}  // namespace
}  // namespace zeph

namespace zeph {
namespace {

// A WMF of one record, without placeable header.
Bytes Wmf(const Bytes &record) {
    // Sizes in the header count 16-bit words: 18 bytes of header, the record, and 6 bytes of end
    // record. A 74-byte record gives 49 words in all and a largest record of 37, so the record's
    // length has to be even.
    Bytes b;
    Put16(b, 1);
    Put16(b, 9);
    Put16(b, 0x300);
    Put32(b, static_cast<uint32_t>((18 + record.size() + 6) / 2));
    Put16(b, 0);
    Put32(b, static_cast<uint32_t>(record.size() / 2));
    Put16(b, 0);
    b.insert(b.end(), record.begin(), record.end());
    Put32(b, 3);
    Put16(b, 0);
    return b;
}

// META_DIBBITBLT and META_DIBSTRETCHBLT of the same 1-bit DIB (red, blue;
// bits 0x0F): the reference draws the stretch form from the bits after the
// colour table, and the plain form from bytes that start two bytes a colour
// after the header (0xFF here, from the table's blue entry): all blue.
TEST(BlitApi, WmfDibBitBltFindsItsPixelsAsTheReferenceDoes) {
    // The red entry is stored as 00 00 FF 00 and the blue one as FF 00 00 00. Two bytes a colour
    // after the 40-byte header is offset 44, where the blue entry's FF reads as eight 1 bits.
    Bytes dib = InfoHeader(8, 1, 1);
    Put32(dib, 0xFF0000);
    Put32(dib, 0x0000FF);
    const Bytes bits{0x0F, 0, 0, 0};
    dib.insert(dib.end(), bits.begin(), bits.end());
    ASSERT_EQ(dib.size(), 52u);
    // The size is in words: 3 of head, one per parameter, then half the DIB's bytes. That makes 3
    // + 8 + 26 = 37 for the plain form and 39 for the stretch form.
    auto record = [&](uint16_t function, std::initializer_list<int> params) {
        Bytes r;
        Put32(r, static_cast<uint32_t>(3 + params.size() + dib.size() / 2));
        Put16(r, function);
        for (int p : params) Put16(r, static_cast<uint16_t>(p));
        r.insert(r.end(), dib.begin(), dib.end());
        return r;
    };
    Canvas c(8, 2);
    for (int row = 0; row < 2; ++row) {
        // Parameters run backwards compared with the API call: the operation's low and high words,
        // then the source, then the destination, with y before x and height before width. The
        // plain form paints row 0 and the stretch form row 1.
        Bytes r = row == 0 ? record(0x0940, {0x0020, 0x00CC, 0, 0, 1, 8, 0, 0})
                           : record(0x0B41, {0x0020, 0x00CC, 1, 8, 0, 0, 1, 8, 1, 0});
        Bytes file = Wmf(r);
        HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(file.size()), file.data());
        ASSERT_NE(mf, nullptr);
        EXPECT_TRUE(PlayMetaFile(c.dc, mf));
        DeleteMetaFile(mf);
    }
    auto key = [](uint32_t v) { return v == 0xFF0000 ? 'R' : v == 0x0000FF ? 'B' : '?'; };
    EXPECT_EQ(c.Row(0, key), "BBBBBBBB");
    EXPECT_EQ(c.Row(1, key), "RRRRBBBB");
}

}  // namespace
}  // namespace zeph

namespace zeph {
namespace {

// The size field counts the 8 bytes of type and size as well as the payload. Payloads here are
// whole 32-bit words, which keeps the records aligned.
void PutRecord(Bytes &emf, uint32_t type, const Bytes &payload) {
    Put32(emf, type);
    Put32(emf, static_cast<uint32_t>(8 + payload.size()));
    emf.insert(emf.end(), payload.begin(), payload.end());
}

// EMR_CREATEMONOBRUSH of a 1-bit DIB (red, blue) used by a PATCOPY blit:
// the reference paints the DIB's own colours, not the text (green) and
// background (yellow) colours.
TEST(BlitApi, EmfMonochromeBrushDrawsItsColourTable) {
    Bytes dib = InfoHeader(8, 8, 1);
    Put32(dib, 0xFF0000);
    Put32(dib, 0x0000FF);
    // Put32 stores the low byte first, so each row begins with 0xF0: four pixels of entry 1, blue,
    // then four of entry 0, red.
    for (int row = 0; row < 8; ++row) Put32(dib, 0xF0);
    ASSERT_EQ(dib.size(), 80u);
    Bytes records;
    Bytes colour;
    Put32(colour, RGB(0, 255, 0));
    PutRecord(records, 24, colour);  // EMR_SETTEXTCOLOR
    colour.clear();
    Put32(colour, RGB(255, 255, 0));
    PutRecord(records, 25, colour);  // EMR_SETBKCOLOR
    Bytes brush;
    // Offsets count from the start of the record: 8 bytes of head and these six fields put the
    // bitmap header at 32; its 40 bytes and two colours take 48, so the pixels start at 80.
    for (uint32_t v : {1u, 0u, 32u, 48u, 80u, 32u}) Put32(brush, v);  // index, usage, offsets and sizes
    brush.insert(brush.end(), dib.begin(), dib.end());
    PutRecord(records, 93, brush);  // EMR_CREATEMONOBRUSH
    Bytes select;
    Put32(select, 1);
    PutRecord(records, 37, select);  // EMR_SELECTOBJECT
    // The payload leaves out the 8-byte record head, so the positions below are 8 less than the
    // record's own offsets. The source header and bits sizes stay zero, which marks a blit without
    // a bitmap.
    Bytes blt(92, 0);                // EMR_BITBLT without a source
    auto set32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) blt[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    set32(16, 0);          // xDest
    set32(20, 0);          // yDest
    set32(24, 8);          // cxDest
    set32(28, 2);          // cyDest
    set32(32, PATCOPY);    // dwRop
    set32(44, 0x3F800000); // xformSrc eM11 = 1
    set32(56, 0x3F800000); // xformSrc eM22 = 1
    PutRecord(records, 76, blt);
    Bytes eof;
    // No palette entries, a palette offset of 16, and the record's size repeated as its last
    // field.
    for (uint32_t v : {0u, 16u, 20u}) Put32(eof, v);
    Bytes emf;
    Put32(emf, 1);
    Put32(emf, 88);
    // The bounds are inclusive pixels, 8 x 2. The frame is in hundredths of a millimetre: 8 pixels
    // at 960 per 254 mm are 211, and 2 are 52.
    for (int32_t v : {0, 0, 7, 1, 0, 0, 211, 52}) Put32(emf, static_cast<uint32_t>(v));  // bounds, frame
    Put32(emf, 0x464D4520);
    Put32(emf, 0x10000);
    // The file size is known only once the records are assembled, so they are built first and
    // appended after the 88-byte header; the last 20 bytes are the end record.
    Put32(emf, static_cast<uint32_t>(88 + records.size() + 20));
    // Seven records with the header and the end record counted: two colours, the brush, its
    // selection and the blit lie between them.
    Put32(emf, 7);
    Put16(emf, 4);
    Put16(emf, 0);
    for (uint32_t v : {0u, 0u, 0u, 960u, 960u, 254u, 254u}) Put32(emf, v);
    emf.insert(emf.end(), records.begin(), records.end());
    PutRecord(emf, 14, eof);
    Canvas c(8, 2);
    HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(emf.size()), emf.data());
    ASSERT_NE(mf, nullptr);
    // Playing into 8 x 2 pixels keeps the picture at its own size, so each pixel of the brush can
    // be checked on its own.
    RECT frame{0, 0, 8, 2};
    EXPECT_TRUE(PlayEnhMetaFile(c.dc, mf, &frame));
    DeleteEnhMetaFile(mf);
    auto key = [](uint32_t v) { return v == 0xFF0000 ? 'R' : v == 0x0000FF ? 'B' : '?'; };
    EXPECT_EQ(c.Row(0, key), "BBBBRRRR");
    EXPECT_EQ(c.Row(1, key), "BBBBRRRR");
}

}  // namespace
}  // namespace zeph
