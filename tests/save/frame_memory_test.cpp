// A large save holds no more of the module's memory than a small one: the
// scratch buffer, plus the bitmap-information block of an EMF.
#include <gtest/gtest.h>
#include "save_fixture.h"

TEST_F(SaveFixture, LargePictureKeepsTheModulesMemoryFlat) {
    struct Case {
        int32_t Format, Bits, Colors;
        int64_t Peak, FileBytes;
    };
    const int64_t rows24 = int64_t{24000} * 8000, rows8 = int64_t{8000} * 8000;
    const Case cases[] = {{FLT_FORMAT_WMF, 24, 0, 2048, 142 + rows24},
                          {FLT_FORMAT_EMF, 24, 0, 2048 + 40, 316 + rows24},
                          {FLT_FORMAT_WMF, 8, 256, 2048, 166 + 8 * 256 + rows8},
                          {FLT_FORMAT_EMF, 8, 256, 2048 + 1064, 296 + 1024 + rows8 + 1044}};
    source.Width = source.Height = 8000;
    for (const Case &c : cases) {
        FakeHost fresh;
        fresh.ExpectSource = &source;
        fresh.DiscardWrites = true;
        fresh.SetConverted(8000, 8000, c.Bits, c.Bits == 24 ? 24000 : 8000, c.Colors);
        ASSERT_EQ(Save(c.Format, c.Bits), FLT_SUCCESS);
        EXPECT_EQ(fresh.PeakLiveBytes, c.Peak);
        EXPECT_EQ(fresh.BytesWritten, c.FileBytes + (c.Format == FLT_FORMAT_EMF ? 100 : 18))
            << "the file once, plus the header rewritten";
        EXPECT_EQ(fresh.RowCalls, 8000);
        EXPECT_EQ(fresh.LiveBytes, 0);
    }
}
