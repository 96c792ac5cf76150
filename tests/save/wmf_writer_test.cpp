// The WMF raster writer's file, byte by byte, and its failure paths.
#include <gtest/gtest.h>
#include "save_fixture.h"

namespace {

// Covers the fixed 68 bytes that open each file: a 22-byte placeable header, the 18-byte metafile
// header and 28 bytes of mapping records. mtSize, mtNoObjects and mtMaxRecord, at 28 to 37, are
// left to the callers because they depend on the image. The checksum is the XOR of the ten 16-bit
// words before it. The key alone gives 0xCDD7 ^ 0x9AC6 = 0x5711, so 100 by 50 at 96 per inch gives
// 0x5711 ^ 100 ^ 50 ^ 96 = 0x5727.
void ExpectPlaceableAndMapping(const std::vector<uint8_t> &f, uint32_t w, uint32_t h, uint32_t inch,
                               uint32_t checksum) {
    ExpectFields(f, {{0, 32, 0x9AC6CDD7, "key"}, {4, 16, 0, "hmf"}, {6, 16, 0, "left"}, {8, 16, 0, "top"},
                     {10, 16, w, "right"}, {12, 16, h, "bottom"}, {14, 16, inch, "inch"},
                     {16, 32, 0, "reserved"}, {20, 16, checksum, "checksum"},
                     {22, 16, 1, "mtType"}, {24, 16, 9, "mtHeaderSize"}, {26, 16, 0x0300, "mtVersion"},
                     {38, 16, 0, "mtNoParameters"},
                     {40, 32, 4, "META_SETMAPMODE rdSize"}, {44, 16, 0x0103, "rdFunction"}, {46, 16, 8, "mode"},
                     {48, 32, 5, "META_SETWINDOWORG rdSize"}, {52, 16, 0x020B, "rdFunction"},
                     {54, 16, 0, "y"}, {56, 16, 0, "x"},
                     {58, 32, 5, "META_SETWINDOWEXT rdSize"}, {62, 16, 0x020C, "rdFunction"},
                     {64, 16, h, "height first"}, {66, 16, w, "then width"}});
}

// Offsets here count from the start of the record, and at moves them to its place in the file. The
// part checked is 68 bytes: 6 of record header, 22 of parameters and a 40-byte bitmap header. The
// colour table, if there is one, and then the rows follow it. words is the length of the whole
// record in 16-bit units, table and rows included.
void ExpectStretchDib(const std::vector<uint8_t> &f, size_t at, uint32_t words, uint32_t w, uint32_t h,
                      uint32_t bits, uint32_t sizeImage, uint32_t colors) {
    ExpectFields(f, {{0, 32, words, "rdSize"}, {4, 16, 0x0F43, "rdFunction"},
                     {6, 16, 0x0020, "rop low"}, {8, 16, 0x00CC, "rop high"}, {10, 16, 0, "usage"},
                     {12, 16, h, "srcHeight"}, {14, 16, w, "srcWidth"}, {16, 16, 0, "srcY"}, {18, 16, 0, "srcX"},
                     {20, 16, h, "destHeight"}, {22, 16, w, "destWidth"}, {24, 16, 0, "destY"}, {26, 16, 0, "destX"},
                     {28, 32, 40, "biSize"}, {32, 32, w, "biWidth"}, {36, 32, h, "biHeight"},
                     {40, 16, 1, "biPlanes"}, {42, 16, bits, "biBitCount"}, {44, 32, 0, "biCompression"},
                     {48, 32, sizeImage, "biSizeImage"}, {52, 32, 0, "biXPelsPerMeter"},
                     {56, 32, 0, "biYPelsPerMeter"}, {60, 32, colors, "biClrUsed"},
                     {64, 32, colors, "biClrImportant"}},
                 at);
}

}  // namespace

class WmfWriterTest : public SaveFixture {};

TEST_F(WmfWriterTest, TwentyFourBitFileMatchesTheLayout) {
    host.SetConverted(100, 50, 24, 300, 0, 96);
    ASSERT_EQ(Save(FLT_FORMAT_WMF, 24), FLT_SUCCESS);
    const std::vector<uint8_t> &f = Out();
    // 68 opening bytes, 68 of record head, 50 rows of 300 bytes and a 6-byte end record make
    // 15142.
    ASSERT_EQ(f.size(), 15142u);
    ExpectPlaceableAndMapping(f, 100, 50, 96, 0x5727);
    ExpectFields(f, {{28, 32, 7560, "mtSize"}, {32, 16, 0, "mtNoObjects"}, {34, 32, 7534, "mtMaxRecord"}});
    ExpectStretchDib(f, 68, 7534, 100, 50, 24, 15000, 0);
    ExpectFields(f, {{15136, 32, 3, "META_EOF rdSize"}, {15140, 16, 0, "rdFunction"}});
    // mtSize counts 16-bit words and leaves out the placeable header, hence the 22: 22 + 2 * 7560
    // = 15142.
    EXPECT_EQ(f.size(), 22 + 2 * U32At(f, 28));
    EXPECT_EQ(f[136], FakeHost::RowByte(0, 0)) << "bottom row first";
    // The last byte of the last row; rows follow each other at the full stride of 300, with
    // nothing between them.
    EXPECT_EQ(f[136 + 300 * 49 + 299], FakeHost::RowByte(49, 299));
}

TEST_F(WmfWriterTest, EightBitFilesMatchTheTable) {
    struct Case {
        int32_t Width, BytesPerLine, Colors;
        uint32_t MtSize, MaxRecord, FileBytes;
    };
    // The middle case has a width that is no multiple of four, so its rows take 104 bytes and the
    // sizes must follow the stride, not the width. File bytes are 166 + 8 * colours + 50 * stride,
    // since each colour is stored twice at four bytes: 166 + 2048 + 5000 = 7214 for the first
    // case.
    const Case cases[] = {{100, 100, 256, 3596, 3046, 7214},
                          {101, 104, 256, 3696, 3146, 7414},
                          {100, 100, 16, 72 + 64 + 2500, 2500 + 32 + 34, 166 + 128 + 5000}};
    for (const Case &c : cases) {
        FakeHost fresh;
        fresh.ExpectSource = &source;
        fresh.SetConverted(c.Width, 50, 8, c.BytesPerLine, c.Colors, 96);
        ASSERT_EQ(Save(FLT_FORMAT_WMF, 8), FLT_SUCCESS);
        const std::vector<uint8_t> &f = fresh.Disk[name];
        SCOPED_TRACE(::testing::Message() << c.Width << " wide, " << c.Colors << " colours");
        ASSERT_EQ(f.size(), c.FileBytes);
        const uint32_t n = static_cast<uint32_t>(c.Colors);
        const uint32_t w = static_cast<uint32_t>(c.Width);
        ExpectPlaceableAndMapping(f, w, 50, 96, 0x5711 ^ w ^ 50 ^ 96);
        // The palette group sits between the mapping records and the bitmap. Creating takes 10 +
        // 4n bytes, selecting 8 and realizing 6, so the bitmap record starts at 68 + 24 + 4n. The
        // created palette is the file's one object, selected as index 0.
        ExpectFields(f, {{28, 32, c.MtSize, "mtSize"}, {32, 16, 1, "mtNoObjects"},
                         {34, 32, c.MaxRecord, "mtMaxRecord"},
                         {68, 32, 2 * n + 5, "META_CREATEPALETTE rdSize"}, {72, 16, 0x00F7, "rdFunction"},
                         {74, 16, 0x0300, "version"}, {76, 16, n, "entries"},
                         {78 + 4 * n, 32, 4, "META_SELECTPALETTE rdSize"}, {82 + 4 * n, 16, 0x0234, "rdFunction"},
                         {84 + 4 * n, 16, 0, "object index"},
                         {86 + 4 * n, 32, 3, "META_REALIZEPALETTE rdSize"}, {90 + 4 * n, 16, 0x0035, "rdFunction"}});
        const size_t stretchAt = 92 + 4 * n;
        ExpectStretchDib(f, stretchAt, c.MaxRecord, w, 50, 8, 50u * c.BytesPerLine, n);
        const size_t eofAt = 160 + 8 * n + 50u * c.BytesPerLine;
        ExpectFields(f, {{eofAt, 32, 3, "META_EOF rdSize"}, {eofAt + 4, 16, 0, "rdFunction"}});
        EXPECT_EQ(f.size(), 22 + 2 * c.MtSize);
        for (uint32_t i = 0; i < n; ++i) {
            // Both copies of a colour are checked because their byte orders are opposite: entry 1
            // is FE 54 01 00 in the logical palette but 01 54 FE 00 in the bitmap's table.
            const size_t logical = 78 + 4 * i, table = stretchAt + 68 + 4 * i;
            ASSERT_EQ(f[logical], 255 - i);  // red, green, blue, flags 0
            ASSERT_EQ(f[logical + 1], i ^ 0x55);
            ASSERT_EQ(f[logical + 2], i);
            ASSERT_EQ(f[logical + 3], 0);
            ASSERT_EQ(f[table], i);  // blue, green, red, 0
            ASSERT_EQ(f[table + 1], i ^ 0x55);
            ASSERT_EQ(f[table + 2], 255 - i);
            ASSERT_EQ(f[table + 3], 0);
        }
        EXPECT_EQ(f[stretchAt + 68 + 4 * n], FakeHost::RowByte(0, 0));
        EXPECT_EQ(fresh.PeakLiveBytes, 2048) << "the scratch buffer is all the writer allocates";
    }
}

TEST_F(WmfWriterTest, PaletteEntryByteOrders) {
    host.SetConverted(100, 50, 8, 100, 256);
    // Entry 7 lies 28 bytes into either table. Its fourth byte is set to 0x99 to show that the
    // writer puts zero there in both copies instead of passing it on.
    uint8_t *entry = &host.Palette[FLT_PALETTE_ENTRY_OFFSET + 4 * 7];
    entry[0] = 0x10, entry[1] = 0x20, entry[2] = 0x30, entry[3] = 0x99;
    ASSERT_EQ(Save(FLT_FORMAT_WMF, 8), FLT_SUCCESS);
    const std::vector<uint8_t> &f = Out();
    const size_t logical = 78 + 28, table = 92 + 1024 + 68 + 28;
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + logical, f.begin() + logical + 4),
              (std::vector<uint8_t>{0x30, 0x20, 0x10, 0x00}));
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + table, f.begin() + table + 4),
              (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x00}));
}

// The palette records and the colour table depend on the colour count alone. With 16 colours they
// add 64 + 24 and 64 bytes even to a 24-bit file, and with none the bitmap record moves up to
// offset 68.
TEST_F(WmfWriterTest, PaletteGroupFollowsTheColourCountWhateverTheDepth) {
    host.SetConverted(100, 50, 24, 300, 16);
    ASSERT_EQ(Save(FLT_FORMAT_WMF, 24), FLT_SUCCESS);
    const std::vector<uint8_t> &f = Out();
    ASSERT_EQ(f.size(), 166u + 128 + 15000);
    ExpectFields(f, {{32, 16, 1, "mtNoObjects"}, {68, 32, 37, "META_CREATEPALETTE rdSize"}});
    ExpectStretchDib(f, 92 + 64, 7500 + 32 + 34, 100, 50, 24, 15000, 16);

    // And an 8-bit image without colours has none.
    FakeHost fresh;
    fresh.ExpectSource = &source;
    fresh.SetConverted(100, 50, 8, 100, 0);
    ASSERT_EQ(Save(FLT_FORMAT_WMF, 8), FLT_SUCCESS);
    EXPECT_EQ(fresh.Disk[name].size(), 142u + 5000);
    ExpectFields(fresh.Disk[name], {{32, 16, 0, "mtNoObjects"}, {68, 32, 2500 + 34, "META_STRETCHDIB rdSize"}});
}

TEST_F(WmfWriterTest, ResolutionGoesIntoThePlaceableHeader) {
    // 65535 is the largest value the 16-bit field holds; the checksum has to change with the
    // resolution too.
    for (int32_t inch : {1, 72, 300, 1440, 65535}) {
        FakeHost fresh;
        fresh.ExpectSource = &source;
        fresh.SetConverted(100, 50, 24, 300, 0, inch);
        ASSERT_EQ(Save(FLT_FORMAT_WMF, 24), FLT_SUCCESS);
        const uint32_t u = static_cast<uint32_t>(inch);
        ExpectFields(fresh.Disk[name], {{14, 16, u, "inch"}, {20, 16, 0x5711 ^ 100 ^ 50 ^ u, "checksum"}});
    }
}

TEST_F(WmfWriterTest, HeaderIsRewrittenInPlaceAtTheEnd) {
    ASSERT_EQ(Save(FLT_FORMAT_WMF, 24), FLT_SUCCESS);
    const std::vector<std::string> &log = host.Log;
    auto first = std::find(log.begin(), log.end(), "Write 22");
    ASSERT_NE(first, log.end());
    // A seek by 0 from the current position moves nothing; it asks where the metafile header
    // starts, so that the writer can return there.
    EXPECT_EQ(*(first + 1), "Seek 0 1");
    EXPECT_EQ(*(first + 2), "Write 18");
    ASSERT_GE(log.size(), 5u);
    // The sizes are known only once the records are out, so the writer goes back to absolute
    // offset 22 and writes the same 18 bytes again.
    EXPECT_EQ(log[log.size() - 5], "Seek 22 0");
    EXPECT_EQ(log[log.size() - 4], "Write 18");
}

TEST_F(WmfWriterTest, EveryShortWriteStopsTheWriterAtOnce) {
    for (int bits : {8, 24}) {
        int total;
        {
            // A run without failures counts the writes, which gives the loop below its upper
            // bound. The source height set here stays in force for the failing runs, which need
            // the same three rows.
            FakeHost probe;
            probe.ExpectSource = &source;
            probe.SetConverted(10, 3, bits, bits == 8 ? 12 : 32, bits == 8 ? 256 : 0);
            source.Height = 3;
            ASSERT_EQ(Save(FLT_FORMAT_WMF, bits), FLT_SUCCESS);
            total = probe.Writes;
        }
        // Placeable, header, three mapping records, [palette group], head, 3 rows, EOF, header.
        EXPECT_EQ(total, bits == 8 ? 14 : 11);
        // Each write in turn is made to fail, so every step of the writer has its error path taken
        // once. Whatever the step, the file must still be ended and closed once and no memory
        // kept.
        for (int k = 1; k <= total; ++k) {
            FakeHost fresh;
            fresh.ExpectSource = &source;
            fresh.SetConverted(10, 3, bits, bits == 8 ? 12 : 32, bits == 8 ? 256 : 0);
            fresh.FailWriteCall = k;
            EXPECT_EQ(Save(FLT_FORMAT_WMF, bits), FLT_ERR_WRITE) << "write " << k;
            EXPECT_EQ(fresh.Writes, k) << "nothing written after write " << k;
            EXPECT_EQ(fresh.Ends, 1);
            EXPECT_EQ(fresh.Closes, 1);
            EXPECT_EQ(fresh.LiveBytes, 0);
            const std::vector<uint8_t> &f = fresh.Disk[name];
            // From the third write on, the provisional header is on disk, and until the last write
            // nothing has replaced it. It counts only itself: 18 bytes are 9 words, with no
            // objects and no largest record. The second and last writes are left out because there
            // the header itself is what fails.
            if (k > 2 && k < total) {
                ExpectFields(f, {{28, 32, 9, "mtSize"}, {32, 16, 0, "mtNoObjects"}, {34, 32, 0, "mtMaxRecord"}});
                EXPECT_EQ(U32At(f, 0), 0x9AC6CDD7u);
            }
        }
    }
}

TEST_F(WmfWriterTest, LostHeaderPositionIsAWriteFailure) {
    // The first seek is the position query, made before the metafile header is written, so the
    // file ends after 22 bytes.
    host.FailSeekCall = 1;
    EXPECT_EQ(Save(FLT_FORMAT_WMF, 24), FLT_ERR_WRITE);
    EXPECT_EQ(Out().size(), 22u) << "only the placeable header";
    FakeHost fresh;
    fresh.ExpectSource = &source;
    fresh.SetConverted(100, 50, 24, 300, 0);
    // The second seek is the return to the header. The records are written by then, but the header
    // keeps its provisional size of 9 words.
    fresh.FailSeekCall = 2;
    EXPECT_EQ(Save(FLT_FORMAT_WMF, 24), FLT_ERR_WRITE);
    ExpectFields(fresh.Disk[name], {{28, 32, 9, "mtSize"}});
}
