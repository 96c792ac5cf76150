// The header probes, over an in-memory file that logs every read and seek.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "../common/fake_host_files.h"
#include "fixtures.h"
#include "read/probe.h"

namespace {

using namespace foundation_test;
using Log = std::vector<std::string>;

// One probe call with all it left behind. The file is kept with the result so that a test can
// check its log after the call.
struct EmfRun {
    int32_t result;
    EmfHeaderProbe probe;
    FakeFile file;
};

// failRead is the number of the read that fails, counted from 0; the default of -1 fails none. The
// fake host holds a pointer to run.file, so it is taken out again before the run is handed back.
// The probe starts zeroed, so a field that the probe leaves alone reads as 0.
EmfRun RunEmf(const std::vector<uint8_t> &bytes, int failRead = -1) {
    EmfRun run{};
    run.file.bytes = bytes;
    run.file.failRead = failRead;
    UseFakeFile(&run.file);
    run.result = ProbeEmfHeader(kFakeHandle, &run.probe);
    UseFakeFile(nullptr);
    return run;
}

struct WmfRun {
    int32_t result;
    WmfHeaderProbe probe;
    FakeFile file;
};

// As RunEmf, with the resolution that the extents are scaled to. The reads of a WMF are numbered 0
// for the placeable header, 1 for the METAHEADER and from 2 on for the record heads and
// parameters.
WmfRun RunWmf(const std::vector<uint8_t> &bytes, int32_t resolution, int failRead = -1) {
    WmfRun run{};
    run.file.bytes = bytes;
    run.file.failRead = failRead;
    UseFakeFile(&run.file);
    run.result = ProbeWmfHeader(kFakeHandle, resolution, &run.probe);
    UseFakeFile(nullptr);
    return run;
}

// ---- EMF ------------------------------------------------------------------

TEST(ProbeEmf, ReadsTheHeaderInOrder) {
    EmfHeaderFields s;
    // Differs from the 100 bytes really there, so FileSize is shown to come from the header field
    // and not from the length of the file.
    s.nBytes = 4242;
    std::vector<uint8_t> bytes = EmfHeader(s);
    ASSERT_EQ(bytes.size(), 100u);
    EmfRun r = RunEmf(bytes);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    // A log line holds the offset, the origin and the position reached. The seek by 0 from the
    // current position only asks where the header starts. No seek follows the read, because the
    // header is 100 bytes long by its own account.
    EXPECT_EQ(r.file.log, (Log{"seek 0 0 = 0", "seek 0 1 = 0", "read 100 = 100"}));
    EXPECT_EQ(r.probe.StartPosition, 0);
    EXPECT_EQ(r.probe.FileSize, 4242u);
    // 1280 px over 320 mm and 1024 over 256 mm: 101.6 dots per inch
    EXPECT_EQ(r.probe.XResolution, 101);
    // Resolutions are truncated, 101.6 to 101, while the sizes below come from MulDiv, which
    // rounds the same 101.6 to 102.
    EXPECT_EQ(r.probe.YResolution, 101);
    // a frame of 25.4 mm at 4 px/mm
    EXPECT_EQ(r.probe.Width, 102);  // MulDiv(2540, 1280, 32000) = 101.6
    EXPECT_EQ(r.probe.Height, 102);
}

// The probe reads a fixed 100 bytes and then moves to the size that the header gives for itself,
// so that a longer header is passed over whole.
TEST(ProbeEmf, SeeksToHeaderSizeWhenNot100) {
    EmfHeaderFields s;
    s.nSize = 108;
    // The 8 added bytes make the file as long as its nSize of 108 says.
    EmfRun r = RunEmf(Cat({EmfHeader(s), std::vector<uint8_t>(8)}));
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.file.log, (Log{"seek 0 0 = 0", "seek 0 1 = 0", "read 100 = 100", "seek 108 0 = 108"}));
    // As a signed offset 0xFFFFFFF0 is -16, which the file refuses with -1; the probe has its
    // fields by then and still succeeds.
    s.nSize = 0xFFFFFFF0u;  // a seek that fails is not looked at
    r = RunEmf(EmfHeader(s));
    EXPECT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.file.log.back(), "seek -16 0 = -1");
}

// A wrong record type or signature does not stop the probe. Tightening this would turn away files
// that are accepted now.
TEST(ProbeEmf, OnlyTheVersionIsTested) {
    EmfHeaderFields s;
    s.iType = 0xDEADBEEF;
    s.dSignature = 0;
    EXPECT_EQ(RunEmf(EmfHeader(s)).result, FLT_SUCCESS);
    s.nVersion = 0x00010001;
    EmfRun r = RunEmf(EmfHeader(s));
    EXPECT_EQ(r.result, FLT_ERR_FORMAT);
    // The three entries are the two seeks and the read, so the version is checked before the seek
    // to nSize.
    EXPECT_EQ(r.file.log.size(), 3u) << "no seek to nSize after a wrong version";
}

// A read that returns fewer bytes than asked, 99 or none at all, says that this is no EMF; a read
// that returns -1 says that the host failed. The two must stay apart, since the caller gets
// different codes.
TEST(ProbeEmf, ShortHeaderIsFormatErrorAndFailedReadIsReadError) {
    std::vector<uint8_t> bytes = EmfHeader(EmfHeaderFields{});
    bytes.resize(99);
    EXPECT_EQ(RunEmf(bytes).result, FLT_ERR_FORMAT);
    EXPECT_EQ(RunEmf({}).result, FLT_ERR_FORMAT);
    EXPECT_EQ(RunEmf(EmfHeader(EmfHeaderFields{}), 0).result, FLT_ERR_READ);
}

// A device size in pixels and millimetres, used for both axes alike, with the dots per inch it
// must give.
struct ResolutionCase {
    int32_t pixels, millimetres, expected;
};

class EmfResolutionTest : public ::testing::TestWithParam<ResolutionCase> {};

// The order of the arithmetic is part of the result: 1280 / 254 * 25.4 in floating point ends just
// below 128 and truncates to 127, where exact arithmetic gives 128. Multiplying first or rounding
// could change the values in the table below.
TEST_P(EmfResolutionTest, DividesThenMultipliesAndTruncates) {
    const ResolutionCase &k = GetParam();
    EmfHeaderFields s;
    s.deviceCx = k.pixels;
    s.millimetresCx = k.millimetres;
    s.deviceCy = k.pixels;
    s.millimetresCy = k.millimetres;
    EmfRun r = RunEmf(EmfHeader(s));
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.probe.XResolution, k.expected);
    EXPECT_EQ(r.probe.YResolution, k.expected);
}

// A result of 0 is replaced by 96 after truncation, whichever way it came about, so the resolution
// is never 0. Negative results are kept, and one too large for 32 bits keeps its low half instead
// of being clamped.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmfResolutionTest,
    ::testing::Values(ResolutionCase{1280, 254, 127},   // 127.99999999999999
                      ResolutionCase{960, 254, 96},     // exactly 96
                      ResolutionCase{720, 254, 71},     // 71.99999999999999
                      ResolutionCase{567, 200, 72},     // 72.009
                      ResolutionCase{1280, 0, 96},      // infinite: counts as 0
                      ResolutionCase{0, 0, 96},         // not a number
                      ResolutionCase{0, 254, 96},       // 0 becomes 96
                      ResolutionCase{1, 254, 96},       // 0.1 truncates to 0
                      ResolutionCase{-1280, 254, -127}, // the sign stays
                      // 2^31 - 1 px over 1 mm: 54546084633.8; the low 32 bits of
                      // 54546084633 are 3006477081, which is -1288490215
                      ResolutionCase{INT_MAX, 1, -1288490215}));

// Both results hang on the same zero divisor. The resolution falls back to 96, while the -1 that
// MulDiv returns for a divisor of 0 loses its sign and becomes a width of 1.
TEST(ProbeEmf, ZeroMillimetresGiveWidthOne) {
    EmfHeaderFields s;
    s.millimetresCx = 0;
    EmfRun r = RunEmf(EmfHeader(s));
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.probe.XResolution, 96);
    EXPECT_EQ(r.probe.Width, 1) << "MulDiv by 0 gives -1";
}

// The sign is dropped from the scaled size, so it does not matter which edge comes first: the
// heights come from 2500 and -2500, and both end as 100.
TEST(ProbeEmf, ReversedFrameGivesTheSameSize) {
    EmfHeaderFields s;
    s.frameTop = 500;
    s.frameBottom = 3000;
    s.frameLeft = 100;
    s.frameRight = 900;
    EmfRun a = RunEmf(EmfHeader(s));
    std::swap(s.frameTop, s.frameBottom);
    std::swap(s.frameLeft, s.frameRight);
    EmfRun b = RunEmf(EmfHeader(s));
    ASSERT_EQ(a.result, FLT_SUCCESS);
    ASSERT_EQ(b.result, FLT_SUCCESS);
    EXPECT_EQ(a.probe.Height, 100);  // MulDiv(2500, 1024, 25600)
    EXPECT_EQ(b.probe.Height, a.probe.Height);
    EXPECT_EQ(a.probe.Width, 32);    // MulDiv(800, 1280, 32000)
    EXPECT_EQ(b.probe.Width, a.probe.Width);
}

// The frame is in hundredths of a millimetre, so the divisor is the millimetres times 100.
// Subtraction wraps in 32 bits, and the sign is dropped only after MulDiv. An overflow gives -1
// there, so INT_MIN itself, which has no positive counterpart, is not what gets negated here.
TEST(ProbeEmf, ExtremeFramesWrapAndNeverGoNegative) {
    EmfHeaderFields s;
    s.frameLeft = INT_MIN;
    s.frameRight = INT_MAX;  // difference wraps to -1
    s.deviceCx = 1;
    s.millimetresCx = 1;  // MulDiv(-1, 1, 100) rounds to 0
    EmfRun r = RunEmf(EmfHeader(s));
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.probe.Width, 0);
    s.frameLeft = 0;
    s.frameRight = INT_MIN;  // MulDiv(INT_MIN, 100, 100): -2^31 is an overflow, -1
    s.deviceCx = 100;
    s.millimetresCx = 1;
    r = RunEmf(EmfHeader(s));
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.probe.Width, 1);
}

// ---- WMF ------------------------------------------------------------------

std::vector<uint8_t> PlaceableFile(int16_t left, int16_t right) {
    return Cat({Placeable(left, 0, right, 720, 1440), MetaHeader(), Record(FMT_META_EOF, {})});
}

// The size is (extent * resolution + Inch - 1) / Inch: (1440 * 96 + 1439) / 1440 = 96 for the
// width, and 48 for a height of 720.
TEST(ProbeWmf, PlaceableHeaderScalesByInch) {
    std::vector<uint8_t> bytes = PlaceableFile(0, 1440);
    ASSERT_EQ(bytes.size(), 22u + 18u + 6u);
    WmfRun r = RunWmf(bytes, 96);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    // The seek by 0 after the placeable header reports 22, which becomes StartPosition, the place
    // of the METAHEADER. One head is read, and as it is META_EOF the scan stops without a skip.
    EXPECT_EQ(r.file.log, (Log{"seek 0 0 = 0", "read 22 = 22", "seek 0 1 = 22", "read 18 = 18",
                               "read 6 = 6"}));
    EXPECT_EQ(r.probe.StartPosition, 22);
    EXPECT_EQ(r.probe.OriginX, 0);
    EXPECT_EQ(r.probe.OriginY, 0);
    EXPECT_EQ(r.probe.ExtentX, 1440);
    EXPECT_EQ(r.probe.ExtentY, 720);
    EXPECT_EQ(r.probe.Inch, 1440);
    EXPECT_EQ(r.probe.Width, 96);
    EXPECT_EQ(r.probe.Height, 48);
    EXPECT_EQ(r.probe.Flags, WMF_FLAG_PLACEABLE);
    // Twice the word count in the METAHEADER, not the 46 bytes that the file has.
    EXPECT_EQ(r.probe.FileSize, 24u);

    // A resolution of 0 turns scaling off, and the size is the bare extent.
    r = RunWmf(bytes, 0);
    EXPECT_EQ(r.probe.Width, 1440);
    EXPECT_EQ(r.probe.Height, 720);
}

// The term Inch - 1 is added whatever the sign, and division truncates toward zero. A reversed
// width therefore gives -136801 / 1440 = -95, where the same width the right way round gives 96.
// The sign is dropped after the division.
TEST(ProbeWmf, NegativeExtentKeepsItsSignAndTheSizeDoesNot) {
    WmfRun r = RunWmf(PlaceableFile(1440, 0), 96);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.probe.OriginX, 1440);
    EXPECT_EQ(r.probe.ExtentX, -1440);
    EXPECT_EQ(r.probe.Width, 95);  // |(-1440 * 96 + 1439) / 1440|
    EXPECT_EQ(r.probe.Height, 48);
}

// The coordinates are signed 16-bit values, but the difference is taken in 32 bits: 32767 -
// (-32768) = 65535 would turn into -1 if it were stored back in 16.
TEST(ProbeWmf, SignExtendsPlaceableCoordinates) {
    std::vector<uint8_t> bytes = Cat({Placeable(-100, -50, 100, 50, 96), MetaHeader()});
    WmfRun r = RunWmf(bytes, 0);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.probe.OriginX, -100);
    EXPECT_EQ(r.probe.OriginY, -50);
    EXPECT_EQ(r.probe.ExtentX, 200);
    EXPECT_EQ(r.probe.ExtentY, 100);
    bytes = Cat({Placeable(-32768, 0, 32767, 10, 65535), MetaHeader()});
    r = RunWmf(bytes, 0);
    EXPECT_EQ(r.probe.ExtentX, 65535);
    EXPECT_EQ(r.probe.Inch, 65535) << "Inch is unsigned";
}

// Window extents store the height first, so {-480, 640} is 640 wide and 480 high. Unlike a
// placeable extent, a window extent loses its sign at once.
TEST(ProbeWmf, WindowExtentWithoutPlaceableHeader) {
    std::vector<uint8_t> bytes = Cat({MetaHeader(), Record(FMT_META_SETWINDOWEXT, {-480, 640}), Record(FMT_META_EOF, {})});
    ASSERT_EQ(bytes.size(), 18u + 10u + 6u);
    WmfRun r = RunWmf(bytes, 96);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    // Without a placeable key the probe goes back by what it read and starts over with the
    // METAHEADER. The record is 5 words, 10 bytes: a head of 6 and two parameters of 2 use it up,
    // so no skip follows.
    EXPECT_EQ(r.file.log, (Log{"seek 0 0 = 0", "read 22 = 22", "seek -22 1 = 0", "seek 0 1 = 0",
                               "read 18 = 18", "read 6 = 6", "read 2 = 2", "read 2 = 2", "read 6 = 6"}));
    EXPECT_EQ(r.probe.StartPosition, 0);
    EXPECT_EQ(r.probe.ExtentX, 640);
    EXPECT_EQ(r.probe.ExtentY, 480);
    // With no placeable header to give a value, Inch is 96, so a resolution of 96 leaves the size
    // as it is and 192 doubles it.
    EXPECT_EQ(r.probe.Inch, 96);
    EXPECT_EQ(r.probe.Width, 640);
    EXPECT_EQ(r.probe.Height, 480);
    EXPECT_EQ(r.probe.Flags, 0u);
    r = RunWmf(bytes, 192);
    EXPECT_EQ(r.probe.Width, 1280);
    EXPECT_EQ(r.probe.Height, 960);
}

TEST(ProbeWmf, PlaceableHeaderIgnoresWindowExtent) {
    std::vector<uint8_t> bytes =
        Cat({Placeable(0, 0, 100, 50, 96), MetaHeader(), Record(FMT_META_SETWINDOWEXT, {-480, 640})});
    WmfRun r = RunWmf(bytes, 96);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.probe.ExtentX, 100);
    EXPECT_EQ(r.probe.ExtentY, 50);
    // Entry 5 follows the read of the first head: 22 + 18 + 6 = 46, and the 4 parameter bytes are
    // passed over to 50 without being read.
    EXPECT_EQ(r.file.log[5], "seek 4 1 = 50") << "skipped as any other record";
}

// The default extent comes in after the scan, when the width is still 0, and replaces both values
// together. A width of 0 in the file therefore looks the same as no window extent.
TEST(ProbeWmf, NoWindowExtentMeans640By480) {
    WmfRun r = RunWmf(Cat({MetaHeader(), Record(FMT_META_SETBKCOLOR, {0, 0})}), 96);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.probe.ExtentX, 640);
    EXPECT_EQ(r.probe.ExtentY, 480);
    EXPECT_EQ(r.probe.Width, 640);
    EXPECT_EQ(r.probe.Height, 480);
    // Only the width is tested: an extent of 0 x 5 becomes 640 x 480, 7 x 0 stays.
    r = RunWmf(Cat({MetaHeader(), Record(FMT_META_SETWINDOWEXT, {5, 0})}), 0);
    // The height of 5 from the record is gone, since the width of 0 next to it brought in the
    // whole default.
    EXPECT_EQ(r.probe.ExtentY, 480);
    r = RunWmf(Cat({MetaHeader(), Record(FMT_META_SETWINDOWEXT, {0, 7})}), 0);
    EXPECT_EQ(r.probe.ExtentX, 7);
    EXPECT_EQ(r.probe.ExtentY, 0);
}

// A mapping mode as SETMAPMODE stores it, and the flags it must leave.
struct MapModeCase {
    int32_t mode;
    uint32_t flags;
};

class WmfMapModeTest : public ::testing::TestWithParam<MapModeCase> {};

// The mode decides whether the extent is scaled at all. With WMF_FLAG_OTHER_MAPMODE it stays at
// 640 although 300 is asked for; otherwise it is (640 * 300 + 95) / 96 = 2000.
TEST_P(WmfMapModeTest, SetsFlags) {
    std::vector<uint8_t> bytes =
        Cat({MetaHeader(), Record(FMT_META_SETMAPMODE, {GetParam().mode}), Record(FMT_META_SETWINDOWEXT, {-480, 640})});
    WmfRun r = RunWmf(bytes, 300);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.probe.Flags, GetParam().flags);
    int32_t expectedWidth = (GetParam().flags & WMF_FLAG_OTHER_MAPMODE) ? 640 : (640 * 300 + 95) / 96;
    EXPECT_EQ(r.probe.Width, expectedWidth);
}

// Modes 7 and 8 set no flag and 1 has its own, which still lets the extent scale. The others here,
// 0 and -1 among them, fall into the common flag.
INSTANTIATE_TEST_SUITE_P(Cases, WmfMapModeTest,
                         ::testing::Values(MapModeCase{1, WMF_FLAG_MM_TEXT}, MapModeCase{7, 0},
                                           MapModeCase{8, 0}, MapModeCase{6, WMF_FLAG_OTHER_MAPMODE},
                                           MapModeCase{2, WMF_FLAG_OTHER_MAPMODE},
                                           MapModeCase{0, WMF_FLAG_OTHER_MAPMODE},
                                           MapModeCase{-1, WMF_FLAG_OTHER_MAPMODE}));

// Flags are only added during the scan, so a later mode 3 does not take back the flag of mode 1.
// Extents are replaced, so the last one counts, here 400 by 300 without its signs.
TEST(ProbeWmf, FlagsAccumulateAndLaterRecordsOverwrite) {
    std::vector<uint8_t> bytes =
        Cat({MetaHeader(), Record(FMT_META_SETMAPMODE, {1}), Record(FMT_META_SETWINDOWEXT, {100, 200}),
             Record(FMT_META_SETMAPMODE, {3}), Record(FMT_META_SETWINDOWEXT, {-300, -400})});
    WmfRun r = RunWmf(bytes, 96);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.probe.Flags, WMF_FLAG_MM_TEXT | WMF_FLAG_OTHER_MAPMODE);
    EXPECT_EQ(r.probe.ExtentX, 400);
    EXPECT_EQ(r.probe.ExtentY, 300);
}

// A viewport extent is taken as pixels, height first, and goes ahead of both the placeable extent
// and the scaling. Without it this file would be 96 by 48 at a resolution of 96.
TEST(ProbeWmf, ViewportExtentGivesTheSizeWhateverTheResolution) {
    for (int32_t resolution : {0, 96, 300}) {
        std::vector<uint8_t> bytes = Cat({Placeable(0, 0, 1440, 720, 1440), MetaHeader(),
                                          Record(FMT_META_SETVIEWPORTEXT, {300, 400})});
        WmfRun r = RunWmf(bytes, resolution);
        ASSERT_EQ(r.result, FLT_SUCCESS);
        EXPECT_EQ(r.probe.Width, 400) << resolution;
        EXPECT_EQ(r.probe.Height, 300) << resolution;
        EXPECT_EQ(r.probe.Flags, WMF_FLAG_PLACEABLE | WMF_FLAG_VIEWPORT_EXT);
    }
    // Negative viewport extents count by their size.
    WmfRun r = RunWmf(Cat({MetaHeader(), Record(FMT_META_SETVIEWPORTEXT, {-300, -400})}), 96);
    EXPECT_EQ(r.probe.Width, 400);
    EXPECT_EQ(r.probe.Height, 300);
}

// Only the viewport's width tells whether it is used. With a width of 0 its height of 300 is
// dropped as well, and the window extent of 100 by 50 is scaled from 96 to 96, which leaves it
// unchanged.
TEST(ProbeWmf, ViewportWidthZeroLetsTheExtentDecide) {
    WmfRun r = RunWmf(Cat({MetaHeader(), Record(FMT_META_SETVIEWPORTEXT, {300, 0}), Record(FMT_META_SETWINDOWEXT, {50, 100})}), 96);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.probe.Width, 100);
    EXPECT_EQ(r.probe.Height, 50) << "the height is overwritten too";
}

// The scan looks at ten records at most. Ten fillers use up the limit, so the window extent behind
// them is not reached and the default of 640 by 480 applies.
TEST(ProbeWmf, TheEleventhRecordIsNotSeen) {
    std::vector<uint8_t> bytes = MetaHeader();
    for (int i = 0; i < 10; ++i) bytes = Cat({bytes, Record(FMT_META_SETBKCOLOR, {0, 0})});
    WmfRun tenth = RunWmf(Cat({bytes, Record(FMT_META_SETWINDOWEXT, {-100, 200})}), 96);
    ASSERT_EQ(tenth.result, FLT_SUCCESS);
    EXPECT_EQ(tenth.probe.ExtentX, 640);
    EXPECT_EQ(tenth.probe.ExtentY, 480);
    // Nine fillers: the window extent is the tenth record and counts.
    bytes = MetaHeader();
    // One filler fewer pins the limit from the other side, so that a scan stopping at nine would
    // fail as well.
    for (int i = 0; i < 9; ++i) bytes = Cat({bytes, Record(FMT_META_SETBKCOLOR, {0, 0})});
    WmfRun ninth = RunWmf(Cat({bytes, Record(FMT_META_SETWINDOWEXT, {-100, 200})}), 96);
    EXPECT_EQ(ninth.probe.ExtentX, 200);
}

// Ends of the scan that are not errors. The record in later would make the width 200, so a width
// of 640 proves that the scan stopped before it.
TEST(ProbeWmf, ScanEndsQuietly) {
    std::vector<uint8_t> later = Record(FMT_META_SETWINDOWEXT, {-100, 200});
    // at end of file
    WmfRun r = RunWmf(MetaHeader(), 96);
    // The head read gets 0 bytes, which counts as the end of the records; a head cut short partway
    // is an error instead.
    EXPECT_EQ(r.result, FLT_SUCCESS);
    // at META_EOF, even with a size
    r = RunWmf(Cat({MetaHeader(), Record(FMT_META_EOF, {}, 3), later}), 96);
    EXPECT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.probe.ExtentX, 640);
    // at a record whose rdSize is 0
    r = RunWmf(Cat({MetaHeader(), Record(FMT_META_SETBKCOLOR, {}, 0), later}), 96);
    EXPECT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.probe.ExtentX, 640);
}

// The record is 10 bytes; taking off its 4 parameter bytes and 3 of the head leaves 18 + 3 = 21.
// Some bytes but not all 6 means a damaged file, unlike the 0 bytes of a plain end.
TEST(ProbeWmf, RecordHeadCutShortIsFormatError) {
    std::vector<uint8_t> bytes = Cat({MetaHeader(), Record(FMT_META_SETBKCOLOR, {0, 0})});
    bytes.resize(bytes.size() - 4 - 3);  // a head of 3 bytes
    ASSERT_EQ(bytes.size(), 21u);
    EXPECT_EQ(RunWmf(bytes, 96).result, FLT_ERR_FORMAT);
    // a failed head read is a format error too, not a read error
    EXPECT_EQ(RunWmf(Cat({MetaHeader(), Record(FMT_META_SETBKCOLOR, {0, 0})}), 96, 2).result, FLT_ERR_FORMAT);
}

// Each parameter is a read of 2 bytes, and one that comes up short rejects the file. The size of 5
// words is set by hand, while only one parameter byte follows the head: 18 + 6 + 1 = 25.
TEST(ProbeWmf, ParameterCutShortIsFormatError) {
    for (uint16_t f : {FMT_META_SETWINDOWEXT, FMT_META_SETVIEWPORTEXT, FMT_META_SETMAPMODE}) {
        std::vector<uint8_t> bytes = Cat({MetaHeader(), Record(f, {}, 5), {0x10}});
        ASSERT_EQ(bytes.size(), 25u);
        EXPECT_EQ(RunWmf(bytes, 96).result, FLT_ERR_FORMAT) << f;
    }
    // The first parameter is whole here and the second has one byte, so both reads are shown to be
    // checked.
    std::vector<uint8_t> second = Cat({MetaHeader(), Record(FMT_META_SETWINDOWEXT, {}, 5), {0x10, 0, 0x20}});
    EXPECT_EQ(RunWmf(second, 96).result, FLT_ERR_FORMAT) << "second parameter";
}

// The skip is 2 * rdSize less the bytes already read, and it is relative to the current position.
// A record whose parameters were read seeks only if something is left, while other records seek
// even by 0. A size too small for its own head moves the file backward, and the bytes there are
// read again as a new head.
TEST(ProbeWmf, SkipsBySizeWhateverItComesTo) {
    std::vector<uint8_t> bytes =
        Cat({MetaHeader(), Record(FMT_META_SETWINDOWEXT, {-480, 640, 0}), Record(FMT_META_SETMAPMODE, {8, 0}),
             Record(FMT_META_SETMAPMODE, {8}), Record(FMT_META_SETBKCOLOR, {}), Record(FMT_META_SETBKCOLOR, {}, 1)});
    ASSERT_EQ(bytes.size(), 18u + 12u + 10u + 8u + 6u + 6u);
    WmfRun r = RunWmf(bytes, 96);
    Log expected{"seek 0 0 = 0", "read 22 = 22", "seek -22 1 = 0", "seek 0 1 = 0", "read 18 = 18",
                 // window extent of 6 words: 2 bytes more to skip
                 "read 6 = 6", "read 2 = 2", "read 2 = 2", "seek 2 1 = 30",
                 // map mode of 5 words: 2 bytes more
                 "read 6 = 6", "read 2 = 2", "seek 2 1 = 40",
                 // map mode of 4 words: no seek
                 "read 6 = 6", "read 2 = 2",
                 // a bare head: a seek by 0
                 "read 6 = 6", "seek 0 1 = 54",
                 // rdSize 1: 2 - 6 = -4, back into the head just read
                 "read 6 = 6", "seek -4 1 = 56",
                 // read again as a head, which the end of the file cuts short
                 "read 6 = 4"};
    EXPECT_EQ(r.file.log, expected);
    EXPECT_EQ(r.result, FLT_ERR_FORMAT);
}

// A skip of -6 lands on the start of the same head again and again. The limit of ten heads is what
// ends this loop, so it must count heads read and not distance covered.
TEST(ProbeWmf, BackwardSkipsStayWithinTenHeads) {
    // rdSize 0x80000000: 2 * rdSize - 6 wraps to -6, back to the same head
    std::vector<uint8_t> bytes = Cat({MetaHeader(), Record(FMT_META_SETBKCOLOR, {}, 0x80000000u)});
    WmfRun r = RunWmf(bytes, 96);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    int heads = 0;
    // Adds 1 for a line that starts with "read 6"; the other reads of the WMF probe ask for 22, 18
    // or 2 bytes.
    for (const std::string &line : r.file.log) heads += line.rfind("read 6", 0) == 0;
    EXPECT_EQ(heads, 10);
}

// The count of words is doubled in 32 bits: 0x80000001 * 2 is 0x100000002, of which 2 is left.
TEST(ProbeWmf, FileSizeIsWordsTimesTwoWrapping) {
    EXPECT_EQ(RunWmf(MetaHeader(1000), 0).probe.FileSize, 2000u);
    EXPECT_EQ(RunWmf(MetaHeader(0x80000001u), 0).probe.FileSize, 2u);
}

TEST(ProbeWmf, ShortFileIsReadAgainFromTheStart) {
    // 18 bytes: the placeable read gets them all, seeks back by 18 and reads
    // them again as the METAHEADER.
    WmfRun r = RunWmf(MetaHeader(), 96);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.file.log,
              (Log{"seek 0 0 = 0", "read 22 = 18", "seek -18 1 = 0", "seek 0 1 = 0", "read 18 = 18", "read 6 = 0"}));
    // fewer than 18 bytes: the METAHEADER comes up short
    std::vector<uint8_t> shortFile = MetaHeader();
    // Too short for either header. The seek back is by the 10 bytes got, not the 22 asked for,
    // which would go before the start of the file.
    shortFile.resize(10);
    r = RunWmf(shortFile, 96);
    EXPECT_EQ(r.result, FLT_ERR_FORMAT);
    EXPECT_EQ(r.file.log, (Log{"seek 0 0 = 0", "read 22 = 10", "seek -10 1 = 0", "seek 0 1 = 0", "read 18 = 10"}));
    EXPECT_EQ(RunWmf({}, 96).result, FLT_ERR_FORMAT);
}

// The key is in the first bytes and is right, but it counts only if the whole placeable header was
// read. Otherwise the same bytes are tried as a METAHEADER, which they do not pass.
TEST(ProbeWmf, PlaceableKeyNeedsAllTwentyTwoBytes) {
    std::vector<uint8_t> bytes = Placeable(0, 0, 100, 100, 96);
    bytes.resize(21);
    WmfRun r = RunWmf(bytes, 96);
    EXPECT_EQ(r.result, FLT_ERR_FORMAT) << "read again from 0 as a METAHEADER";
    EXPECT_EQ(r.file.log[2], "seek -21 1 = 0");
    // a wrong key: the bytes are a METAHEADER at 0
    r = RunWmf(Cat({Placeable(0, 0, 100, 100, 96, 0x9AC6CDD6u), MetaHeader()}), 96);
    EXPECT_EQ(r.result, FLT_ERR_FORMAT);
}

// The arguments are the file size in words, the version and the header size in words. Version
// 0x0100 passes and 0x0200 does not. A METAHEADER is 9 words, the 18 bytes that the probe reads,
// and sizes on either side of that are refused.
TEST(ProbeWmf, MetaHeaderChecks) {
    EXPECT_EQ(RunWmf(MetaHeader(12, 0x0100), 0).result, FLT_SUCCESS);
    EXPECT_EQ(RunWmf(MetaHeader(12, 0x0200), 0).result, FLT_ERR_FORMAT);
    EXPECT_EQ(RunWmf(MetaHeader(12, 0x0300, 8), 0).result, FLT_ERR_FORMAT);
    EXPECT_EQ(RunWmf(MetaHeader(12, 0x0300, 10), 0).result, FLT_ERR_FORMAT);
}

// A host failure is reported as such only for the two headers, reads 0 and 1. From the first
// record head on, the same failure gives FLT_ERR_FORMAT.
TEST(ProbeWmf, FailedHeaderReadsAreReadErrors) {
    std::vector<uint8_t> bytes = Cat({Placeable(0, 0, 100, 100, 96), MetaHeader()});
    EXPECT_EQ(RunWmf(bytes, 96, 0).result, FLT_ERR_READ) << "placeable header";
    EXPECT_EQ(RunWmf(bytes, 96, 1).result, FLT_ERR_READ) << "METAHEADER";
}

// An Inch of 0 cannot serve as a divisor, so the extent is taken as the size at each resolution,
// and the field itself is still reported as 0.
TEST(ProbeWmf, InchZeroIsTakenUnscaled) {
    std::vector<uint8_t> bytes = Cat({Placeable(0, 0, 1440, 720, 0), MetaHeader()});
    for (int32_t resolution : {0, 96, 300}) {
        WmfRun r = RunWmf(bytes, resolution);
        ASSERT_EQ(r.result, FLT_SUCCESS);
        EXPECT_EQ(r.probe.Inch, 0);
        EXPECT_EQ(r.probe.Width, 1440) << resolution;
        EXPECT_EQ(r.probe.Height, 720) << resolution;
    }
}

TEST(ProbeWmf, ScalingWrapsIn32Bits) {
    // 32767 * 300000 wraps; the result is whatever 32-bit arithmetic gives,
    // made non-negative.
    std::vector<uint8_t> bytes = Cat({Placeable(0, 0, 32767, 1, 1), MetaHeader()});
    WmfRun r = RunWmf(bytes, 300000);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    // Multiplied as unsigned, because overflow of a signed product is undefined in C++. The
    // product 9830100000 leaves 1240165408 in 32 bits; with an Inch of 1 nothing is added and the
    // division changes nothing.
    int32_t wrapped = static_cast<int32_t>(32767u * 300000u);
    EXPECT_EQ(r.probe.Width, wrapped < 0 ? -wrapped : wrapped);
    EXPECT_EQ(r.probe.Height, 300000);
}

}  // namespace

namespace {

// fltInfo over the in-memory file: a read error of the EMF probe still lets
// the WMF probe decide.
TEST(InfoOverFakeFile, EmfReadErrorFallsBackToWmf) {
    // Both probes read from this one file, so failRead counts across them: read 0 is the EMF
    // probe's 100 bytes, and the WMF probe's reads come after it.
    FakeFile file;
    file.bytes = Cat({MetaHeader(), Record(FMT_META_SETWINDOWEXT, {-480, 640})});
    file.failRead = 0;
    UseFakeFile(&file);
    FltImageInfo info{};
    FltInfoRequest request{};
    request.FileHandle = kFakeHandle;
    request.Info = &info;
    int32_t result = fltInfo(&request);
    UseFakeFile(nullptr);
    ASSERT_EQ(result, FLT_SUCCESS);
    // Entry 2, after the two seeks of the EMF probe, shows that the failure did hit the EMF
    // header.
    EXPECT_EQ(file.log[2], "read 100 = -1");
    EXPECT_EQ(info.Format, FLT_FORMAT_WMF);
    // The request is zeroed, so its resolution is 0 and the width is the unscaled window extent.
    EXPECT_EQ(info.Width, 640);
}

// The EMF probe gets 28 of its 100 bytes and ends with a format error, yet FLT_ERR_READ comes
// back: when both probes fail, the code of the WMF probe is the one returned.
TEST(InfoOverFakeFile, BothReadErrorsReportTheWmfOne) {
    FakeFile file;
    file.bytes = Cat({MetaHeader(), Record(FMT_META_SETWINDOWEXT, {-480, 640})});
    file.failRead = 1;  // the EMF probe's read succeeds (too short), the WMF probe's fails
    UseFakeFile(&file);
    FltImageInfo info{};
    FltInfoRequest request{};
    request.FileHandle = kFakeHandle;
    request.Info = &info;
    EXPECT_EQ(fltInfo(&request), FLT_ERR_READ);
    UseFakeFile(nullptr);
}

}  // namespace
