// The EMF raster writer's file, byte by byte, and its failure paths.
#include <gtest/gtest.h>
#include "save_fixture.h"

namespace {

// The fixed records between the header and EMR_STRETCHDIBITS for a W x H
// picture.
void ExpectMappingRecords(const std::vector<uint8_t> &f, uint32_t w, uint32_t h) {
    // Each entry gives offset, width in bits, expected value and name. The five records fill bytes
    // 100 to 175, one of 12 bytes and four of 16, so the picture record starts at 176. Window and
    // viewport have the same extents, which maps one logical unit to one device unit.
    ExpectFields(f, {{100, 32, 17, "EMR_SETMAPMODE"}, {104, 32, 12, "nSize"}, {108, 32, 8, "MM_ANISOTROPIC"},
                     {112, 32, 12, "EMR_SETVIEWPORTORGEX"}, {116, 32, 16, "nSize"}, {120, 32, 0, "x"}, {124, 32, 0, "y"},
                     {128, 32, 11, "EMR_SETVIEWPORTEXTEX"}, {132, 32, 16, "nSize"}, {136, 32, w, "cx"}, {140, 32, h, "cy"},
                     {144, 32, 10, "EMR_SETWINDOWORGEX"}, {148, 32, 16, "nSize"}, {152, 32, 0, "x"}, {156, 32, 0, "y"},
                     {160, 32, 9, "EMR_SETWINDOWEXTEX"}, {164, 32, 16, "nSize"}, {168, 32, w, "cx"}, {172, 32, h, "cy"}});
}

// The header as first written describes only itself, 100 bytes and one record, with no palette
// even for an 8-bit save. The true totals are known to the file only once the header is written
// again at the end, so finding these values means the save did not finish.
void ExpectProvisionalHeader(const std::vector<uint8_t> &f) {
    ExpectFields(f, {{0, 32, 1, "iType"}, {48, 32, 100, "nBytes"}, {52, 32, 1, "nRecords"},
                     {68, 32, 0, "nPalEntries"}});
}

}  // namespace

class EmfWriterTest : public SaveFixture {};

TEST_F(EmfWriterTest, TwentyFourBitFileMatchesTheLayout) {
    host.SetConverted(100, 50, 24, 300, 0);
    ASSERT_EQ(Save(FLT_FORMAT_EMF, 24), FLT_SUCCESS);
    const std::vector<uint8_t> &f = Out();
    // 296 bytes up to the pixels, 50 rows of 300, and an end record of 20.
    ASSERT_EQ(f.size(), 15316u);
    // The eight records are the header, five mapping records, the picture and the end record. The
    // frame is in hundredths of a millimetre: 320 * 100 / 1024 is cut to 31 per pixel, giving 31 *
    // 100 = 3100 and 31 * 50 = 1550.
    ExpectFields(f, {{0, 32, 1, "iType"}, {4, 32, 100, "nSize"},
                     {8, 32, 0, "rclBounds.left"}, {12, 32, 0, "rclBounds.top"},
                     {16, 32, 100, "rclBounds.right"}, {20, 32, 50, "rclBounds.bottom"},
                     {24, 32, 0, "rclFrame.left"}, {28, 32, 0, "rclFrame.top"},
                     {32, 32, 3100, "rclFrame.right"}, {36, 32, 1550, "rclFrame.bottom"},
                     {40, 32, 0x464D4520, "dSignature"}, {44, 32, 0x10000, "nVersion"},
                     {48, 32, 15316, "nBytes"}, {52, 32, 8, "nRecords"}, {56, 16, 1, "nHandles"},
                     {58, 16, 0, "sReserved"}, {60, 32, 0, "nDescription"}, {64, 32, 0, "offDescription"},
                     {68, 32, 0, "nPalEntries"}, {72, 32, 1024, "szlDevice.cx"}, {76, 32, 768, "szlDevice.cy"},
                     {80, 32, 320, "szlMillimeters.cx"}, {84, 32, 240, "szlMillimeters.cy"},
                     {88, 32, 0, "cbPixelFormat"}, {92, 32, 0, "offPixelFormat"}, {96, 32, 0, "bOpenGL"}});
    ExpectMappingRecords(f, 100, 50);
    // Offsets are relative to the start of the record, passed as the last argument, 176. The
    // record's size of 15120 is its head of 80, the bitmap header of 40 and 15000 bytes of pixels,
    // which puts the end record at 176 + 15120 = 15296.
    ExpectFields(f, {{0, 32, 81, "iType"}, {4, 32, 15120, "nSize"},
                     {8, 32, 0, "rclBounds.left"}, {12, 32, 0, "rclBounds.top"},
                     {16, 32, 100, "rclBounds.right"}, {20, 32, 50, "rclBounds.bottom"},
                     {24, 32, 0, "xDest"}, {28, 32, 0, "yDest"}, {32, 32, 0, "xSrc"}, {36, 32, 0, "ySrc"},
                     {40, 32, 100, "cxSrc"}, {44, 32, 50, "cySrc"}, {48, 32, 80, "offBmiSrc"},
                     {52, 32, 40, "cbBmiSrc"}, {56, 32, 120, "offBitsSrc"}, {60, 32, 15000, "cbBitsSrc"},
                     {64, 32, 0, "iUsageSrc"}, {68, 32, 0x00CC0020, "dwRop"},
                     {72, 32, 100, "cxDest"}, {76, 32, 50, "cyDest"},
                     {80, 32, 40, "biSize"}, {84, 32, 100, "biWidth"}, {88, 32, 50, "biHeight"},
                     {92, 16, 1, "biPlanes"}, {94, 16, 24, "biBitCount"}, {96, 32, 0, "biCompression"},
                     {100, 32, 15000, "biSizeImage"}, {104, 32, 0, "biXPelsPerMeter"},
                     {108, 32, 0, "biYPelsPerMeter"}, {112, 32, 0, "biClrUsed"}, {116, 32, 0, "biClrImportant"}},
                 176);
    ExpectFields(f, {{0, 32, 14, "EMR_EOF"}, {4, 32, 20, "nSize"}, {8, 32, 0, "nPalEntries"},
                     {12, 32, 0, "offPalEntries"}, {16, 32, 20, "nSizeLast"}},
                 15296);
    // The pixels start at 176 + 120 = 296. The second check reads byte 15295, the last one before
    // the end record, so together they catch a shifted, short or reversed run of rows.
    EXPECT_EQ(f[296], FakeHost::RowByte(0, 0)) << "bottom row first";
    EXPECT_EQ(f[296 + 300 * 49 + 299], FakeHost::RowByte(49, 299));
}

TEST_F(EmfWriterTest, EightBitFilesMatchTheTable) {
    struct Case {
        int32_t Width, BytesPerLine, Colors;
        uint32_t CbBmi, OffBits, StretchSize, EofAt, FileBytes;
    };
    // The columns follow from one another. For the first case CbBmi is 40 + 4 * 256 = 1064,
    // OffBits 80 + 1064 = 1144, StretchSize 1144 + 50 * 100 = 6144, EofAt 176 + 6144 = 6320 and
    // FileBytes 6320 + 1044 = 7364. The second case pads 101 pixels to 104, and the third has a
    // table of only 16 colours.
    const Case cases[] = {{100, 100, 256, 1064, 1144, 6144, 6320, 7364},
                          {101, 104, 256, 1064, 1144, 6344, 6520, 7564},
                          {100, 100, 16, 104, 184, 5184, 5360, 6404}};
    for (const Case &c : cases) {
        FakeHost fresh;
        fresh.ExpectSource = &source;
        fresh.SetConverted(c.Width, 50, 8, c.BytesPerLine, c.Colors);
        ASSERT_EQ(Save(FLT_FORMAT_EMF, 8), FLT_SUCCESS);
        const std::vector<uint8_t> &f = fresh.Disk[name];
        SCOPED_TRACE(::testing::Message() << c.Width << " wide, " << c.Colors << " colours");
        ASSERT_EQ(f.size(), c.FileBytes);
        // The header counts the 256 entries of the end-of-file palette, not the colour table, so
        // it says 256 for the 16 colour case too.
        ExpectFields(f, {{16, 32, static_cast<uint32_t>(c.Width), "rclBounds.right"},
                         {32, 32, 31u * c.Width, "rclFrame.right"}, {48, 32, c.FileBytes, "nBytes"},
                         {52, 32, 8, "nRecords"}, {56, 16, 1, "nHandles"}, {68, 32, 256, "nPalEntries"}});
        ExpectFields(f, {{4, 32, c.StretchSize, "nSize"}, {52, 32, c.CbBmi, "cbBmiSrc"},
                         {56, 32, c.OffBits, "offBitsSrc"}, {60, 32, 50u * c.BytesPerLine, "cbBitsSrc"},
                         {84, 32, static_cast<uint32_t>(c.Width), "biWidth"}, {94, 16, 8, "biBitCount"},
                         {100, 32, 50u * c.BytesPerLine, "biSizeImage"},
                         {112, 32, static_cast<uint32_t>(c.Colors), "biClrUsed"},
                         {116, 32, static_cast<uint32_t>(c.Colors), "biClrImportant"}},
                     176);
        // The closing size field comes after the palette, at 16 + 4 * 256 = 1040, so that a reader
        // can find the record's start from the end of the file.
        ExpectFields(f, {{0, 32, 14, "EMR_EOF"}, {4, 32, 1044, "nSize"}, {8, 32, 256, "nPalEntries"},
                         {12, 32, 16, "offPalEntries"}, {1040, 32, 1044, "nSizeLast"}},
                     c.EofAt);
        // Colour table entries as the host gave them, fourth byte included.
        for (int i = 0; i < c.Colors; ++i) {
            // The colour table follows the 40 byte bitmap header, and the expected bytes are the
            // pattern FakeHost fills its palette with. Entry 7 is 0x07, 0x52, 0xF8, 0x99.
            const size_t at = 296 + 4 * i;
            ASSERT_EQ(f[at], i);
            ASSERT_EQ(f[at + 1], i ^ 0x55);
            ASSERT_EQ(f[at + 2], 255 - i);
            ASSERT_EQ(f[at + 3], 0x99);
        }
        // The end-of-file palette always has all 256: red, green, blue, 0.
        for (int i = 0; i < 256; ++i) {
            const size_t at = c.EofAt + 16 + 4 * i;
            ASSERT_EQ(f[at], 255 - i);
            ASSERT_EQ(f[at + 1], i ^ 0x55);
            ASSERT_EQ(f[at + 2], i);
            ASSERT_EQ(f[at + 3], 0);
        }
        // For 256 colours the peak is 2048 + 1064 = 3112 bytes. This leaves no room for a copy of
        // the picture, so rows have to be written as they come.
        EXPECT_EQ(fresh.PeakLiveBytes, 2048 + c.CbBmi) << "scratch plus one information block";
    }
}

TEST_F(EmfWriterTest, PaletteEntryByteOrders) {
    host.SetConverted(100, 50, 8, 100, 256);
    // Four different bytes in one entry make any swap visible, which a grey entry would hide.
    // Entry 7 lies 28 bytes into each palette.
    uint8_t *entry = &host.Palette[FLT_PALETTE_ENTRY_OFFSET + 4 * 7];
    entry[0] = 0x10, entry[1] = 0x20, entry[2] = 0x30, entry[3] = 0x99;
    ASSERT_EQ(Save(FLT_FORMAT_EMF, 8), FLT_SUCCESS);
    const std::vector<uint8_t> &f = Out();
    const std::vector<uint8_t> table(f.begin() + 296 + 28, f.begin() + 296 + 32);
    // 6320 is where the end record starts for 256 colours and rows of 100 bytes, and its palette
    // begins 16 bytes in.
    const std::vector<uint8_t> eof(f.begin() + 6320 + 16 + 28, f.begin() + 6320 + 16 + 32);
    EXPECT_EQ(table, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x99}));
    EXPECT_EQ(eof, (std::vector<uint8_t>{0x30, 0x20, 0x10, 0x00}));
}

TEST_F(EmfWriterTest, TwentyFourBitSaveWithAPaletteWritesTheTableButNoEofPalette) {
    host.SetConverted(100, 50, 24, 300, 16);
    ASSERT_EQ(Save(FLT_FORMAT_EMF, 24), FLT_SUCCESS);
    const std::vector<uint8_t> &f = Out();
    // The 16 entries add 64 bytes between the bitmap header and the pixels, moving the pixels and
    // the end record on by as much.
    ASSERT_EQ(f.size(), 316u + 64 + 15000);
    ExpectFields(f, {{68, 32, 0, "nPalEntries"}, {48, 32, 316 + 64 + 15000, "nBytes"}});
    ExpectFields(f, {{52, 32, 104, "cbBmiSrc"}, {56, 32, 184, "offBitsSrc"}, {112, 32, 16, "biClrUsed"}}, 176);
    ExpectFields(f, {{0, 32, 14, "EMR_EOF"}, {4, 32, 20, "nSize"}, {12, 32, 0, "offPalEntries"}},
                 296 + 64 + 15000);
}

TEST_F(EmfWriterTest, EofFormFollowsTheRequestedDepthNotTheConvertedImage) {
    // The host hands back a 24-bit image for an 8-bit request.
    host.SetConverted(100, 50, 24, 300, 0);
    ASSERT_EQ(Save(FLT_FORMAT_EMF, 8), FLT_SUCCESS);
    const std::vector<uint8_t> &f = Out();
    // The pixels keep the 15000 bytes of the 24-bit image, while the end record has the 1044 bytes
    // of an 8-bit save.
    ASSERT_EQ(f.size(), 296u + 15000 + 1044);
    ExpectFields(f, {{68, 32, 256, "nPalEntries"}});
    ExpectFields(f, {{4, 32, 1044, "nSize"}, {8, 32, 256, "nPalEntries"}}, 296 + 15000);
}

TEST_F(EmfWriterTest, FrameDividesBeforeItMultiplies) {
    struct Case {
        int32_t Caps[4];
        uint32_t Right, Bottom;
    };
    // In the second case 508 * 100 / 1920 is cut to 26, so the right edge is 2600. Multiplying by
    // the width first would give 2645. In the third a pixel is under a hundredth of a millimetre,
    // so the frame becomes empty and the save still succeeds.
    const Case cases[] = {{{320, 240, 1024, 768}, 3100, 1550},   // 31.25 and 31.25 truncated
                          {{508, 286, 1920, 1080}, 2600, 1300},  // 26.45..., 26.48...
                          {{1, 1, 1000, 1000}, 0, 0}};
    for (const Case &c : cases) {
        FakeHost fresh;
        fresh.ExpectSource = &source;
        fresh.SetConverted(100, 50, 24, 300, 0);
        std::copy(c.Caps, c.Caps + 4, fresh.DeviceCaps);
        ASSERT_EQ(Save(FLT_FORMAT_EMF, 24), FLT_SUCCESS);
        const std::vector<uint8_t> &f = fresh.Disk[name];
        ExpectFields(f, {{32, 32, c.Right, "rclFrame.right"}, {36, 32, c.Bottom, "rclFrame.bottom"},
                         {72, 32, static_cast<uint32_t>(c.Caps[2]), "szlDevice.cx"},
                         {76, 32, static_cast<uint32_t>(c.Caps[3]), "szlDevice.cy"},
                         {80, 32, static_cast<uint32_t>(c.Caps[0]), "szlMillimeters.cx"},
                         {84, 32, static_cast<uint32_t>(c.Caps[1]), "szlMillimeters.cy"}});
    }
}

TEST_F(EmfWriterTest, ReferenceDeviceIsReadBeforeAnythingIsWritten) {
    ASSERT_EQ(Save(FLT_FORMAT_EMF, 24), FLT_SUCCESS);
    // The four capabilities are the device's size in millimetres and then in pixels. "Seek 0 1"
    // moves by nothing from the current position, which is how the writer learns where its header
    // will lie. The device is released before that, so no write failure can leak it.
    const std::vector<std::string> expected = {"Alloc 2048", "GetDC",  "Caps 4",    "Caps 6",
                                               "Caps 8",     "Caps 10", "ReleaseDC", "Seek 0 1",
                                               "Write 100"};
    // The log already holds calls made before the writer starts, so the comparison begins at the
    // writer's first allocation.
    auto at = std::find(host.Log.begin(), host.Log.end(), "Alloc 2048");
    ASSERT_NE(at, host.Log.end());
    EXPECT_EQ(std::vector<std::string>(at, at + expected.size()), expected);
    EXPECT_EQ(host.DCsTaken, 1);
    EXPECT_EQ(host.DCsReleased, 1);
    // The header goes back over itself at the end, and nothing follows it.
    ASSERT_GE(host.Log.size(), 5u);
    // The three entries after the rewritten header are left unchecked here.
    EXPECT_EQ(host.Log[host.Log.size() - 5], "Seek 0 0");
    EXPECT_EQ(host.Log[host.Log.size() - 4], "Write 100");
}

TEST_F(EmfWriterTest, NoReferenceDeviceFailsWithNothingWritten) {
    struct Case {
        bool NoDC;
        int32_t HorzRes, VertRes;
    };
    // The resolutions are divisors when the frame is worked out, so a zero in either one has to be
    // refused like a missing device.
    for (const Case &c : {Case{true, 1024, 768}, Case{false, 0, 768}, Case{false, 1024, 0}}) {
        FakeHost fresh;
        fresh.ExpectSource = &source;
        fresh.SetConverted(100, 50, 24, 300, 0);
        fresh.NoDC = c.NoDC;
        fresh.DeviceCaps[2] = c.HorzRes;
        fresh.DeviceCaps[3] = c.VertRes;
        EXPECT_EQ(Save(FLT_FORMAT_EMF, 24), FLT_FAILURE);
        EXPECT_TRUE(fresh.Disk[name].empty());
        EXPECT_EQ(fresh.Writes, 0);
        // The two counts are compared with each other, not with 1, because the first case gets no
        // device context to release.
        EXPECT_EQ(fresh.DCsTaken, fresh.DCsReleased);
        EXPECT_EQ(fresh.Ends, 1);
        EXPECT_EQ(fresh.LiveBytes, 0);
    }
}

TEST_F(EmfWriterTest, FailedInformationBlockLeavesTheProvisionalHeader) {
    host.SetConverted(100, 50, 8, 100, 256);
    // The first allocation is the scratch buffer of 2048 bytes, the second the information block.
    host.FailAllocCall = 2;
    EXPECT_EQ(Save(FLT_FORMAT_EMF, 8), FLT_FAILURE);
    // The block is allocated only after 100 + 76 + 80 = 256 bytes are out, so this failure leaves
    // a partial file, unlike a refused conversion, which leaves none.
    EXPECT_EQ(Out().size(), 256u) << "header, mapping records and the head of EMR_STRETCHDIBITS";
    ExpectProvisionalHeader(Out());
    EXPECT_EQ(host.RowCalls, 0);
    EXPECT_EQ(host.LiveBytes, 0);
}

TEST_F(EmfWriterTest, EveryShortWriteStopsTheWriterAtOnce) {
    for (int bits : {8, 24}) {
        int total;
        {
            // A first save without failures counts the writes, so the loop below can fail each in
            // turn. The small picture keeps that count low: 10 pixels take rows of 12 bytes at 8
            // bits and 32 at 24 bits.
            FakeHost probe;
            probe.ExpectSource = &source;
            probe.SetConverted(10, 3, bits, bits == 8 ? 12 : 32, bits == 8 ? 256 : 0);
            source.Height = 3;
            ASSERT_EQ(Save(FLT_FORMAT_EMF, bits), FLT_SUCCESS);
            total = probe.Writes;
        }
        // Header, five mapping records, head, information, 3 rows, EOF (1 or 3 writes), header.
        EXPECT_EQ(total, bits == 8 ? 15 : 13);
        for (int k = 1; k <= total; ++k) {
            FakeHost fresh;
            fresh.ExpectSource = &source;
            fresh.SetConverted(10, 3, bits, bits == 8 ? 12 : 32, bits == 8 ? 256 : 0);
            fresh.FailWriteCall = k;
            EXPECT_EQ(Save(FLT_FORMAT_EMF, bits), FLT_ERR_WRITE) << "write " << k;
            // The failing write is counted too, so a count of exactly k means the writer made no
            // further attempt, not even to complete the header.
            EXPECT_EQ(fresh.Writes, k) << "nothing written after write " << k;
            EXPECT_EQ(fresh.LiveBytes, 0);
            EXPECT_EQ(fresh.Ends, 1);
            EXPECT_EQ(fresh.Closes, 1);
            // The first and last writes are the header itself, so when one of those is cut short
            // its contents are not checked. After a failure in between the header must still hold
            // its first values.
            if (k > 1 && k < total) ExpectProvisionalHeader(fresh.Disk[name]);
        }
    }
}

TEST_F(EmfWriterTest, LostHeaderPositionIsAWriteFailure) {
    // The first seek asks for the position of the header. Without it the header could not be
    // completed later, so the writer stops before its first byte.
    host.FailSeekCall = 1;
    EXPECT_EQ(Save(FLT_FORMAT_EMF, 24), FLT_ERR_WRITE);
    EXPECT_TRUE(Out().empty());
    FakeHost fresh;
    fresh.ExpectSource = &source;
    fresh.SetConverted(100, 50, 24, 300, 0);
    fresh.FailSeekCall = 2;  // the seek back to the header
    EXPECT_EQ(Save(FLT_FORMAT_EMF, 24), FLT_ERR_WRITE);
    // All records are already in the file by then, but the header still claims 100 bytes and one
    // record.
    ExpectProvisionalHeader(fresh.Disk[name]);
}
