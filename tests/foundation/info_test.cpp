// fltInfo through the real host file services, over byte fixtures written to
// temporary files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"
#include "zephcore.h"
#include "zephwin.h"
#include "zephwmf.h"

namespace {

using namespace foundation_test;

// Feeds metafiles to fltInfo and checks the image record, the resolution in the request and the
// file position left behind. Most tests go through RunInfo, which writes the bytes to a temporary
// file, fills both records with the marker byte below, makes the call and returns a snapshot. A
// field still holding the marker was not written. The bundled samples are opened directly and
// compared with a table. A request resolution of 0 leaves the choice to the file: an EMF writes
// its own resolution back, a WMF leaves the 0.
constexpr uint8_t kUntouched = 0x5A;

struct InfoRun {
    int32_t result;
    FltInfoRequest request;
    FltImageInfo info;
    int32_t positionAfter;
};

InfoRun RunInfo(const std::vector<uint8_t> &bytes, int32_t resolution) {
    TempFile f(bytes);
    InfoRun run;
    // The marker goes in before the three input fields are set; in the other order it would wipe
    // them out.
    std::memset(&run.request, kUntouched, sizeof run.request);
    std::memset(&run.info, kUntouched, sizeof run.info);
    run.request.FileHandle = HostFileOpen(f.path.c_str(), HOST_O_BINARY | HOST_O_RDONLY, HOST_S_IREAD);
    // This points into the local run, which is returned by value. Tests should read the info
    // member of the result and not follow request.Info.
    run.request.Info = &run.info;
    run.request.Resolution = resolution;
    run.result = fltInfo(&run.request);
    // Seeking by 0 from the current position only asks where it is, and has to happen before the
    // handle is closed.
    run.positionAfter = HostFileSeek(run.request.FileHandle, 0, HOST_SEEK_CUR);
    HostFileClose(run.request.FileHandle);
    return run;
}

// Bytes of the record that fltInfo must not write.
void ExpectOnlyListedFieldsWritten(const FltImageInfo &info) {
    const auto *b = reinterpret_cast<const uint8_t *>(&info);
    std::vector<size_t> untouched;
    // The gaps between these ranges are the fields fltInfo fills: 0x00 to 0x03, 0x14 to 0x1F, 0x24
    // to 0x27, the text at 0x28, 0x3C to 0x43, and from 0x4C on. The text takes 5 bytes, so the
    // copy must not pad the rest of its field.
    for (size_t i = 4; i < 0x14; ++i) untouched.push_back(i);
    for (size_t i = 0x20; i < 0x24; ++i) untouched.push_back(i);
    for (size_t i = 0x28 + 5; i < 0x3C; ++i) untouched.push_back(i);  // after "None\0"
    for (size_t i = 0x44; i < 0x4C; ++i) untouched.push_back(i);
    for (size_t i : untouched) EXPECT_EQ(b[i], kUntouched) << "byte " << i;
}

// The two axes have different resolutions, so swapping them or using one for both gives wrong
// sizes. Frame units are hundredths of a millimetre.
std::vector<uint8_t> Emf96By72() {
    EmfHeaderFields s;
    s.deviceCx = 960;  // over 254 mm: exactly 96 dpi
    s.millimetresCx = 254;
    s.deviceCy = 567;  // over 200 mm: 72.009 dpi
    s.millimetresCy = 200;
    s.frameRight = 12700;  // 127 mm
    s.frameBottom = 5080;  // 50.8 mm
    return EmfHeader(s);
}

TEST(FltInfo, EmfAtResolutionZeroTakesTheFileResolution) {
    InfoRun r = RunInfo(Emf96By72(), 0);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.request.Resolution, 96);
    const int32_t probeWidth = MulDiv(12700, 960, 25400);   // 480
    const int32_t probeHeight = MulDiv(5080, 567, 20000);  // 144
    EXPECT_EQ(r.info.Format, FLT_FORMAT_EMF);
    EXPECT_EQ(r.info.Width, probeWidth);
    // The vertical size is measured at 72 dpi and then brought to the 96 dpi now in the request:
    // 144 * 96 / 72 = 192.
    EXPECT_EQ(r.info.Height, MulDiv(probeHeight, 96, 72));  // 192
    EXPECT_EQ(r.info.Height, 192);
    EXPECT_EQ(r.info.XResolution, 96);
    EXPECT_EQ(r.info.YResolution, 72);
    EXPECT_EQ(r.info.BitsPerPixel, 24);
    // 480 pixels take 1440 bytes, already a multiple of 4, so there is no padding.
    EXPECT_EQ(r.info.ImageSize, 480u * 3u * 192u);
    EXPECT_STREQ(r.info.Compression, "None");
    EXPECT_EQ(r.info.RowOrder, ROW_ORDER_BOTTOM_UP);
    EXPECT_EQ(r.info.Order, 1);
    ExpectOnlyListedFieldsWritten(r.info);
    EXPECT_EQ(r.positionAfter, 100) << "where the probe left it";
    EXPECT_EQ(r.request.Reserved0[0], kUntouched);
    EXPECT_EQ(r.request.Reserved1[35], kUntouched);
}

// A given resolution scales each axis from its own dpi, while XResolution and YResolution still
// report those of the file.
TEST(FltInfo, EmfAtAGivenResolutionKeepsIt) {
    InfoRun r = RunInfo(Emf96By72(), 300);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.request.Resolution, 300);
    EXPECT_EQ(r.info.Width, MulDiv(480, 300, 96));  // 1500
    EXPECT_EQ(r.info.Height, MulDiv(144, 300, 72));  // 600
    EXPECT_EQ(r.info.XResolution, 96);
    EXPECT_EQ(r.info.YResolution, 72);
}

// The header claims 120 bytes, so 20 more follow the fixed 100. The final position must follow
// nSize, not the number of bytes in the fixed part.
TEST(FltInfo, EmfPositionIsLeftAtHeaderSize) {
    EmfHeaderFields s;
    s.nSize = 120;
    InfoRun r = RunInfo(Cat({EmfHeader(s), std::vector<uint8_t>(20)}), 0);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    EXPECT_EQ(r.positionAfter, 120);
}

TEST(FltInfo, WmfKeepsResolutionAndReportsInch) {
    // The record stores the height before the width. The negative height is reported as 480, and
    // at resolution 0 the extents are taken as pixels unchanged.
    InfoRun plain = RunInfo(Cat({MetaHeader(), Record(FMT_META_SETWINDOWEXT, {-480, 640})}), 0);
    ASSERT_EQ(plain.result, FLT_SUCCESS);
    EXPECT_EQ(plain.request.Resolution, 0);
    EXPECT_EQ(plain.info.Format, FLT_FORMAT_WMF);
    EXPECT_EQ(plain.info.Width, 640);
    EXPECT_EQ(plain.info.Height, 480);
    EXPECT_EQ(plain.info.XResolution, 96);
    EXPECT_EQ(plain.info.YResolution, 96);
    EXPECT_EQ(plain.info.BitsPerPixel, 24);
    EXPECT_STREQ(plain.info.Compression, "None");
    EXPECT_EQ(plain.info.RowOrder, 2);
    EXPECT_EQ(plain.info.Order, 1);
    ExpectOnlyListedFieldsWritten(plain.info);

    // 1440 units at 1440 per inch make one inch, or 96 pixels at 96 dpi; 720 units make 48. The
    // units per inch are reported as the resolution.
    InfoRun placeable = RunInfo(Cat({Placeable(0, 0, 1440, 720, 1440), MetaHeader()}), 96);
    ASSERT_EQ(placeable.result, FLT_SUCCESS);
    EXPECT_EQ(placeable.request.Resolution, 96);
    EXPECT_EQ(placeable.info.Width, 96);
    EXPECT_EQ(placeable.info.Height, 48);
    EXPECT_EQ(placeable.info.XResolution, 1440);
    EXPECT_EQ(placeable.info.YResolution, 1440);
}

// Sizes are 16-bit because WMF record parameters are. The largest case has rows of 98301 bytes
// padded to 98304; times 32767 that is 3221127168, too big for a signed 32-bit integer but not for
// an unsigned one.
struct SizeCase {
    int16_t width, height;
    uint32_t imageSize;
};

class ImageSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ImageSizeTest, RowsArePaddedToFourBytes) {
    const SizeCase &k = GetParam();
    InfoRun r = RunInfo(Cat({MetaHeader(), Record(FMT_META_SETVIEWPORTEXT, {k.height, k.width})}), 96);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    ASSERT_EQ(r.info.Width, k.width);
    EXPECT_EQ(r.info.ImageSize, k.imageSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageSizeTest,
                         ::testing::Values(SizeCase{1, 1, 4}, SizeCase{100, 1, 300}, SizeCase{101, 1, 304},
                                           SizeCase{100, 50, 15000}, SizeCase{32767, 32767, 3221127168u}));

TEST(FltInfo, ImageSizeWrapsModulo2To32) {
    // A million pixels square: 3 * 10^12 bytes, reported modulo 2^32.
    EmfHeaderFields s;
    s.deviceCx = 1000000;
    s.millimetresCx = 1;
    s.deviceCy = 1000000;
    s.millimetresCy = 1;
    s.frameRight = 100;  // 1 mm
    s.frameBottom = 100;
    InfoRun r = RunInfo(EmfHeader(s), 0);
    ASSERT_EQ(r.result, FLT_SUCCESS);
    ASSERT_EQ(r.info.Width, 1000000);
    // The row comes to 3000000 bytes. The unsigned product wraps just as the reported size must: 3
    // * 10^12 modulo 2^32 is 2112827392.
    uint32_t row = ((1000000u * 24u + 31u) >> 3) & ~3u;
    EXPECT_EQ(r.info.ImageSize, row * 1000000u);
}

TEST(FltInfo, RejectedFileLeavesEverythingAlone) {
    std::vector<uint8_t> text(200, 'x');
    InfoRun r = RunInfo(text, 123);
    EXPECT_EQ(r.result, FLT_ERR_FORMAT);
    EXPECT_EQ(r.request.Resolution, 123);
    FltImageInfo pristine;
    std::memset(&pristine, kUntouched, sizeof pristine);
    // Comparing the whole record also covers the fields that a successful call would fill.
    EXPECT_EQ(std::memcmp(&r.info, &pristine, sizeof pristine), 0);
    // An empty file is a format error, not a read error.
    EXPECT_EQ(RunInfo({}, 0).result, FLT_ERR_FORMAT);
}

TEST(FltInfo, UnreadableHandleIsReadError) {
    TempFile f(EmfHeader(EmfHeaderFields{}));
    FltImageInfo info;
    std::memset(&info, kUntouched, sizeof info);
    FltInfoRequest request{};
    // A write-only handle opens normally but cannot be read, which separates a read failure from a
    // bad format.
    request.FileHandle = HostFileOpen(f.path.c_str(), HOST_O_BINARY | HOST_O_WRONLY, HOST_S_IWRITE);
    ASSERT_GE(request.FileHandle, 0);
    request.Info = &info;
    EXPECT_EQ(fltInfo(&request), FLT_ERR_READ);
    HostFileClose(request.FileHandle);
    // Four marker bytes read as one integer: Format was not written.
    EXPECT_EQ(info.Format, 0x5A5A5A5A);
    request.FileHandle = -1;
    EXPECT_EQ(fltInfo(&request), FLT_ERR_READ);
}

TEST(FltInfo, MissingRecordsFailWithoutCrashing) {
    EXPECT_EQ(fltInfo(nullptr), FLT_FAILURE);
    FltInfoRequest request{};
    request.Info = nullptr;
    EXPECT_EQ(fltInfo(&request), FLT_FAILURE);
}

}  // namespace

namespace {

// One sample with its expected identity; resolutionAfter is the value left in the request.
struct SampleCase {
    const char *file;
    int32_t resolution;
    int32_t format, width, height, xResolution, resolutionAfter;
};

class SampleInfoTest : public ::testing::TestWithParam<SampleCase> {};

// The bundled samples are what the README shows; their identity is pinned.
TEST_P(SampleInfoTest, Identifies) {
    const SampleCase &k = GetParam();
    std::string path = std::string(ZEPH_SAMPLES_DIR) + "/" + k.file;
    int32_t h = HostFileOpen(path.c_str(), HOST_O_BINARY | HOST_O_RDONLY, HOST_S_IREAD);
    ASSERT_GE(h, 0) << path;
    FltImageInfo info{};
    FltInfoRequest request{};
    request.FileHandle = h;
    request.Info = &info;
    request.Resolution = k.resolution;
    int32_t result = fltInfo(&request);
    // Closed before the result is asserted, because a failing ASSERT leaves the function at once.
    HostFileClose(h);
    ASSERT_EQ(result, FLT_SUCCESS);
    EXPECT_EQ(info.Format, k.format);
    EXPECT_EQ(info.Width, k.width);
    EXPECT_EQ(info.Height, k.height);
    EXPECT_EQ(info.XResolution, k.xResolution);
    EXPECT_EQ(request.Resolution, k.resolutionAfter);
}

// shapes.wmf is 4800 by 3600 units at 1440 per inch, so at 96 dpi it is 4800 * 96 / 1440 = 320
// wide, and at 0 it keeps its units. The EMF doubles from 320 to 640 when 192 is asked of its 96
// dpi.
INSTANTIATE_TEST_SUITE_P(Samples, SampleInfoTest,
                         ::testing::Values(SampleCase{"shapes.wmf", 96, 15, 320, 240, 1440, 96},
                                           SampleCase{"shapes.wmf", 0, 15, 4800, 3600, 1440, 0},
                                           SampleCase{"shapes.emf", 0, 116, 320, 240, 96, 96},
                                           SampleCase{"shapes.emf", 192, 116, 640, 480, 96, 192}));

}  // namespace
