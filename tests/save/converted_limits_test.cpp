// Where the EMF writer's size limit lies: nBytes holds the length of the
// whole file, so a picture is refused exactly when that length would not fit
// in 32 bits, counting the end-of-file record of the depth asked for (1044
// bytes with the palette of an 8-bit save, 20 without).  The check runs on
// the converted image alone, so pictures of 4 GiB need no memory here.
#include <gtest/gtest.h>

#include <cstdint>

#include "write/save.h"

namespace {

struct LimitCase {
    const char *name;
    int32_t requestedBits;
    int32_t bits, colors, bytesPerLine;  // two rows, one pixel wide
    int32_t result;
};

// File length = 296 + 4N + 2B + EOF.
const LimitCase kCases[] = {
    // 24 bits: 316 + 2B; B = 2147483488 gives 4294967292.
    {"24bit_fits", 24, 24, 0, 2147483488, FLT_SUCCESS},
    {"24bit_one_row_step_over", 24, 24, 0, 2147483492, FLT_ERR_FORMAT},
    // 8 bits, 256 colours: 2364 + 2B; B = 2147482464 gives 4294967292.
    {"8bit_fits", 8, 8, 256, 2147482464, FLT_SUCCESS},
    {"8bit_one_row_step_over", 8, 8, 256, 2147482468, FLT_ERR_FORMAT},
};

class EmfSizeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(EmfSizeLimit, FollowsTheFileLength) {
    const LimitCase &c = GetParam();
    HostBitmap source{};
    source.Width = 1;
    source.Height = 2;
    HostBitmap converted{};
    converted.Width = 1;
    converted.Height = 2;
    converted.BitsPerPixel = c.bits;
    converted.BytesPerLine = c.bytesPerLine;
    converted.ColorCount = c.colors;
    converted.XResolution = 96;
    uint8_t row[4] = {};
    uint8_t palette[8 + 4 * 256] = {};
    FltSaveRequest request{};
    request.Bitmap = &source;
    request.BitsPerPixel = c.requestedBits;
    request.Format = FLT_FORMAT_EMF;
    SaveContext context{&request, 3, &converted, row, palette, nullptr};
    EXPECT_EQ(CheckConvertedImage(&context, FLT_FORMAT_EMF), c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, EmfSizeLimit, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LimitCase> &i) { return std::string(i.param.name); });

}  // namespace
