// The WMF player on the platform's own device contexts: golden pictures
// rendered by the reference, and the DC state a playback leaves behind.
#include <gtest/gtest.h>
#include <string>
#include "golden_cases.h"
#include "golden_surface.h"
#include "play/wmf_player.h"
#include "zephwin.h"

namespace wmftest {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of
// GoldenCase. Failures then show the case's name instead of a dump of its bytes.
void PrintTo(const GoldenCase &c, std::ostream *os) { *os << c.name; }
}  // namespace wmftest

using namespace wmftest;

namespace {

// Plays what follows the 22-byte placeable header. The return type has to be void because a failed
// ASSERT_GE leaves the function with a plain return.
void PlayPlaceable(HDC dc, const Bytes &file) {
    ASSERT_GE(file.size(), 22u);
    EXPECT_TRUE(zeph::PlayWmfBytes(dc, file.data() + 22, file.size() - 22));
    // GDI may batch drawing calls, so they are flushed before the caller reads the surface's
    // pixels.
    GdiFlush();
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesTheReferenceRender) {
    const GoldenCase &c = GetParam();
    RgbImage expected;
    ASSERT_TRUE(ReadPng(std::string(ZEPH_WMF_GOLDEN_DIR) + "/" + c.name + ".png", &expected)) << c.name;
    GoldenSurface s(c.width, c.height);
    ASSERT_NE(s.bits, nullptr);
    PlayPlaceable(s.dc, c.file);
    std::string verdict = JudgeGolden(s.Image(), expected, c.allowed, std::string(ZEPH_WMF_GOLDEN_OUT) + "/" + c.name);
    EXPECT_EQ(verdict, "") << c.name << (*c.allowed.why ? ": " : "") << c.allowed.why;
    // This check gets the reference and the allowance but not the render, so its result depends on
    // the case's own data and not on what the player drew.
    EXPECT_EQ(RejectsShiftAndDrift(expected, c.allowed), "") << c.name;
}

// The case name becomes part of the test name, so names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Wmf, Golden, ::testing::ValuesIn(GoldenCases()),
                         [](const ::testing::TestParamInfo<GoldenCase> &info) { return info.param.name; });

TEST(WmfPlayback, LeavesStateButPutsBackObjectsAndClipping) {
    GoldenSurface s(100, 100);
    HGDIOBJ pen = GetCurrentObject(s.dc, OBJ_PEN);
    HGDIOBJ brush = GetCurrentObject(s.dc, OBJ_BRUSH);
    HGDIOBJ font = GetCurrentObject(s.dc, OBJ_FONT);
    // Colours are stored low word first, so {0x00FF, 0} is 0x0000FF. Coordinates are stored y
    // before x, so the move to {7, 9} ends at x 9, y 7. The pen takes object slot 0 and the brush
    // slot 1, which are the numbers Sel uses.
    Bytes wmf = Metafile({Record(0x0103, {MM_ANISOTROPIC}), Record(0x020C, {50, 50}), Record(0x020B, {5, 5}),
                          Record(0x0209, {0x00FF, 0}), Record(0x0201, {0xFF00, 0}), Record(0x0102, {TRANSPARENT}),
                          Record(0x0104, {R2_XORPEN}), Record(0x012E, {TA_BASELINE}), Record(0x0106, {WINDING}),
                          Record(0x0107, {HALFTONE}), Record(0x0214, {7, 9}), Pen(PS_SOLID, 3, 0xFF), Sel(0),
                          Brush(BS_SOLID, 0xFF), Sel(1), Record(0x0416, {30, 30, 10, 10})});
    EXPECT_TRUE(zeph::PlayWmfBytes(s.dc, wmf.data(), wmf.size()));
    EXPECT_EQ(GetMapMode(s.dc), MM_ANISOTROPIC);
    EXPECT_EQ(GetTextColor(s.dc), 0x0000FFu);
    EXPECT_EQ(GetBkColor(s.dc), 0x00FF00u);
    EXPECT_EQ(GetBkMode(s.dc), TRANSPARENT);
    EXPECT_EQ(GetROP2(s.dc), R2_XORPEN);
    EXPECT_EQ(GetTextAlign(s.dc), UINT(TA_BASELINE));
    EXPECT_EQ(GetPolyFillMode(s.dc), WINDING);
    EXPECT_EQ(GetStretchBltMode(s.dc), HALFTONE);
    POINT org{};
    SIZE ext{};
    GetWindowOrgEx(s.dc, &org);
    GetWindowExtEx(s.dc, &ext);
    EXPECT_EQ(org.x, 5);
    EXPECT_EQ(ext.cx, 50);
    POINT cp{};
    GetCurrentPositionEx(s.dc, &cp);
    EXPECT_EQ(cp.x, 9);
    EXPECT_EQ(cp.y, 7);
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_FONT), font);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(s.dc, clip), 0);  // the clip rectangle went with the playback
    DeleteObject(clip);
}

// The colour changes between the two saves. The first RestoreDC pops the inner level, and the
// second returns to the state before the change, so the text colour is 0 again.
TEST(WmfPlayback, UnbalancedSaveDcLevelsStay) {
    GoldenSurface s(10, 10);
    Bytes wmf = Metafile({Record(0x001E, {}), Record(0x0209, {0x00FF, 0}), Record(0x001E, {})});
    EXPECT_TRUE(zeph::PlayWmfBytes(s.dc, wmf.data(), wmf.size()));
    EXPECT_TRUE(RestoreDC(s.dc, -1));
    EXPECT_TRUE(RestoreDC(s.dc, -1));
    EXPECT_EQ(GetTextColor(s.dc), 0u);
}

TEST(WmfPlayback, PlayMetaFileDrawsTheBytesOfAHandle) {
    GoldenSurface s(8, 8);
    // The null pen leaves the fill alone to paint. Pixel (1, 1) lies inside the 4 by 4 rectangle
    // and turns red, while (6, 6) lies outside and keeps its full green.
    Bytes wmf = Metafile({Pen(PS_NULL, 0, 0), Sel(0), Brush(BS_SOLID, 0xFF), Sel(1), Rect(0, 0, 4, 4)});
    HMETAFILE mf = SetMetaFileBitsEx(UINT(wmf.size()), wmf.data());
    ASSERT_NE(mf, nullptr);
    EXPECT_TRUE(PlayMetaFile(s.dc, mf));
    DeleteMetaFile(mf);
    RgbImage img = s.Image();
    EXPECT_EQ(img.at(1, 1)[0], 255);
    EXPECT_EQ(img.at(1, 1)[1], 0);
    EXPECT_EQ(img.at(6, 6)[1], 255);
    EXPECT_FALSE(PlayMetaFile(s.dc, nullptr));
}

}  // namespace
