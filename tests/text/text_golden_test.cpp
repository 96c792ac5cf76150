// Text drawn by the WMF player on the platform's own device contexts against
// pictures rendered by the reference renderer (golden/NAME.png; regenerate
// with text_golden_writer and render-ref at 96 dpi).  The pictures depend on
// the installed fonts (Liberation 2, as the set-up installs it).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "image_compare.h"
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
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = c.width;
    info.bmiHeader.biHeight = -c.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void *p = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    int stride = (c.width * 3 + 3) & ~3;
    std::memset(p, 0xFF, size_t(stride) * c.height);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, c.width, c.height, nullptr);
    SetViewportExtEx(dc, c.width, c.height, nullptr);
    HMETAFILE mf = SetMetaFileBitsEx(UINT(c.file.size() - 22), c.file.data() + 22);
    EXPECT_NE(mf, nullptr);
    EXPECT_TRUE(PlayMetaFile(dc, mf));
    DeleteMetaFile(mf);
    RgbImage img;
    img.width = c.width;
    img.height = c.height;
    img.rgb.resize(size_t(c.width) * c.height * 3);
    const uint8_t *bits = static_cast<const uint8_t *>(p);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const uint8_t *s = bits + size_t(y) * stride + 3 * size_t(x);
            uint8_t *d = img.rgb.data() + 3 * (size_t(y) * c.width + x);
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return img;
}

class TextGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(TextGolden, MatchesTheReferenceRender) {
    const GoldenCase &c = GetParam();
    RgbImage expected;
    ASSERT_TRUE(wmftest::ReadPng(std::string(ZEPH_TEXT_GOLDEN_DIR) + "/" + c.name + ".png", &expected));
    RgbImage actual = Render(c);
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    wmftest::Comparison cmp = wmftest::CompareImages(actual, expected);
    if (cmp.exact < c.minExact || cmp.mismatch > 0) {
        std::string out = std::string(ZEPH_TEXT_GOLDEN_OUT) + "/" + c.name;
        wmftest::WritePng(out + ".actual.png", actual);
        wmftest::WritePng(out + ".diff.png", cmp.diff);
    }
    EXPECT_GE(cmp.exact, c.minExact) << c.name << ": " << c.why;
    EXPECT_EQ(cmp.mismatch, 0) << c.name;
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
