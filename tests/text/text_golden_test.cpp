// Text drawn by the WMF player on the platform's own device contexts against
// pictures rendered by the reference renderer (golden/NAME.png; regenerate
// with text_golden_writer and render-ref at 96 dpi).  The pictures depend on
// the installed fonts (Liberation 2, as the set-up installs it).
#include <gtest/gtest.h>

#include <string>

#include "golden_surface.h"
#include "text_golden_cases.h"
#include "zephwin.h"

namespace texttest {
void PrintTo(const GoldenCase &c, std::ostream *os) { *os << c.name; }
}  // namespace texttest

namespace {

using texttest::GoldenCase;
using wmftest::RgbImage;

// A white 24-bit bitmap with the picture's box mapped onto it, as the raster
// load sets it up.
RgbImage Render(const GoldenCase &c) {
    wmftest::GoldenSurface s(c.width, c.height);
    HMETAFILE mf = SetMetaFileBitsEx(UINT(c.file.size() - 22), c.file.data() + 22);
    EXPECT_NE(mf, nullptr);
    EXPECT_TRUE(PlayMetaFile(s.dc, mf));
    DeleteMetaFile(mf);
    return s.Image();
}

class TextGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(TextGolden, MatchesTheReferenceRender) {
    const GoldenCase &c = GetParam();
    RgbImage expected;
    ASSERT_TRUE(wmftest::ReadPng(std::string(ZEPH_TEXT_GOLDEN_DIR) + "/" + c.name + ".png", &expected));
    std::string verdict =
        wmftest::JudgeGolden(Render(c), expected, c.allowed, std::string(ZEPH_TEXT_GOLDEN_OUT) + "/" + c.name);
    EXPECT_EQ(verdict, "") << c.name << (*c.allowed.why ? ": " : "") << c.allowed.why;
    EXPECT_EQ(wmftest::RejectsShiftAndDrift(expected, c.allowed), "") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextGolden, ::testing::ValuesIn(texttest::GoldenCases()),
                         [](const ::testing::TestParamInfo<GoldenCase> &i) { return i.param.name; });

TEST(TextGoldenCases, FixturesHaveTheirSizes) {
    // A change to the builders shows here before it shows in pictures.
    for (const GoldenCase &c : texttest::GoldenCases()) {
        ASSERT_GT(c.file.size(), 40u) << c.name;
        uint32_t words = c.file[28] | c.file[29] << 8 | c.file[30] << 16 | uint32_t(c.file[31]) << 24;
        EXPECT_EQ(size_t(words) * 2 + 22, c.file.size()) << c.name;
    }
}

}  // namespace
