// The EMF player on the platform's own device contexts: golden pictures
// rendered by the reference, and what a playback leaves of the DC's state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "golden_cases.h"
#include "golden_surface.h"
#include "play/emf_player.h"
#include "zephwin.h"

using emftest::GoldenCase;
using wmftest::GoldenSurface;
using wmftest::RgbImage;

namespace {

// Plays EMF bytes through zeph::PlayEmfBytes onto the DC of a GoldenSurface and judges the pixels
// or the DC state left behind. The parameterised suite renders a golden case at its own size and
// holds it against a stored PNG. The other tests build records with EmfBuilder or damage the
// golden files, then check the restored state, the survival of bad bytes and the equality of two
// encodings of one text. Where pixels are compared, GdiFlush has to come between the playback and
// Image().
class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesTheReferenceRender) {
    const GoldenCase &c = GetParam();
    RgbImage expected;
    ASSERT_TRUE(wmftest::ReadPng(std::string(ZEPH_EMF_GOLDEN_DIR) + "/" + c.name + ".png", &expected));
    GoldenSurface s(c.width, c.height);
    ASSERT_NE(s.bits, nullptr);
    RECT rect{0, 0, c.width, c.height};
    EXPECT_TRUE(zeph::PlayEmfBytes(s.dc, c.file.data(), c.file.size(), &rect));
    // GDI may hold drawing calls in a batch, so without the flush the image could be read before
    // the last of them land.
    GdiFlush();
    std::string verdict =
        wmftest::JudgeGolden(s.Image(), expected, c.allowed, std::string(ZEPH_EMF_GOLDEN_OUT) + "/" + c.name);
    EXPECT_EQ(verdict, "") << c.name << (*c.allowed.why ? ": " : "") << c.allowed.why;
    // Takes the reference and the allowance but not the render, so a failure here concerns the
    // case's tolerance even when the picture itself matched.
    EXPECT_EQ(wmftest::RejectsShiftAndDrift(expected, c.allowed), "") << c.name;
}

}  // namespace
namespace emftest {
// Must live in GoldenCase's own namespace, where googletest finds it by argument-dependent lookup;
// otherwise a failure prints the object's raw bytes.
void PrintTo(const GoldenCase &c, std::ostream *os) { *os << c.name; }
}  // namespace emftest
namespace {

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Emf, Golden, ::testing::ValuesIn(emftest::GoldenCases()),
                         [](const ::testing::TestParamInfo<GoldenCase> &info) { return info.param.name; });

TEST(EmfPlayback, PutsBackTheDcStateItFound) {
    GoldenSurface s(100, 100);
    HGDIOBJ brush = GetCurrentObject(s.dc, OBJ_BRUSH);
    emftest::EmfBuilder b;
    // In order: map mode, background mode, ROP2, a brush made in slot 1, and its selection. The
    // metafile neither deselects nor deletes the brush, so that is left to the player.
    b.Rec(17, {MM_LOMETRIC}).Rec(18, {TRANSPARENT}).Rec(20, {R2_XORPEN}).Rec(39, {1, BS_SOLID, 0xFF, 0}).Rec(37, {1});
    b.Rec(35, {emftest::EmfBuilder::F(2), 0, 0, emftest::EmfBuilder::F(2), 0, 0});
    b.Rec(30, {0, 0, 10, 10});
    std::vector<uint8_t> bytes = b.Build();
    RECT rect{0, 0, 100, 100};
    EXPECT_TRUE(zeph::PlayEmfBytes(s.dc, bytes.data(), bytes.size(), &rect));
    // This is the surface's own mapping, not the MM_TEXT a new DC starts with, so resetting the DC
    // to defaults would fail here.
    EXPECT_EQ(GetMapMode(s.dc), MM_ANISOTROPIC);
    EXPECT_EQ(GetBkMode(s.dc), OPAQUE);
    EXPECT_EQ(GetROP2(s.dc), R2_COPYPEN);
    EXPECT_EQ(GetGraphicsMode(s.dc), GM_COMPATIBLE);
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_BRUSH), brush);
    // Zeroed first, so a failed GetWorldTransform leaves eM11 at 0 and the check below fails.
    XFORM x{};
    GetWorldTransform(s.dc, &x);
    EXPECT_EQ(x.eM11, 1.0f);
    // GetClipRgn needs an existing region to fill. It returns 0 only when the DC has no clip
    // region, so the clip of record 30 must be gone.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(s.dc, clip), 0);
    DeleteObject(clip);
}

}  // namespace

namespace {

// Damaged copies of the golden pictures played on a real DC: the player and
// the layers under it must take whatever a damaged record asks of them.
TEST(EmfDamageOnDc, SeededMutationsPlayToTheEnd) {
    // A fixed seed makes the same damage on each run. It must not be zero, since xorshift would
    // then yield nothing but zeros.
    uint64_t state = 0xD1B54A32D192ED03ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    // One surface serves all the playbacks, so state leaked by any of them would carry on to the
    // checks at the end.
    GoldenSurface s(200, 200);
    ASSERT_NE(s.bits, nullptr);
    for (const GoldenCase &c : emftest::GoldenCases()) {
        for (int round = 0; round < 40; round++) {
            std::vector<uint8_t> bytes = c.file;
            int edits = 1 + int(next() % 6);
            for (int e = 0; e < edits; e++) {
                // Leaves the first 108 bytes, the size of a full ENHMETAHEADER, untouched so the
                // file is still accepted. A 208-byte file gets offsets 108 to 207; a file of
                // exactly 108 bytes would divide by zero.
                size_t at = 108 + size_t(next() % (bytes.size() - 108));
                uint8_t v = (next() & 1) ? uint8_t(next()) : uint8_t(0xFF);
                bytes[at] = v;
            }
            RECT rect{0, 0, 200, 200};
            EXPECT_TRUE(zeph::PlayEmfBytes(s.dc, bytes.data(), bytes.size(), &rect)) << c.name;
        }
    }
    // The DC is back as it was: the mapping of the raster load.
    EXPECT_EQ(GetMapMode(s.dc), MM_ANISOTROPIC);
    EXPECT_EQ(GetGraphicsMode(s.dc), GM_COMPATIBLE);
}

}  // namespace

namespace {

// EMR_SMALLTEXTOUT is the compact form of EMR_EXTTEXTOUTW without a dx
// array: 8-bit or 16-bit characters, its rectangle left out with
// ETO_NO_RECT. Each form draws what the long record draws.
TEST(EmfSmallTextOut, DrawsAsTheExtTextOutItStandsFor) {
    constexpr uint32_t kNoRect = 0x100, kSmallChars = 0x200;
    using emftest::EmfBuilder;
    // The four forms pair both character widths with and without a rectangle; the graphics mode
    // changes along with the width.
    struct Form {
        uint32_t options;  // ETO_ flags of the small record
        uint32_t mode;
    } forms[] = {{kSmallChars | ETO_OPAQUE | ETO_CLIPPED, GM_COMPATIBLE},
                 {ETO_OPAQUE, GM_ADVANCED},
                 {kNoRect | kSmallChars, GM_COMPATIBLE},
                 {kNoRect, GM_ADVANCED}};
    const char *text = "Small 8";
    const uint32_t count = uint32_t(std::strlen(text));
    const int32_t x = 6, y = 10;
    const uint32_t rect[4] = {2, 8, 70, 30};
    for (const Form &f : forms) {
        auto picture = [&](bool small) {
            EmfBuilder b;
            b.Rec(25, {0x00FFFF});  // SETBKCOLOR, for the opaque rectangle
            emftest::Font(b, 1, -16, u"Arial");
            emftest::Sel(b, 1);
            std::vector<uint8_t> p;
            const bool withRect = !(f.options & kNoRect);
            if (small) {
                // Seven words, 28 bytes, follow the record head; the optional rectangle and then
                // the characters come straight after them.
                for (uint32_t v : {uint32_t(x), uint32_t(y), count, f.options, f.mode, EmfBuilder::F(1), EmfBuilder::F(1)})
                    EmfBuilder::Put32(p, v);
                if (withRect)
                    for (uint32_t v : rect) EmfBuilder::Put32(p, v);
                for (const char *c = text; *c; ++c) {
                    p.push_back(uint8_t(*c));
                    if (!(f.options & kSmallChars)) p.push_back(0);
                }
                while (p.size() % 4) p.push_back(0);
                b.Raw(108, p);
            } else {
                // The long record has no bits for small characters or a missing rectangle, so only
                // the shared flags pass: the first form keeps ETO_OPAQUE and ETO_CLIPPED, the last
                // two become 0.
                uint32_t options = withRect ? f.options & (ETO_OPAQUE | ETO_CLIPPED) : 0;
                // The 76 is the string's offset from the record start: 8 bytes of head, 12 words
                // here (48), the rectangle (16) and the dx offset (4).
                for (uint32_t v : {0u, 0u, uint32_t(-1), uint32_t(-1), f.mode, EmfBuilder::F(1), EmfBuilder::F(1),
                                   uint32_t(x), uint32_t(y), count, 76u, options})
                    EmfBuilder::Put32(p, v);
                const uint32_t none[4] = {0, 0, uint32_t(-1), uint32_t(-1)};
                for (uint32_t v : withRect ? rect : none) EmfBuilder::Put32(p, v);
                EmfBuilder::Put32(p, 0);  // no dx array
                for (const char *c = text; *c; ++c) {
                    p.push_back(uint8_t(*c));
                    p.push_back(0);
                }
                while (p.size() % 4) p.push_back(0);
                b.Raw(84, p);
            }
            return b.Build();
        };
        // Each call draws on a fresh surface, so the second picture cannot inherit ink from the
        // first.
        auto render = [](const std::vector<uint8_t> &bytes) {
            GoldenSurface s(80, 40);
            RECT r{0, 0, 80, 40};
            EXPECT_TRUE(zeph::PlayEmfBytes(s.dc, bytes.data(), bytes.size(), &r));
            GdiFlush();
            return s.Image();
        };
        RgbImage small = render(picture(true)), full = render(picture(false));
        EXPECT_EQ(small.rgb, full.rgb) << "options " << f.options;
        // Two blank pictures would also be equal, so some ink is required. Dark text lowers red,
        // while the yellow background (255, 255, 0) shows only in blue, hence the test of both
        // channels.
        size_t inked = 0;
        for (size_t i = 0; i < small.rgb.size(); i += 3) inked += small.rgb[i] != 255 || small.rgb[i + 2] != 255;
        EXPECT_GT(inked, 20u) << "options " << f.options;
    }
}

}  // namespace
