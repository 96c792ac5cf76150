// The save frame: what fltSave checks, acquires and releases on every path,
// and the row loop's numbering.
#include <gtest/gtest.h>
#include <vector>
#include "save_fixture.h"

using Lines = std::vector<std::string>;

namespace {
// The two long numbers are the fixture's ConvertParam1 (0x11223344) and ConvertParam2 (0x55667788)
// in decimal, so changing either one in SetUp breaks every comparison with this line.
const char *BEGIN_LINE = "BeginSave 24 1 287454020 1432778632 clean";
const char *BEGIN_LINE_8 = "BeginSave 8 1 287454020 1432778632 clean";
}  // namespace

// Each TEST_P below runs once per format: GetParam() is the value handed to Save, and the suffix
// Emf or Wmf tells the two runs apart in the output.
class FrameTest : public SaveFixture, public ::testing::WithParamInterface<int32_t> {};
INSTANTIATE_TEST_SUITE_P(Formats, FrameTest, ::testing::Values(FLT_FORMAT_EMF, FLT_FORMAT_WMF),
                         [](const auto &info) { return info.param == FLT_FORMAT_EMF ? "Emf" : "Wmf"; });

TEST_F(SaveFixture, NullBitmapGoesToTheVectorSaveWhateverFormatAndDepth) {
    struct Case {
        int32_t Format, Bits, VectorResult;
    };
    // The last two rows pair a format and a depth that are refused when a bitmap is present.
    // Getting the vector result back shows that the null bitmap is tested before both.
    const Case cases[] = {{FLT_FORMAT_EMF, 24, FLT_SUCCESS}, {FLT_FORMAT_WMF, 8, FLT_FAILURE},
                          {0, 4, FLT_SUCCESS}, {999, 0, FLT_FAILURE}};
    for (const Case &c : cases) {
        FakeHost fresh;
        fresh.VectorSaveResult = c.VectorResult;
        request.Bitmap = nullptr;
        request.Flags = 0x40;
        EXPECT_EQ(Save(c.Format, c.Bits), c.VectorResult);
        EXPECT_EQ(fresh.VectorSaves, 1);
        EXPECT_EQ(fresh.Log, Lines{"VectorSave"}) << "no file and no callback on the vector path";
        // The 24-bit row gives this its point: the bitmap path would have added FLT_SAVE_24BIT by
        // now.
        EXPECT_EQ(request.Flags, 0x40u);
    }
}

TEST_F(SaveFixture, UnknownFormatIsAFormatErrorBeforeAnythingElse) {
    for (int32_t format : {0, 14, 16, 115, 117, -15}) {
        // Depth 4 is refused too, with its own error, so getting FLT_ERR_FORMAT for it fixes the
        // order: format first, depth second.
        for (int32_t bits : {24, 8, 4}) {
            request.Flags = 0x40;
            EXPECT_EQ(Save(format, bits), FLT_ERR_FORMAT) << format << "/" << bits;
            EXPECT_EQ(request.Flags, 0x40u);
        }
    }
    EXPECT_TRUE(host.Log.empty());
    EXPECT_FALSE(Created());
}

TEST_P(FrameTest, OtherDepthsAreRefusedWithoutTouchingAnything) {
    // -24 and 0x1018 catch a sloppy comparison: the first has the right magnitude, the second has
    // 24 (0x18) in its low byte.
    for (int32_t bits : {0, 1, 4, 16, 32, -24, 0x1018}) {
        request.Flags = 0x40;
        EXPECT_EQ(Save(GetParam(), bits), FLT_ERR_BPP) << bits;
        EXPECT_EQ(request.Flags, 0x40u);
    }
    EXPECT_TRUE(host.Log.empty());
    EXPECT_FALSE(Created());
}

TEST_P(FrameTest, MissingCallbacksFailBeforeTheFileIsCreated) {
    // One callback is missing at a time and the others are put back, so a check that forgets any
    // of the three shows up.
    request.GetSaveRow = nullptr;
    EXPECT_EQ(Save(GetParam(), 24), FLT_FAILURE);
    request.GetSaveRow = FakeGetSaveRow;
    request.EndSave = nullptr;
    EXPECT_EQ(Save(GetParam(), 24), FLT_FAILURE);
    request.EndSave = FakeEndSave;
    request.BeginSave = nullptr;
    EXPECT_EQ(Save(GetParam(), 8), FLT_FAILURE);
    EXPECT_TRUE(host.Log.empty());
    // Two of the three saves asked for 24 bits, so the unchanged value also proves that the
    // callbacks are checked before the 24-bit flag is set.
    EXPECT_EQ(request.Flags, 0x40u);
}

TEST_P(FrameTest, TwentyFourBitFlagIsSetEvenWhenTheFileCannotBeCreated) {
    host.FailOpen = true;
    EXPECT_EQ(Save(GetParam(), 24), FLT_ERR_CREATE);
    EXPECT_EQ(request.Flags, 0x40u | FLT_SAVE_24BIT);
    // A failed open leaves no handle, so no Close may follow, and EndSave must not run because
    // BeginSave never did.
    EXPECT_EQ(host.Log, Lines{"Open"});
    EXPECT_EQ(host.Begins, 0);
    EXPECT_EQ(host.Ends, 0);
}

TEST_P(FrameTest, EightBitLeavesTheFlagsAsTheCallbacksLeftThem) {
    host.SetConverted(100, 50, 8, 100, 256);
    host.FlagsSetByBegin = 0x200;
    EXPECT_EQ(Save(GetParam(), 8), FLT_SUCCESS);
    EXPECT_EQ(host.FlagsValueAtBegin, 0x40u);
    // 0x40 from the request plus the 0x200 that BeginSave writes through the pointer. The row
    // calls must see the sum, so fltSave may not work from a copy taken earlier.
    EXPECT_EQ(request.Flags, 0x240u);
    for (uint32_t flags : host.FlagsValueAtRow) EXPECT_EQ(flags, 0x240u);
}

TEST_P(FrameTest, OpensForReadWriteCreateTruncateBinary) {
    EXPECT_EQ(Save(GetParam(), 24), FLT_SUCCESS);
    EXPECT_EQ(host.OpenedName, name);
    // Truncation matters when the name already exists: without it a longer old file would keep its
    // tail behind the new picture.
    EXPECT_EQ(host.OpenFlags, 0x8302);
    EXPECT_EQ(host.OpenPermission, 0x80);
}

TEST_P(FrameTest, BeginSaveGetsTheRequestsFieldsAndTheFlagsByAddress) {
    EXPECT_EQ(Save(GetParam(), 24), FLT_SUCCESS);
    EXPECT_EQ(host.Begins, 1);
    EXPECT_EQ(host.Log[1], BEGIN_LINE);
    EXPECT_EQ(host.FlagsPointerAtBegin, &request.Flags);
    EXPECT_EQ(host.FlagsValueAtBegin, 0x40u | FLT_SAVE_24BIT) << "flag set before the conversion";
    EXPECT_TRUE(host.RowArgsRight);
}

TEST_P(FrameTest, FailedBeginSaveStillEndsTheConversionAndLeavesAnEmptyFile) {
    // Anything below 1 is a failure and is returned as it is, 0 included.
    for (int32_t result : {0, -1, -3, INT32_MIN}) {
        FakeHost fresh;
        fresh.ExpectSource = &source;
        fresh.SetConverted(100, 50, 24, 300, 0);
        fresh.BeginResult = result;
        EXPECT_EQ(Save(GetParam(), 24), result);
        EXPECT_EQ(fresh.Log, (Lines{"Open", BEGIN_LINE, "EndSave", "Close"}));
        EXPECT_TRUE(fresh.EndSawContext);
        // This has to come before the emptiness check, because Disk[name] creates an empty entry
        // when there is none and would let a file that was never created pass.
        ASSERT_EQ(fresh.Disk.count(name), 1u);
        EXPECT_TRUE(fresh.Disk[name].empty());
    }
}

TEST_P(FrameTest, BeginSaveResultsAboveOneCountAsSuccess) {
    host.BeginResult = 2;
    // The 2 is not handed on: a completed save reports plain FLT_SUCCESS.
    EXPECT_EQ(Save(GetParam(), 24), FLT_SUCCESS);
    host.BeginResult = 1000;
    EXPECT_EQ(Save(GetParam(), 24), FLT_SUCCESS);
}

TEST_P(FrameTest, FailedScratchAllocationEndsTheConversionAndCloses) {
    host.FailAllocCall = 1;
    EXPECT_EQ(Save(GetParam(), 24), FLT_FAILURE);
    // The scratch buffer is the first allocation. When it fails there is nothing to free, but the
    // conversion and the file are already open and both have to be undone.
    EXPECT_EQ(host.Log, (Lines{"Open", BEGIN_LINE, "Alloc 2048", "EndSave", "Close"}));
    EXPECT_TRUE(Out().empty());
    EXPECT_EQ(host.Frees, 0);
}

TEST_P(FrameTest, SuccessReleasesEndSaveThenScratchThenFile) {
    host.SetConverted(100, 50, 8, 100, 256);
    EXPECT_EQ(Save(GetParam(), 8), FLT_SUCCESS);
    Lines life = Lifecycle();
    // Indexing and end() - 3 below need six lines. An EMF logs more in the middle, such as its
    // bitmap-information block, so only the two ends are compared.
    ASSERT_GE(life.size(), 6u);
    EXPECT_EQ(life[0], "Open");
    EXPECT_EQ(life[1], BEGIN_LINE_8);
    EXPECT_EQ(life[2], "Alloc 2048");
    EXPECT_EQ(Lines(life.end() - 3, life.end()), (Lines{"EndSave", "Free 2048", "Close"}));
    EXPECT_TRUE(host.EndSawContext);
    EXPECT_EQ(host.Ends, 1);
    EXPECT_EQ(host.Closes, 1);
    EXPECT_EQ(host.LiveBytes, 0);
    EXPECT_FALSE(host.GuardBroken);
}

TEST_P(FrameTest, RowsAreNumberedByTheSourcesRowOrder) {
    struct Case {
        int32_t RowOrder;
        std::vector<int32_t> Rows;
    };
    // The file takes the bottom row first. ROW_ORDER_BOTTOM_UP counts up from 0; any other value
    // counts down from the height less one, here 3 - 1 = 2.
    const Case cases[] = {{ROW_ORDER_BOTTOM_UP, {0, 1, 2}}, {1, {2, 1, 0}}, {0, {2, 1, 0}},
                          {-2, {2, 1, 0}}};
    for (const Case &c : cases) {
        FakeHost fresh;
        fresh.ExpectSource = &source;
        fresh.ExpectParam1 = request.ConvertParam1;
        fresh.ExpectParam2 = request.ConvertParam2;
        fresh.SetConverted(4, 3, 24, 12, 0);
        source.Height = 3;
        source.RowOrder = c.RowOrder;
        EXPECT_EQ(Save(GetParam(), 24), FLT_SUCCESS);
        EXPECT_EQ(fresh.RowsAsked, c.Rows) << "RowOrder " << c.RowOrder;
        EXPECT_TRUE(fresh.RowArgsRight);
        for (uint32_t flags : fresh.FlagsValueAtRow) EXPECT_EQ(flags, 0x40u | FLT_SAVE_24BIT);
    }
}

TEST_P(FrameTest, RowFailureEndsTheSaveWithTheCallbacksResult) {
    struct Case {
        int FailCall;
        int32_t Result;
    };
    // Only FLT_SUCCESS continues the loop. A 2, which BeginSave may return as a success, stops the
    // save here, and so does a failure on row 50, the last one.
    for (const Case &c : {Case{1, 2}, Case{1, 0}, Case{3, -7}, Case{50, 12345}}) {
        FakeHost fresh;
        fresh.ExpectSource = &source;
        fresh.SetConverted(100, 50, 24, 300, 0);
        fresh.FailRowCall = c.FailCall;
        fresh.FailRowResult = c.Result;
        EXPECT_EQ(Save(GetParam(), 24), c.Result);
        EXPECT_EQ(fresh.RowCalls, c.FailCall) << "no row asked after the failure";
        // Lifecycle() reads the fixture's host, so fresh.Log is filtered here. The EMF's 40-byte
        // block and device context lines go as well, which leaves the same six lines for both
        // formats.
        Lines life;
        for (const std::string &line : fresh.Log)
            if (line.rfind("Write", 0) != 0 && line.rfind("Seek", 0) != 0 &&
                line.rfind("GetSaveRow", 0) != 0 && line.rfind("Caps", 0) != 0 &&
                line.rfind("Alloc 40", 0) != 0 && line.rfind("Free 40", 0) != 0 &&
                line.rfind("GetDC", 0) != 0 && line.rfind("ReleaseDC", 0) != 0)
                life.push_back(line);
        EXPECT_EQ(life, (Lines{"Open", BEGIN_LINE, "Alloc 2048", "EndSave", "Free 2048", "Close"}));
        // The rows before the failing one are on disk, nothing after them.
        const size_t pixelsAt = GetParam() == FLT_FORMAT_EMF ? 296 : 136;
        // Failing on call 3 leaves two rows: 136 + 600 = 736 bytes for a WMF, 896 for an EMF.
        // Failing on call 1 leaves the headers alone.
        EXPECT_EQ(fresh.Disk[name].size(), pixelsAt + 300u * (c.FailCall - 1));
        EXPECT_EQ(fresh.LiveBytes, 0);
    }
}

TEST_P(FrameTest, ShortRowWriteStopsEverything) {
    // Find which write carries the second row, then fail exactly that one.
    EXPECT_EQ(Save(GetParam(), 24), FLT_SUCCESS);
    // Writes are counted up to the request for row 1, the second row from the bottom, and the next
    // write carries it. With five writes before that line, rowWrite is 6.
    int rowWrite = 0, seen = 0;
    for (const std::string &line : host.Log) {
        if (line.rfind("Write", 0) == 0) ++seen;
        if (line == "GetSaveRow 1") rowWrite = seen + 1;
    }
    ASSERT_GT(rowWrite, 0);

    // The write counter has to start from zero again for rowWrite to name the same write.
    FakeHost fresh;
    fresh.ExpectSource = &source;
    fresh.SetConverted(100, 50, 24, 300, 0);
    fresh.FailWriteCall = rowWrite;
    EXPECT_EQ(Save(GetParam(), 24), FLT_ERR_WRITE);
    EXPECT_EQ(fresh.RowCalls, 2);
    EXPECT_EQ(fresh.Writes, rowWrite) << "the writer writes nothing more";
    EXPECT_EQ(fresh.Ends, 1);
    EXPECT_EQ(fresh.Closes, 1);
    EXPECT_EQ(fresh.LiveBytes, 0);
    const size_t pixelsAt = GetParam() == FLT_FORMAT_EMF ? 296 : 136;
    // One whole row, then a second one cut a byte short, as the fake stores it: 136 + 599 = 735
    // bytes for a WMF.
    EXPECT_EQ(fresh.Disk[name].size(), pixelsAt + 300 + 299);
}

TEST_P(FrameTest, ImageWithoutRowsAsksForNone) {
    // The source still says 50 rows, so the row count must come from the converted bitmap. What
    // remains is the headers plus the bytes that follow the pixels, 6 for a WMF and 20 for an EMF.
    host.SetConverted(100, 0, 24, 300, 0);
    EXPECT_EQ(Save(GetParam(), 24), FLT_SUCCESS);
    EXPECT_EQ(host.RowCalls, 0);
    EXPECT_EQ(Out().size(), GetParam() == FLT_FORMAT_EMF ? 316u : 142u);
}

TEST_P(FrameTest, RowsGoToTheFileUnchangedBottomRowFirst) {
    source.RowOrder = 1;  // the host numbers from the top
    host.SetConverted(100, 50, 24, 300, 0);
    EXPECT_EQ(Save(GetParam(), 24), FLT_SUCCESS);
    const size_t pixelsAt = GetParam() == FLT_FORMAT_EMF ? 296 : 136;
    const std::vector<uint8_t> &file = Out();
    ASSERT_GE(file.size(), pixelsAt + 300 * 50);
    for (int i = 0; i < 50; ++i) {
        const int32_t sourceRow = 49 - i;
        // Steps of 37 sample nine bytes per row, 0 to 296, and since 37 is not a multiple of 3
        // they fall on all three colour channels.
        for (int x = 0; x < 300; x += 37)
            ASSERT_EQ(file[pixelsAt + 300 * i + x], FakeHost::RowByte(sourceRow, x)) << i << "," << x;
    }
}
