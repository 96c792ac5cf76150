#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "text/font_engine.h"
#include "text/font_match.h"
#include "zephwin_api.h"

#if !defined(ZEPH_NO_WINE_FONTS) && !defined(ZEPH_REFERENCE_FONTS)
#define ZEPH_TEST_WINE_FONTS 1
#endif

namespace zeph {
namespace {

std::u16string U(const char *s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

FontQuery Query(const char *face, uint8_t pitchAndFamily = 0, int weight = 400, bool italic = false) {
    FontQuery q;
    q.face = U(face);
    q.pitchAndFamily = pitchAndFamily;
    q.weight = weight;
    q.italic = italic;
    return q;
}

struct MappingCase {
    const char *face;
    uint8_t pitchAndFamily;
    const char *family;
};

#ifndef ZEPH_REFERENCE_FONTS
TEST(FontMatch, WindowsFacesMapToMetricCompatibleFonts) {
    const MappingCase cases[] = {
        {"Arial", 0, "Liberation Sans"},
        {"ARIAL", 0, "Liberation Sans"},
        {"Helvetica", 0, "Liberation Sans"},
        {"Times New Roman", 0, "Liberation Serif"},
        {"Times", 0, "Liberation Serif"},
        {"Courier New", 0, "Liberation Mono"},
        {"Courier", 0, "Liberation Mono"},
        {"Calibri", 0, "Carlito"},
        {"Cambria", 0, "Caladea"},
#ifdef ZEPH_TEST_WINE_FONTS
        {"Tahoma", 0, "Tahoma"},
        {"Symbol", 0, "Symbol"},
        {"Wingdings", 0, "Wingdings"},
#else
        {"Tahoma", 0, "Liberation Sans"},
        {"Symbol", FF_ROMAN, "Liberation Serif"},
#endif
        // Faces that are not installed fall back by family and pitch.
        {"No Such Face", FF_ROMAN | VARIABLE_PITCH, "Liberation Serif"},
        {"No Such Face", FF_MODERN | FIXED_PITCH, "Liberation Mono"},
        {"No Such Face", FIXED_PITCH, "Liberation Mono"},
        {"No Such Face", FF_SWISS, "Liberation Sans"},
        {"", 0, "Liberation Sans"},
        // So do Windows faces the reference set-up does not install, their
        // names kin to ones it has or not: by the pitch and family asked for.
        {"Verdana", FF_SWISS, "Liberation Sans"},
        {"Verdana", FF_ROMAN, "Liberation Serif"},
        {"Calibri Light", FF_SWISS, "Liberation Sans"},
        {"Cambria Math", FF_ROMAN, "Liberation Serif"},
        {"Consolas", 0, "Liberation Sans"},
        {"Consolas", FF_MODERN | FIXED_PITCH, "Liberation Mono"},
        {"TimesNewRomanPSMT", FF_SWISS, "Liberation Sans"},
        {"Arial Unicode MS", FF_ROMAN, "Liberation Serif"},
        // East Asian faces outside their script's character set, too.
        {"SimSun", 0, "Liberation Sans"},
        {"MS Gothic", FF_MODERN | FIXED_PITCH, "Liberation Mono"},
        {"MS Mincho", FF_ROMAN, "Liberation Serif"},
        // An installed family is used as it is named.
        {"DejaVu Serif", 0, "DejaVu Serif"},
    };
    for (const MappingCase &c : cases) {
        FontMatch m;
        ASSERT_TRUE(MatchFont(Query(c.face, c.pitchAndFamily), &m)) << c.face;
        EXPECT_EQ(m.family, c.family) << c.face;
        EXPECT_FALSE(m.file.empty());
    }
}
#else
TEST(FontMatch, FacesFallBackByPitchAndFamilyAsTheReferenceDoes) {
    const MappingCase cases[] = {
        {"Arial", 0, "Liberation Sans"},
        {"Times New Roman", 0, "Liberation Sans"},
        {"Times New Roman", FF_ROMAN | VARIABLE_PITCH, "Liberation Serif"},
        {"Courier New", FF_MODERN | FIXED_PITCH, "Liberation Mono"},
        {"Symbol", FF_ROMAN, "Liberation Serif"},
        {"Liberation Serif", 0, "Liberation Serif"},
    };
    for (const MappingCase &c : cases) {
        FontMatch m;
        ASSERT_TRUE(MatchFont(Query(c.face, c.pitchAndFamily), &m)) << c.face;
        EXPECT_EQ(m.family, c.family) << c.face;
    }
}
#endif

TEST(FontMatch, BoldAndItalicPickTheirFacesOrSynthesise) {
    FontMatch bold, italic, regular, symbolBold;
    ASSERT_TRUE(MatchFont(Query("Arial", 0, FW_BOLD), &bold));
    ASSERT_TRUE(MatchFont(Query("Arial", 0, FW_NORMAL, true), &italic));
    ASSERT_TRUE(MatchFont(Query("Arial"), &regular));
    EXPECT_NE(bold.file, regular.file);
    EXPECT_FALSE(bold.syntheticBold);
    EXPECT_TRUE(italic.italic);
    EXPECT_FALSE(italic.syntheticItalic);
#ifdef ZEPH_TEST_WINE_FONTS
    // Wingdings has one face only: bold is made by emboldening.
    ASSERT_TRUE(MatchFont(Query("Wingdings", 0, FW_BOLD, true), &symbolBold));
    EXPECT_TRUE(symbolBold.syntheticBold);
    EXPECT_TRUE(symbolBold.syntheticItalic);
#endif
}

FontRequest Request(const char *face, int32_t height, int32_t width = 0) {
    FontRequest s;
    s.query = Query(face);
    s.height = height;
    s.width = width;
    return s;
}

// Whether any installed outline font covers a language, as fontconfig sees it.
bool LanguageInstalled(const char *lang) {
    FcPattern *pattern = FcPatternCreate();
    FcLangSet *langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8 *>(lang));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *set = FcFontList(nullptr, pattern, objects);
    bool any = set && set->nfont > 0;
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return any;
}

TEST(FontEngine, EastAsianCharsetsChooseAFaceThatHasTheirScript) {
    struct Case {
        uint8_t charset;
        const char *lang;
        uint32_t sample;  // a character of the script
    };
    const Case cases[] = {
        {SHIFTJIS_CHARSET, "ja", 0x3042},
        {HANGUL_CHARSET, "ko", 0xAC00},
        {GB2312_CHARSET, "zh-cn", 0x4E2D},
        {CHINESEBIG5_CHARSET, "zh-tw", 0x570B},
        {ARABIC_CHARSET, "ar", 0x0628},
    };
    for (const Case &c : cases) {
        if (!LanguageInstalled(c.lang)) continue;
        // Neither a face the system lacks, nor a Latin face that is
        // installed, nor an East Asian face of another script draws the
        // script; all give way to one that does.
        for (const char *face : {"No Such Face", "Arial", "MS Gothic"}) {
            FontRequest request = Request(face, -16);
            request.query.charset = c.charset;
            auto f = RealizeFont(request);
            ASSERT_TRUE(f) << face;
            uint32_t index = GlyphIndexOf(*f, c.sample);
            EXPECT_NE(index, 0u) << face << " " << c.lang;
            EXPECT_FALSE(index & kFallbackGlyph) << face << " " << c.lang;
        }
    }
    // A fixed pitch asked of a face that is not installed still takes the
    // script's families in name order, not a monospaced one first.
    if (LanguageInstalled("ja")) {
        FontRequest fixed = Request("No Such Face", -16);
        fixed.query.charset = SHIFTJIS_CHARSET;
        fixed.query.pitchAndFamily = FF_MODERN | FIXED_PITCH;
        auto f = RealizeFont(fixed);
        ASSERT_TRUE(f);
        FcPattern *pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(MatchOf(*f).family.c_str()));
        FcObjectSet *objects = FcObjectSetBuild(FC_SPACING, nullptr);
        FcFontSet *set = FcFontList(nullptr, pattern, objects);
        ASSERT_TRUE(set && set->nfont > 0);
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(set->fonts[0], FC_SPACING, 0, &spacing);
        EXPECT_NE(spacing, FC_MONO) << MatchOf(*f).family;
        FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    // Among the faces of a script, one whose face says it is of fixed pitch
    // serves a fixed-pitch request (Courier New under ARABIC_CHARSET).
    if (LanguageInstalled("ar")) {
        FontRequest fixed = Request("Courier New", -16);
        fixed.query.charset = ARABIC_CHARSET;
        fixed.query.pitchAndFamily = FF_MODERN | FIXED_PITCH;
        auto f = RealizeFont(fixed);
        ASSERT_TRUE(f);
        EXPECT_EQ(MetricsOf(*f).pitchAndFamily & 1, 0) << MatchOf(*f).family;  // TMPF_FIXED_PITCH clear: fixed
        uint32_t index = GlyphIndexOf(*f, 0x0628);
        EXPECT_NE(index, 0u);
        EXPECT_FALSE(index & kFallbackGlyph);
    }
    // The Latin character sets keep the face asked for.
    FontRequest latin = Request("Arial", -16);
    latin.query.charset = ANSI_CHARSET;
    auto f = RealizeFont(latin);
    ASSERT_TRUE(f);
    EXPECT_EQ(MatchOf(*f).family, "Liberation Sans");
}

TEST(FontEngine, NegativeHeightIsTheEmAndPositiveTheCell) {
    // Liberation Sans: ascent 1854, descent 434 of 2048 units.
    auto em = RealizeFont(Request("Arial", -20));
    ASSERT_TRUE(em);
    EXPECT_EQ(MetricsOf(*em).ascent, 18);
    EXPECT_EQ(MetricsOf(*em).descent, 4);
    EXPECT_EQ(MetricsOf(*em).height, 22);
    EXPECT_EQ(MetricsOf(*em).internalLeading, 2);

    auto cell = RealizeFont(Request("Arial", 22));
    ASSERT_TRUE(cell);
    EXPECT_EQ(MetricsOf(*cell).height, 22);
    EXPECT_EQ(MetricsOf(*cell).ascent, 18);

    auto times = RealizeFont(Request("Times New Roman", 20));
    ASSERT_TRUE(times);
    EXPECT_EQ(MetricsOf(*times).height, 20);
    EXPECT_EQ(MetricsOf(*times).ascent, 16);
    EXPECT_EQ(MetricsOf(*times).internalLeading, 2);
}

TEST(FontEngine, AdvancesAreWholePixelsOfTheHintedFont) {
    auto f = RealizeFont(Request("Arial", -20));
    ASSERT_TRUE(f);
    // Cell increments of "H", "g", " " and "W" at 20 pixels per em.
    EXPECT_EQ(AdvanceOf(*f, GlyphIndexOf(*f, 'H')), 14);
    EXPECT_EQ(AdvanceOf(*f, GlyphIndexOf(*f, 'g')), 11);
    EXPECT_EQ(AdvanceOf(*f, GlyphIndexOf(*f, ' ')), 6);
    EXPECT_EQ(AdvanceOf(*f, GlyphIndexOf(*f, 'W')), 19);
    auto g = GlyphOf(*f, GlyphIndexOf(*f, 'H'));
    EXPECT_EQ(g->top, 14);  // cap height above the baseline
    EXPECT_EQ(g->left, 1);
    EXPECT_EQ(g->height, 14);
    ASSERT_EQ(g->levels.size(), size_t(g->width) * g->height);
    EXPECT_EQ(g->levels[1], 16);  // the stem is solid
}

TEST(FontEngine, WidthScalesTheAverageCharacterWidth) {
    auto natural = RealizeFont(Request("Arial", -20));
    auto wide = RealizeFont(Request("Arial", -20, 24));
    ASSERT_TRUE(natural && wide);
    EXPECT_EQ(MetricsOf(*wide).height, MetricsOf(*natural).height);
    EXPECT_NEAR(MetricsOf(*wide).aveCharWidth, 24, 1);
    EXPECT_GT(AdvanceOf(*wide, GlyphIndexOf(*wide, 'H')), 25);
}

#ifdef ZEPH_TEST_WINE_FONTS
TEST(FontEngine, SymbolFontsTakeBytesAndPrivateUseCodes) {
    auto f = RealizeFont(Request("Symbol", -20));
    ASSERT_TRUE(f);
    uint32_t alpha = GlyphIndexOf(*f, 0xF061);
    EXPECT_NE(alpha, 0u);
    EXPECT_EQ(GlyphIndexOf(*f, 0x61), alpha);
    EXPECT_EQ(MetricsOf(*f).charset, SYMBOL_CHARSET);
    // The bytes above 0x7F are the face's own mathematical signs (not-equal,
    // summation, integral), not Latin letters from a fallback face.
    FontRequest roman = Request("Symbol", -20);
    roman.query.pitchAndFamily = FF_ROMAN;
    auto g = RealizeFont(roman);
    ASSERT_TRUE(g);
    uint32_t notEqual = GlyphIndexOf(*g, 0xB9);
    uint32_t summation = GlyphIndexOf(*g, 0xF0E5);
    uint32_t integral = GlyphIndexOf(*g, 0xF0F2);
    for (uint32_t index : {notEqual, summation, integral}) {
        EXPECT_NE(index, 0u);
        EXPECT_FALSE(index & kFallbackGlyph);
        EXPECT_GT(AdvanceOf(*g, index), 0);
    }
    EXPECT_NE(notEqual, summation);
    EXPECT_NE(summation, integral);
    EXPECT_EQ(GlyphIndexOf(*g, 0xF0B9), notEqual);
}
#endif

#ifdef ZEPH_TEST_WINE_FONTS
struct RasterCase {
    const char *face;
    int32_t height;  // device pixels, as a logical font asks
    int32_t cell;    // the cell the reference realises
};

TEST(FontEngine, RasterFacesTakeTheStrikeAndFactorTheReferenceTakes) {
    // Cells the reference reports (GetTextMetrics) at these heights: the
    // largest strike that fits, past about twice its size enlarged by a
    // whole factor, the first step of it needing a pixel more.
    const RasterCase cases[] = {
        {"MS Sans Serif", 0, 13},    {"MS Sans Serif", -12, 13},  {"MS Sans Serif", -13, 16},
        {"MS Sans Serif", -15, 16},  {"MS Sans Serif", -16, 20},  {"MS Sans Serif", -31, 20},
        {"MS Sans Serif", -32, 40},  {"MS Sans Serif", 15, 13},   {"MS Sans Serif", 16, 16},
        {"MS Sans Serif", 35, 20},   {"MS Sans Serif", 36, 40},   {"MS Sans Serif", 54, 40},
        {"MS Sans Serif", 55, 60},   {"ms sans serif", -130, 120}, {"Helv", 19, 16},
        {"Small Fonts", 20, 11},     {"Small Fonts", 21, 22},     {"Small Fonts", -18, 11},
        {"Small Fonts", -19, 22},    {"Small Fonts", 30, 22},     {"Small Fonts", 31, 33},
        {"Courier", 23, 13},         {"Courier", 24, 26},         {"Courier", -35, 26},
        {"Courier", -36, 39},        {"System", 28, 16},          {"System", 29, 32},
        {"Fixedsys", 27, 15},        {"Fixedsys", 28, 30},
    };
    for (const RasterCase &c : cases) {
        auto f = RealizeFont(Request(c.face, c.height));
        ASSERT_TRUE(f) << c.face << " " << c.height;
        EXPECT_TRUE(IsRasterFont(*f)) << c.face << " " << c.height;
        EXPECT_EQ(MetricsOf(*f).height, c.cell) << c.face << " " << c.height;
    }
    // The enlarged strike keeps its glyphs' size; only the advances grow.
    auto small = RealizeFont(Request("MS Sans Serif", -16));
    auto large = RealizeFont(Request("MS Sans Serif", -32));
    ASSERT_TRUE(small && large);
    const uint32_t h = GlyphIndexOf(*small, 'H');
    EXPECT_EQ(GlyphIndexOf(*large, 'H'), h);
    EXPECT_EQ(GlyphOf(*large, h)->height, GlyphOf(*small, h)->height);
    EXPECT_EQ(AdvanceOf(*large, h), 2 * AdvanceOf(*small, h));
}

TEST(FontEngine, RasterFacesKeepToTheirCharacterSetAndBoundedSizes) {
    // Without a raster face of the character set asked for, the face falls
    // back by pitch and family, as the reference's does.
    FontRequest greek = Request("MS Sans Serif", -11);
    greek.query.charset = 161;  // GREEK_CHARSET
    auto g = RealizeFont(greek);
    ASSERT_TRUE(g);
    EXPECT_FALSE(IsRasterFont(*g));
    EXPECT_EQ(MatchOf(*g).family, "Liberation Sans");
    FontRequest cyrillic = Request("MS Sans Serif", -11);
    cyrillic.query.charset = 204;  // RUSSIAN_CHARSET
    cyrillic.query.pitchAndFamily = FF_ROMAN | VARIABLE_PITCH;
    auto c = RealizeFont(cyrillic);
    ASSERT_TRUE(c);
    EXPECT_EQ(MatchOf(*c).family, "Liberation Serif");
    for (int32_t height : {INT32_MIN, INT32_MAX, -1000000000, 1}) {
        auto f = RealizeFont(Request("Small Fonts", height));
        ASSERT_TRUE(f) << height;
        EXPECT_TRUE(IsRasterFont(*f));
        EXPECT_LE(MetricsOf(*f).height, kMaxFontPixels + 11) << height;
        EXPECT_GT(GlyphOf(*f, GlyphIndexOf(*f, 'M'))->height, 0) << height;
    }
    // A character outside the strike's code page draws its default character.
    auto f = RealizeFont(Request("MS Sans Serif", -11));
    ASSERT_TRUE(f);
    EXPECT_EQ(GlyphIndexOf(*f, 0x4E00), GlyphIndexOf(*f, 0x81));
    EXPECT_NE(GlyphIndexOf(*f, 0x20AC), GlyphIndexOf(*f, 0x81));  // the euro sign is there
}
#endif

TEST(FontEngine, HostileSizesAndIndicesStayBounded) {
    const int32_t heights[] = {INT32_MIN, INT32_MAX, -1000000000, 1000000000, 0, 1, -1};
    for (int32_t h : heights) {
        auto f = RealizeFont(Request("Arial", h, h));
        ASSERT_TRUE(f) << h;
        EXPECT_LE(MetricsOf(*f).height, kMaxFontPixels * 2) << h;
        auto g = GlyphOf(*f, GlyphIndexOf(*f, 'M'));
        EXPECT_LE(int64_t(g->width) * g->height, kMaxGlyphMaskPixels) << h;
    }
    auto f = RealizeFont(Request("Arial", -12));
    ASSERT_TRUE(f);
    // Indices past the face's glyphs draw the missing glyph.
    EXPECT_EQ(GlyphOf(*f, 0xFFFFFFFFu).get(), GlyphOf(*f, 0).get());
    EXPECT_EQ(GlyphIndexOf(*f, 0x10FFFF), 0u);
}

TEST(FontEngine, APictureOfManyFontsFindsItsGlyphsAgainOnTheNextPlay) {
    // A hundred sizes and faces, as a page of type specimens uses them: the
    // second pass through them renders nothing again.
    const char *faces[] = {"Arial", "Times New Roman", "Courier New", "Arial Black"};
    std::vector<FontRequest> requests;
    for (int32_t h = 8; requests.size() < 100; ++h)
        for (const char *face : faces) requests.push_back(Request(face, -h));
    std::vector<std::shared_ptr<const GlyphImage>> first;
    for (const FontRequest &r : requests) {
        auto f = RealizeFont(r);
        ASSERT_TRUE(f);
        first.push_back(GlyphOf(*f, GlyphIndexOf(*f, 'g')));
    }
    for (size_t i = 0; i < requests.size(); ++i) {
        auto f = RealizeFont(requests[i]);
        EXPECT_EQ(GlyphOf(*f, GlyphIndexOf(*f, 'g')).get(), first[i].get()) << i;
    }
}

TEST(FontEngine, TextBlendsAsThePlatformDoes) {
    // Black on white at each coverage level, as the platform draws it (the
    // lowest level leaves the pixel alone).
    const uint8_t expected[17] = {255, 255, 240, 233, 225, 217, 208, 199, 189,
                                  178, 167, 154, 140, 124, 104, 77,  0};
    for (unsigned level = 0; level <= 16; ++level) {
        uint32_t out = BlendTextPixel(0x000000, 0xFFFFFF, level);
        EXPECT_EQ(int(out & 0xFF), int(expected[level])) << level;
        EXPECT_EQ(out & 0xFF, (out >> 8) & 0xFF);
    }
    // White on black and purple on green, as the platform blends them.
    EXPECT_EQ(BlendTextPixel(0xFFFFFF, 0x000000, 15), 0xF8F8F8u);
    EXPECT_EQ(BlendTextPixel(0x800080, 0x00FF00, 15), 0x7C4D7Cu);
    // Grey over a lighter grey and over a darker one.
    EXPECT_EQ(BlendTextPixel(0x5D5D5D, 0x808080, 8), 0x767676u);
    EXPECT_EQ(BlendTextPixel(0xFFFFFF, 0x808080, 2), 0xB4B4B4u);
    EXPECT_EQ(BlendTextPixel(0x123456, 0xABCDEF, 16), 0x123456u);
    EXPECT_EQ(BlendTextPixel(0x123456, 0xABCDEF, 0), 0xABCDEFu);
}

}  // namespace
}  // namespace zeph
