// DIB decoding: each header form and depth to known pixels, RLE edge cases,
// hostile headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "raster/dib_decode.h"
#include "dib_bytes.h"

namespace zeph {
namespace {

using namespace dibtest;

// Builds bitmaps byte by byte, from a header, an optional mask or colour table and pixel data, and
// checks what the decoder makes of them. The packed form joins all the parts in one buffer, while
// DecodeDib takes the header part and the pixel bytes as separate views. Fixed cases compare
// status, pixels, coverage and layout with values worked out by hand. A seeded random run at the
// end looks only at the size of a successful result and at staying within the buffers.
Bytes Cat(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Built from the vector's pointer and length, so the callers below keep their bytes in named
// variables that outlive the decode.
ByteView View(const Bytes &b) { return MakeByteView(b.data(), b.size()); }

// Two RGBQUAD entries: red, green, blue (as far as `n` goes).
Bytes RgbTable(int n) {
    // Written low byte first, 0xFF0000 becomes 00 00 FF 00, the blue, green, red, reserved order
    // of a table entry. There are four colours, so n must not exceed 4.
    const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    Bytes b;
    for (int i = 0; i < n; ++i) Put32(b, colours[i]);
    return b;
}

TEST(DibDecode, EveryDepthToKnownPixels) {
    struct Case {
        const char *name;
        Bytes packed;
        // Total size written out by hand, to catch a slip in the bytes before the decoder is
        // blamed. The first case is 40 of header, 8 of table and 8 of pixels, 56 in all.
        size_t length;
        std::vector<uint32_t> pixels;  // top row first
    };
    // Pixel rows are given as stored, padded to four bytes, while the expected pixels start at the
    // top. In the first case 0xA0 holds bits 101 and 0x60 holds 011, and the second stored row
    // comes out first as red, green, green.
    std::vector<Case> cases;
    // 1 bit, 3x2 bottom-up: bottom row 1 0 1, top row 0 1 1.
    cases.push_back({"1bpp", Cat(Cat(InfoHeader(3, 2, 1), RgbTable(2)), Bytes{0xA0, 0, 0, 0, 0x60, 0, 0, 0}),
                     56, {0xFF0000, 0x00FF00, 0x00FF00, 0x00FF00, 0xFF0000, 0x00FF00}});
    // 4 bit with 3 colours, index 3 is past the table and draws black.
    cases.push_back({"4bpp", Cat(Cat(InfoHeader(4, 1, 4, 0, 3), RgbTable(3)), Bytes{0x01, 0x23, 0, 0}),
                     56, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000}});
    // 8 bit, top-down 1x2.
    cases.push_back({"8bpp top-down", Cat(Cat(InfoHeader(1, -2, 8, 0, 2), RgbTable(2)), Bytes{1, 0, 0, 0, 0, 0, 0, 0}),
                     56, {0x00FF00, 0xFF0000}});
    // 16 bit 5-5-5: 0x7C1F is red + blue at full strength, 0x0010 a blue of 16/31.
    cases.push_back({"16bpp 555", Cat(InfoHeader(2, 1, 16), Bytes{0x1F, 0x7C, 0x10, 0x00}), 44,
                     {0xFF00FF, 0x000084}});
    // 16 bit bit fields 5-6-5.
    {
        // The masks sit between header and pixels: 40 + 12 + 4 = 56. The second pixel, 0x8000, has
        // a red of 16 out of 31, which widens to 0x84.
        Bytes masks;
        Put32(masks, 0xF800);
        Put32(masks, 0x07E0);
        Put32(masks, 0x001F);
        cases.push_back({"16bpp 565", Cat(Cat(InfoHeader(2, 1, 16, 3), masks), Bytes{0xE0, 0x07, 0x00, 0x80}),
                         56, {0x00FF00, 0x840000}});
    }
    // Each pixel is stored blue, green, red, so 1, 2, 3 reads as 0x030201. The last two zeros pad
    // six bytes to eight.
    cases.push_back({"24bpp", Cat(InfoHeader(2, 1, 24), Bytes{1, 2, 3, 4, 5, 6, 0, 0}), 48,
                     {0x030201, 0x060504}});
    // The fourth byte, 128, ends up as the 0x80 in the top byte of the pixel.
    cases.push_back({"32bpp alpha kept", Cat(InfoHeader(1, 1, 32), Bytes{10, 20, 30, 128}), 44,
                     {0x801E140A}});
    {
        Bytes masks;  // 32-bit bit fields with the channels in other places: R in the low byte.
        Put32(masks, 0x000000FF);
        Put32(masks, 0x0000FF00);
        Put32(masks, 0x00FF0000);
        // The stored word is 0x44332211. Red comes from its low byte, 0x11, and the 0x44 lies
        // under none of the masks, so it is absent from the result.
        cases.push_back({"32bpp bit fields", Cat(Cat(InfoHeader(1, 1, 32, 3), masks), Bytes{0x11, 0x22, 0x33, 0x44}),
                         56, {0x112233}});
    }
    // BITMAPCOREHEADER with 3-byte colour entries, 1 bit 2x1.
    {
        Bytes core;
        Put32(core, 12);
        Put16(core, 2);
        Put16(core, 1);
        Put16(core, 1);
        Put16(core, 1);
        // The two entries are red and blue, three bytes each with no reserved byte. 0x40 holds
        // bits 01, giving red then blue, and 12 + 6 + 4 makes 22 bytes.
        Bytes packed = Cat(core, Bytes{0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x40, 0, 0, 0});
        cases.push_back({"core 1bpp", packed, 22, {0xFF0000, 0x0000FF}});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.packed.size(), c.length);
        DecodedDib d;
        ASSERT_EQ(DecodePackedDib(View(c.packed), 0, nullptr, &d), DibStatus::kOk);
        EXPECT_EQ(d.pixels.size(), c.pixels.size());
        // Bounded by both sizes, because a failed size check above does not stop the test.
        for (size_t i = 0; i < c.pixels.size() && i < d.pixels.size(); ++i)
            EXPECT_EQ(d.pixels[i], c.pixels[i]) << "pixel " << i;
        EXPECT_FALSE(d.shortBits);
    }
}

TEST(DibDecode, OneBitKeepsIndices) {
    Bytes p = Cat(Cat(InfoHeader(3, 1, 1), RgbTable(2)), Bytes{0x40, 0, 0, 0});
    ASSERT_EQ(p.size(), 52u);
    DecodedDib d;
    ASSERT_EQ(DecodePackedDib(View(p), 0, nullptr, &d), DibStatus::kOk);
    // One byte per pixel, unpacked from the top bits of 0x40, which are 010. The table's two
    // colours are kept beside them.
    EXPECT_EQ(d.indices, (BudgetVector<uint8_t>{0, 1, 0}));
    EXPECT_EQ(d.monoColors[0], 0xFF0000u);
    EXPECT_EQ(d.monoColors[1], 0x00FF00u);
}

TEST(DibDecode, PaletteIndicesWrapAtTheShorterOfTableAndPalette) {
    // A 4-entry index table selects from the default palette; indices wrap at 4.
    Bytes table;
    // Entries are 16-bit palette indices here, so the table takes 8 bytes rather than 16. Entries
    // 7 and 15 both wrap to 3, which is why the last two pixels come out the same.
    for (uint32_t v : {0u, 1u, 7u, 15u}) Put16(table, v);
    Bytes p = Cat(Cat(InfoHeader(4, 1, 8, 0, 4), table), Bytes{0, 1, 2, 3});
    ASSERT_EQ(p.size(), 52u);
    DecodedDib d;
    ASSERT_EQ(DecodePackedDib(View(p), 1, nullptr, &d), DibStatus::kOk);
    EXPECT_EQ(d.pixels, (BudgetVector<uint32_t>{0x000000, 0x800000, 0x808000, 0x808000}));
    // A full table wraps at the palette's 20 entries.
    Bytes full;
    // Each entry holds its own position, so only the wrap can change an index: 19 stays 19, and 21
    // becomes 1.
    for (uint32_t v = 0; v < 256; ++v) Put16(full, v);
    Bytes q = Cat(Cat(InfoHeader(2, 1, 8), full), Bytes{19, 21, 0, 0});
    DecodedDib e;
    ASSERT_EQ(DecodePackedDib(View(q), 1, nullptr, &e), DibStatus::kOk);
    EXPECT_EQ(e.pixels, (BudgetVector<uint32_t>{0xFFFFFF, 0x800000}));
}

TEST(DibDecode, ShortPixelDataDecodesWhatIsThere) {
    Bytes info = InfoHeader(2, 2, 24);
    Bytes bits{1, 2, 3, 4, 5, 6, 0, 0, 7, 8};  // bottom row whole, top row has one byte and a half pixel
    DecodedDib d;
    ASSERT_EQ(DecodeDib(View(info), View(bits), 0, nullptr, &d), DibStatus::kOk);
    EXPECT_TRUE(d.shortBits);
    // A row takes 8 bytes, so the top row is left with 7 and 8. They fill the blue and green of
    // its first pixel, the missing red reads as 0, and the second pixel is 0.
    EXPECT_EQ(d.pixels, (BudgetVector<uint32_t>{0x000807, 0, 0x030201, 0x060504}));
}

TEST(DibDecode, RowsAskedForAloneAreDecoded) {
    // Three rows of two pixels, bottom up, the last row short of one byte.
    Bytes info = InfoHeader(2, 3, 24);
    Bytes bits{1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0, 13, 14, 15, 16, 17};
    DecodedDib whole, some;
    ASSERT_EQ(DecodeDib(View(info), View(bits), 0, nullptr, &whole), DibStatus::kOk);
    const uint8_t rows[3] = {1, 0, 1};  // top and bottom
    ASSERT_EQ(DecodeDib(View(info), View(bits), 0, nullptr, &some, rows), DibStatus::kOk);
    // The row not asked for stays zero but keeps its place, so the result still has six pixels.
    // The top row's last pixel has only 16 and 17, its blue and green, giving 0x001110.
    EXPECT_EQ(some.pixels, (BudgetVector<uint32_t>{0x0F0E0D, 0x001110, 0, 0, 0x030201, 0x060504}));
    // Shows that the middle row's data was there, so its zeros in the other result come from the
    // row mask.
    EXPECT_EQ(whole.pixels[2], 0x090807u);
    EXPECT_TRUE(whole.shortBits);
    EXPECT_TRUE(some.shortBits);
}

// RLE8 stream of a 4 x h picture with the colour table red, green, blue.
DibStatus DecodeRle8(int32_t h, const Bytes &stream, DecodedDib *out) {
    // The image size field is set to the stream's own length, so the header does not cut the
    // stream short.
    Bytes info = Cat(InfoHeader(4, h, 8, 1, 3, static_cast<uint32_t>(stream.size())), RgbTable(3));
    return DecodeDib(View(info), View(stream), 0, nullptr, out);
}

TEST(DibDecode, RleEdgeCases) {
    struct Case {
        const char *name;
        int32_t height;
        Bytes stream;
        size_t length;
        DibStatus status;
        // 1 where the stream wrote a pixel and 0 where it skipped one. A skipped pixel is also 0
        // in the colours, so this is what tells it from drawn black.
        BudgetVector<uint8_t> coverage;  // top row first
        BudgetVector<uint32_t> pixels;
    };
    const uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;
    // Streams are pairs of count and index; a zero count introduces an end of line (0), end of
    // bitmap (1), delta (2) or absolute run. In the first case a run of 6 fills the bottom row's 4
    // pixels, and the run of 3 after it is dropped too. In the delta case, 2 right and 1 up puts
    // two reds at the end of the top row. Moving past the last row counts as a finished picture,
    // but running out of bytes before any end is truncation.
    std::vector<Case> cases = {
        {"run past the row end is cut, no wrap", 2, {6, 1, 3, 2, 0, 1}, 6, DibStatus::kOk,
         {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, G, G, G, G}},
        {"absolute run past the row end is cut", 1, {0, 6, 1, 2, 1, 2, 1, 2, 0, 1}, 10, DibStatus::kOk,
         {1, 1, 1, 1}, {G, B, G, B}},
        {"delta skips pixels", 2, {0, 2, 2, 1, 2, 0, 0, 1}, 8, DibStatus::kOk,
         {0, 0, 1, 1, 0, 0, 0, 0}, {0, 0, R, R, 0, 0, 0, 0}},
        {"delta past the last row ends the picture", 2, {2, 1, 0, 2, 1, 5, 2, 0}, 8, DibStatus::kOk,
         {0, 0, 0, 0, 1, 1, 0, 0}, {0, 0, 0, 0, G, G, 0, 0}},
        {"end of line past the last row ends the picture", 1, {2, 1, 0, 0, 7, 7}, 6, DibStatus::kOk,
         {1, 1, 0, 0}, {G, G, 0, 0}},
        {"odd absolute run is padded", 1, {0, 3, 2, 1, 0, 0, 1, 0, 0, 1}, 10, DibStatus::kOk,
         {1, 1, 1, 1}, {B, G, R, R}},
        {"stream ends without end of bitmap", 1, {4, 1}, 2, DibStatus::kTruncated, {}, {}},
        {"stream ends inside a pair", 1, {2, 1, 0}, 3, DibStatus::kTruncated, {}, {}},
        {"absolute run longer than the stream", 1, {2, 1, 0, 3, 0, 0}, 6, DibStatus::kTruncated, {}, {}},
        {"delta without its offsets", 1, {2, 1, 0, 2, 1}, 5, DibStatus::kTruncated, {}, {}},
        {"empty stream", 1, {}, 0, DibStatus::kTruncated, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.stream.size(), c.length);
        DecodedDib d;
        ASSERT_EQ(DecodeRle8(c.height, c.stream, &d), c.status);
        // Failing cases list no pixels or coverage, so there is nothing to compare.
        if (c.status != DibStatus::kOk) continue;
        EXPECT_EQ(d.coverage, c.coverage);
        EXPECT_EQ(d.pixels, c.pixels);
    }
}

TEST(DibDecode, Rle4RunsAlternateNibbles) {
    // 5 wide: a run of 7 of (1, 2) is cut at the row end; next row an absolute run 0 1 2.
    Bytes stream{7, 0x12, 0, 0, 0, 3, 0x01, 0x20, 0, 1};
    ASSERT_EQ(stream.size(), 10u);
    // The run of 7 gives 1 2 1 2 1 before the cut. The absolute run's three nibbles take two
    // bytes, already an even count, so the end marker follows without padding.
    Bytes info = Cat(InfoHeader(5, 2, 4, 2, 3, 10), RgbTable(3));
    DecodedDib d;
    ASSERT_EQ(DecodeDib(View(info), View(stream), 0, nullptr, &d), DibStatus::kOk);
    const uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;
    EXPECT_EQ(d.pixels, (BudgetVector<uint32_t>{R, G, B, 0, 0, G, B, G, B, G}));
    EXPECT_EQ(d.coverage, (BudgetVector<uint8_t>{1, 1, 1, 0, 0, 1, 1, 1, 1, 1}));
}

TEST(DibDecode, RleLengthIsTheSmallerOfSizeImageAndTheData) {
    Bytes stream{2, 1, 0, 1};
    // The stream is complete, a run of two and an end marker, so the truncation can only come from
    // the zero size in the header.
    Bytes info = Cat(InfoHeader(4, 1, 8, 1, 3, 0), RgbTable(3));  // biSizeImage 0: no data at all
    DecodedDib d;
    EXPECT_EQ(DecodeDib(View(info), View(stream), 0, nullptr, &d), DibStatus::kTruncated);
}

TEST(DibDecode, HostileHeadersAreRefused) {
    struct Case {
        const char *name;
        Bytes info;
        DibStatus status;
    };
    Bytes tiny{40, 0, 0};
    Bytes size20 = InfoHeader(1, 1, 24);
    // The size field is stored low byte first, so changing its first byte is enough to turn 40
    // into 20.
    size20[0] = 20;
    Bytes cut = InfoHeader(1, 1, 24);
    cut.resize(30);
    // The size cases reach different limits. 2^31 - 1 squared at 32 bits is close to 2^67 bits,
    // more than 64-bit arithmetic holds. 2^14 by 2^14 is 2^28 pixels, while a single row of 2^21
    // pixels is refused for its width alone. INT32_MIN is a height whose sign cannot be flipped in
    // 32 bits.
    std::vector<Case> cases = {
        {"three bytes", tiny, DibStatus::kTruncated},
        {"header size 20", size20, DibStatus::kBadHeader},
        {"header cut short", cut, DibStatus::kTruncated},
        {"zero width", InfoHeader(0, 1, 24), DibStatus::kBadHeader},
        {"negative width", InfoHeader(-5, 1, 24), DibStatus::kBadHeader},
        {"zero height", InfoHeader(1, 0, 24), DibStatus::kBadHeader},
        {"INT32_MIN height", InfoHeader(1, INT32_MIN, 24), DibStatus::kBadHeader},
        {"0 bits per pixel", InfoHeader(1, 1, 0), DibStatus::kBadHeader},
        {"7 bits per pixel", InfoHeader(1, 1, 7), DibStatus::kBadHeader},
        {"RLE8 at 24 bits", InfoHeader(1, 1, 24, 1), DibStatus::kBadHeader},
        {"RLE4 at 8 bits", InfoHeader(1, 1, 8, 2), DibStatus::kBadHeader},
        {"top-down RLE", InfoHeader(4, -1, 8, 1), DibStatus::kBadHeader},
        {"bit fields at 24 bits", InfoHeader(1, 1, 24, 3), DibStatus::kBadHeader},
        {"bit fields without masks", InfoHeader(1, 1, 16, 3), DibStatus::kTruncated},
        {"unknown compression", InfoHeader(1, 1, 24, 99), DibStatus::kBadHeader},
        {"JPEG", InfoHeader(1, 1, 0, 4), DibStatus::kBadHeader},
        {"JPEG at 24 bits", InfoHeader(1, 1, 24, 4), DibStatus::kUnsupported},
        {"huge width x height", InfoHeader(0x7FFFFFFF, 0x7FFFFFFF, 32), DibStatus::kTooLarge},
        {"over the pixel budget", InfoHeader(1 << 14, 1 << 14, 1), DibStatus::kTooLarge},
        {"width past the dimension budget", InfoHeader(1 << 21, 1, 1), DibStatus::kTooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DibFormat f;
        EXPECT_EQ(ParseDibHeader(View(c.info), 0, &f), c.status);
        DecodedDib d;
        // With no pixel bytes given, the status must still be the one the header check reports,
        // and nothing may be left in the output.
        EXPECT_EQ(DecodeDib(View(c.info), ByteView{}, 0, nullptr, &d), c.status);
        EXPECT_TRUE(d.pixels.empty());
    }
}

TEST(DibDecode, LayoutOfThePackedForm) {
    struct Case {
        const char *name;
        Bytes info;
        uint32_t usage;
        uint64_t infoBytes, bitsBytes;
    };
    // Table entries take four bytes, or two with usage 1: 16 indices make 32. Nine pixels of 4
    // bits need 5 bytes, padded to 8. RLE rows have no fixed length, so there the size, 77, is
    // taken from the header.
    std::vector<Case> cases = {
        {"8 bit, full table", InfoHeader(3, 2, 8), 0, 40 + 1024, 8},
        {"8 bit, 300 colours used is capped", InfoHeader(3, 2, 8, 0, 300), 0, 40 + 1024, 8},
        {"4 bit, 5 colours", InfoHeader(9, 1, 4, 0, 5), 0, 40 + 20, 8},
        {"4 bit palette indices", InfoHeader(9, 1, 4), 1, 40 + 32, 8},
        {"16 bit bit fields", InfoHeader(1, 1, 16, 3), 0, 52, 4},
        {"24 bit with an optimisation table", InfoHeader(1, 1, 24, 0, 2), 0, 48, 4},
        {"RLE8 size from the header", InfoHeader(1, 1, 8, 1, 1, 77), 0, 44, 77},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.info.resize(c.info.size() + 16, 0);  // room for the masks
        DibFormat f;
        // Parsing works out the layout without the colour table being present: the 8-bit cases
        // pass 56 bytes and still report 1064.
        ASSERT_EQ(ParseDibHeader(View(c.info), c.usage, &f), DibStatus::kOk);
        EXPECT_EQ(f.infoBytes, c.infoBytes);
        EXPECT_EQ(f.bitsBytes, c.bitsBytes);
    }
}

}  // namespace
}  // namespace zeph

namespace zeph {
namespace {

// Seeded random headers near the valid ranges with random pixel bytes: every
// decode either refuses cleanly or gives width x height pixels, and never
// reads outside the views (the sanitizer build checks that).
TEST(DibDecode, RandomHeadersAndStreamsStayInBounds) {
    // A fixed seed, so a failure can be run again.
    std::mt19937 rng(7);
    const uint16_t depths[] = {0, 1, 2, 4, 7, 8, 16, 24, 32, 33};
    const uint32_t compressions[] = {0, 1, 2, 3, 6, 4, 9};
    const uint32_t sizes[] = {12, 40, 52, 56, 108, 124, 39, 200};
    int decoded = 0;
    for (int iter = 0; iter < 3000; ++iter) {
        Bytes info;
        uint32_t size = sizes[rng() % 8];
        if (size == 12) {
            Put32(info, 12);
            Put16(info, rng() % 40);
            Put16(info, rng() % 40);
            Put16(info, 1);
            Put16(info, depths[rng() % 10]);
        } else {
            // The cast comes before the subtraction so that the result can go negative: widths run
            // from -2 to 37 and heights from -40 to 39.
            int32_t w = static_cast<int32_t>(rng() % 40) - 2;
            int32_t h = static_cast<int32_t>(rng() % 80) - 40;
            if (rng() % 50 == 0) h = INT32_MIN;
            info = InfoHeader(w, h, depths[rng() % 10], compressions[rng() % 7], rng() % 300,
                              rng() % 2 ? rng() % 400 : 0);
            info[0] = static_cast<uint8_t>(size);
            // Never shorter than the 40 bytes already written, even when the claimed size is 39,
            // with up to 1099 more for masks and tables.
            info.resize(std::max<size_t>(info.size(), size) + rng() % 1100, 0);
            for (size_t i = 40; i < info.size(); ++i) info[i] = static_cast<uint8_t>(rng());
        }
        // One header in four is cut at a random point, from empty to its full length.
        if (rng() % 4 == 0) info.resize(rng() % (info.size() + 1));
        Bytes bits(rng() % 3000);
        // Extra zeros make RLE escapes more frequent than even random bytes would.
        for (uint8_t &b : bits) b = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng());
        // Copies of exactly the right length, so an overrun shows up under the sanitizer.
        std::vector<uint8_t> infoCopy(info), bitsCopy(bits);
        DecodedDib d;
        uint32_t usage = rng() % 3;
        DibStatus st = DecodeDib(View(infoCopy), View(bitsCopy), usage, nullptr, &d);
        if (st == DibStatus::kOk) {
            ++decoded;
            ASSERT_EQ(d.pixels.size(), static_cast<size_t>(d.width) * d.height);
        }
        Bytes packed = Cat(info, bits);
        // The result is ignored, since this call is made only for its memory accesses, with table
        // and pixels now found inside one buffer.
        DecodePackedDib(View(packed), usage, nullptr, &d);
    }
    EXPECT_GT(decoded, 100);  // the generator reaches the decoders, not only the header checks
}

}  // namespace
}  // namespace zeph
