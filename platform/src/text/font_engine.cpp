#include "text/font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_GASP_H
#include FT_SIZES_H
#include FT_WINFONTS_H
#include FT_TRIGONOMETRY_H
#include FT_GLYPH_H

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <list>
#include <string>
#include <vector>
#include <unordered_map>

#include "text/codepage.h"
#include "text/glyph_coverage.h"
#include "text/raster_fonts.h"
#include "util/work_budget.h"

namespace zeph {

struct RealizedFont {
    FontRequest request;
    FontMatch match;
    FontMetrics metrics;
    FT_Face face = nullptr;
    bool symbolCmap = false;
    // A symbol face without a symbol table (Wine's Symbol) keeps its glyphs'
    // byte positions in its Macintosh table: glyph index per byte, or empty.
    std::vector<uint32_t> bytePositions;
    bool transformed = false;
    FT_Matrix matrix{};          // residual transform in FreeType's y-up space
    // The face's size at `hintHeight` when it differs from the device size,
    // the face's own size, and the transform from outlines hinted there to
    // the device (y-up space).
    FT_Size hintSize = nullptr, deviceSize = nullptr;
    FT_Matrix hintMatrix{};
    double hintScale = 1;        // device pixels per pixel of the hint size
    FT_Pos emboldenStrength = 0; // 26.6
    double stretch = 1;          // horizontal scale after hinting (lfWidth)
    // The face holds a bitmap strike of this size, and its glyphs are drawn
    // from it rather than from the outlines.
    bool strike = false;
    double emX = 0, emY = 0;     // pixels per em the face is set to
    // A raster font's strike, enlarged `rasterScale` times (0: a face of
    // outlines or sfnt strikes), and its glyph of each character of its
    // code page.
    int32_t rasterScale = 0;
    std::unordered_map<uint32_t, uint32_t> rasterGlyphs;
    uint32_t rasterDefault = 0;
    // The face of the font's pitch and family that draws characters this
    // face lacks; made when first needed.
    std::shared_ptr<RealizedFont> fallback;
    bool fallbackTried = false;
    std::unordered_map<uint32_t, std::shared_ptr<const GlyphImage>> glyphs;
    std::unordered_map<uint32_t, int32_t> advances;
    uint64_t glyphBytes = 0;

    ~RealizedFont() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

// Realised fonts kept for reuse, most recent first.
constexpr size_t kFontCacheSize = 256;
// Glyph masks one realised font keeps before it starts over, and all the
// fonts of the cache together (with their fallback faces) before they all do.
constexpr uint64_t kGlyphCacheBytes = uint64_t{32} << 20;
constexpr uint64_t kGlyphCacheTotalBytes = uint64_t{64} << 20;
// A synthetic italic shears the hinted outline by a quarter: x += y / 4.
constexpr FT_Fixed kItalicShear = 0x4000;

FT_Library g_library = nullptr;
bool g_libraryTried = false;
// Each with the request it was realised for (the font keeps what it made of it).
std::list<std::pair<FontRequest, std::shared_ptr<RealizedFont>>> g_fonts;

FT_Library Library() {
    if (!g_libraryTried) {
        g_libraryTried = true;
        if (FT_Init_FreeType(&g_library) != 0) g_library = nullptr;
    }
    return g_library;
}

int32_t RoundToInt(double v) {
    if (!(v == v)) return 0;
    if (v > 2147483647.0) return INT32_MAX;
    if (v < -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::lround(v));
}

// Doubles compare by their bits: a cached font serves only the very values
// it was made for (and a NaN matrix still finds its own font).
// A transform's entry in 16.16 fixed point as the platform makes it: the
// value in single precision, scaled and cut toward zero (not rounded), so
// 0.6772 of a glyph's outline is a 65536th less than the nearest fraction.
FT_Fixed FixedOfFloat(double v) {
    return static_cast<FT_Fixed>(static_cast<float>(std::clamp(v, -32767.0, 32767.0)) * 65536.0f);
}

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// The glyphs' matrix in FreeType's space (y up) for a device transform
// m11..m22 (y down) times `k`, the x column stretched by `stretch`.  An
// escapement's turn is not cut from the product: the platform turns the
// rest of the transform, in 16.16, by the unit vector FreeType's
// fixed-point trigonometry gives for the angle (cos 30 degrees is 56756,
// where cutting 0.8660254 gives 56755), and stretches after turning.
FT_Matrix GlyphMatrix(const FontRequest &r, double stretch, double k) {
    if (r.turn == 0) {
        return FT_Matrix{FixedOfFloat(r.m11 * stretch * k), FixedOfFloat(-r.m12 * k),
                         FixedOfFloat(-r.m21 * stretch * k), FixedOfFloat(r.m22 * k)};
    }
    FT_Vector unit;
    FT_Vector_Unit(&unit, static_cast<FT_Angle>(std::lround(r.turn / 10.0 * 65536.0)));
    FT_Fixed s = FixedOfFloat(stretch);
    FT_Matrix turned{FT_MulFix(unit.x, s), -unit.y, FT_MulFix(unit.y, s), unit.x};
    FT_Matrix rest{FixedOfFloat(r.r11 * k), FixedOfFloat(-r.r12 * k), FixedOfFloat(-r.r21 * k),
                   FixedOfFloat(r.r22 * k)};
    FT_Matrix_Multiply(&rest, &turned);  // turned = rest x turned
    return turned;
}

bool SameRequest(const FontRequest &a, const FontRequest &b) {
    return a.height == b.height && a.width == b.width && SameBits(a.m11, b.m11) &&
           SameBits(a.m12, b.m12) && SameBits(a.m21, b.m21) && SameBits(a.m22, b.m22) &&
           a.turn == b.turn && SameBits(a.r11, b.r11) && SameBits(a.r12, b.r12) &&
           SameBits(a.r21, b.r21) && SameBits(a.r22, b.r22) &&
           a.underline == b.underline && a.strikeOut == b.strikeOut && a.antialias == b.antialias &&
           a.forceAntialias == b.forceAntialias && a.gaspHeight == b.gaspHeight &&
           a.hintHeight == b.hintHeight && SameBits(a.hintScale, b.hintScale) &&
           a.query.weight == b.query.weight && a.query.italic == b.query.italic &&
           a.query.charset == b.query.charset && a.query.pitchAndFamily == b.query.pitchAndFamily &&
           a.query.face == b.query.face;
}

bool HasSymbolCmap(FT_Face face) {
    for (int i = 0; i < face->num_charmaps; ++i)
        if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) return true;
    return false;
}

// A face that declares itself a symbol font (code page bit 31) but lists its
// glyphs only under Unicode and Macintosh Roman.  Its Unicode table reads
// the symbol bytes as Macintosh characters (0xB9, the not-equal sign, sits at
// U+03C0), so the bytes are looked up in the Macintosh table itself.
std::vector<uint32_t> SymbolBytePositions(FT_Face face) {
    TT_OS2 *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (!os2 || os2->version == 0xFFFF || !(os2->ulCodePageRange1 & 0x80000000u)) return {};
    FT_CharMap previous = face->charmap;
    if (FT_Select_Charmap(face, FT_ENCODING_APPLE_ROMAN) != 0) return {};
    std::vector<uint32_t> positions(256);
    for (uint32_t b = 0x20; b < 256; ++b) positions[b] = FT_Get_Char_Index(face, b);
    FT_Set_Charmap(face, previous);
    return positions;
}

// The platform's own symbol font carries no Unicode table, only the symbol
// one, and a face without hinting instructions is hinted by FreeType's
// auto-hinter, which takes its blue zones and stem widths from the letters
// a Unicode table reaches.  A symbol face whose glyphs are reached through
// its Macintosh table is hinted as that font is: its Unicode tables are
// hidden from the auto-hinter (they stay usable for looking glyphs up).
void HideUnicodeTables(FT_Face face) {
    for (int i = 0; i < face->num_charmaps; ++i)
        if (face->charmaps[i]->encoding == FT_ENCODING_UNICODE) face->charmaps[i]->encoding = FT_ENCODING_NONE;
}

void ComputeMetrics(RealizedFont *f, double ppemX, double ppemY, double exactEm) {
    FT_Face face = f->face;
    FontMetrics &m = f->metrics;
    double upem = face->units_per_EM ? face->units_per_EM : 2048;
    TT_OS2 *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    TT_HoriHeader *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    TT_Postscript *post = static_cast<TT_Postscript *>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    double winAscent = face->ascender, winDescent = -face->descender;
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    double scaleY = ppemY / upem, scaleX = ppemX / upem;
    m.emSquare = static_cast<int32_t>(upem);
    m.ascent = RoundToInt(winAscent * scaleY);
    m.descent = RoundToInt(winDescent * scaleY);
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, RoundToInt((winAscent + winDescent - upem) * exactEm / upem));
    if (hhea) {
        double gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
        m.externalLeading = std::max(0, RoundToInt(gap * scaleY));
    }
    double avg = os2 && os2->version != 0xFFFF ? os2->xAvgCharWidth : 0;
    if (avg <= 0) avg = (face->bbox.xMax - face->bbox.xMin) / 2.0;
    m.aveCharWidth = RoundToInt(avg * scaleX);
    m.maxCharWidth = RoundToInt((face->bbox.xMax - face->bbox.xMin) * scaleX);
    m.weight = f->match.syntheticBold ? 700 : (os2 && os2->usWeightClass ? os2->usWeightClass
                                                                          : f->match.weight);
    m.italic = f->request.query.italic ? 1 : 0;
    m.underlined = f->request.underline ? 1 : 0;
    m.struckOut = f->request.strikeOut ? 1 : 0;
    bool symbolFace = f->symbolCmap ||
                      (os2 && os2->version != 0xFFFF && (os2->ulCodePageRange1 & 0x80000000u));
    m.charset = symbolFace ? 2 : f->request.query.charset == 2 ? 0 : f->request.query.charset;
    if (f->symbolCmap) {
        m.firstChar = 0x1F;
        m.lastChar = 0xFF;
        m.defaultChar = 0x1F;
    }
    bool fixed = FT_IS_FIXED_WIDTH(face);
    uint8_t family = 0;
    if (os2 && os2->version != 0xFFFF) {
        switch (os2->panose[0] == 2 ? os2->panose[1] : 0) {
        case 11: case 12: case 13: family = 0x20; break;  // sans serif
        case 0: case 1: family = 0; break;
        default: family = 0x10; break;
        }
        if (os2->panose[0] == 3) family = 0x40;
        if (os2->panose[0] == 5) family = 0x50;
    }
    if (fixed) family = 0x30;
    // TMPF_ bits: set means variable pitch (the inverse of its name),
    // vector and TrueType.
    m.pitchAndFamily = static_cast<uint8_t>(family | (fixed ? 0 : 1) | 2 | 4);
    if (post) {
        // The top of the line, as the post table gives it.
        m.underlinePosition = RoundToInt(post->underlinePosition * scaleY);
        m.underlineSize = std::max(1, RoundToInt(post->underlineThickness * scaleY));
    } else {
        m.underlinePosition = -std::max(1, m.descent / 2);
    }
    if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        m.strikeoutPosition = RoundToInt(os2->yStrikeoutPosition * scaleY);
        m.strikeoutSize = std::max(1, RoundToInt(os2->yStrikeoutSize * scaleY));
    } else {
        m.strikeoutPosition = m.ascent / 3;
        m.strikeoutSize = m.underlineSize;
    }
}

// The face matching `query`, with the character map its text is looked up in.
bool OpenFace(FT_Library library, const FontQuery &query, RealizedFont *font) {
    if (!MatchFont(query, &font->match)) return false;
    if (FT_New_Face(library, font->match.file.c_str(), font->match.index, &font->face) != 0) {
        font->face = nullptr;
        return false;
    }
    FT_Face face = font->face;
    font->symbolCmap = HasSymbolCmap(face);
    if (font->symbolCmap) FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    else if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);
    if (!font->symbolCmap) font->bytePositions = SymbolBytePositions(face);
    if (!font->bytePositions.empty()) HideUnicodeTables(face);
    return true;
}

// A raster font's strike: its bitmaps enlarged by a whole factor, with the
// metrics of its FNT header.  A bold request smears each glyph one pixel to
// the right, which widens it and its advance by that pixel; italics are not
// slanted, and nothing turns.
std::shared_ptr<RealizedFont> CreateRaster(FT_Library library, const FontRequest &request,
                                           const RasterChoice &choice) {
    auto font = std::make_shared<RealizedFont>();
    font->request = request;
    font->request.antialias = false;
    const RasterStrike &s = choice.strike;
    if (FT_New_Face(library, s.file.c_str(), s.index, &font->face) != 0) {
        font->face = nullptr;
        return nullptr;
    }
    FT_Face face = font->face;
    if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) return nullptr;
    if (face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    font->rasterScale = choice.scale;
    font->match.file = s.file;
    font->match.index = s.index;
    font->match.family = s.family;
    font->match.weight = s.weight;
    font->match.syntheticBold = request.query.weight >= 600 && s.weight < 600;
    // The characters of the strike's code page, as text reaches them.
    const uint32_t codePage = CodePageOfCharset(s.charset);
    for (uint32_t c = s.firstChar; c <= s.lastChar && c <= 0xFF; ++c) {
        const uint8_t byte = static_cast<uint8_t>(c);
        DecodedText t = DecodeCodePage(&byte, 1, codePage);
        uint32_t index = FT_Get_Char_Index(face, c);
        if (t.units.size() == 1 && index) font->rasterGlyphs.emplace(t.units[0], index);
    }
    font->rasterDefault = FT_Get_Char_Index(face, s.defaultChar);

    const int32_t k = choice.scale, bold = font->match.syntheticBold ? 1 : 0;
    FontMetrics &m = font->metrics;
    m.height = k * s.height;
    m.ascent = k * s.ascent;
    m.descent = m.height - m.ascent;
    m.internalLeading = k * s.internalLeading;
    m.externalLeading = k * s.externalLeading;
    m.aveCharWidth = k * (s.avgWidth + bold);
    m.maxCharWidth = k * (s.maxWidth + bold);
    m.weight = bold ? 700 : s.weight;
    m.overhang = bold;
    m.italic = 0;
    m.underlined = request.underline ? 1 : 0;
    m.struckOut = request.strikeOut ? 1 : 0;
    m.firstChar = s.firstChar;
    m.lastChar = s.lastChar;
    m.defaultChar = s.defaultChar;
    m.breakChar = s.breakChar;
    m.pitchAndFamily = s.pitchAndFamily;
    m.charset = s.charset;
    m.emSquare = m.height - m.internalLeading;
    // Lines as thick as the factor, centred on the baseline's row and on the
    // row half the ascent above it.
    m.underlineSize = m.strikeoutSize = k;
    m.underlinePosition = k / 2;
    m.strikeoutPosition = m.ascent / 2 + k / 2;
    font->emX = font->emY = m.emSquare;
    return font;
}

std::shared_ptr<RealizedFont> Create(const FontRequest &request) {
    FT_Library library = Library();
    if (!library) return nullptr;
    RasterChoice raster;
    if (FindRasterStrike(request.query, request.height, &raster) &&
        (request.width == 0 || request.width == raster.scale * raster.strike.avgWidth)) {
        if (std::shared_ptr<RealizedFont> font = CreateRaster(library, request, raster)) return font;
    }
    auto font = std::make_shared<RealizedFont>();
    font->request = request;
    if (!OpenFace(library, request.query, font.get())) return nullptr;
    // The platform takes a face only for a character set it has.  A request
    // for symbols that finds a face without them draws with Marlett (the
    // first symbol font installed), and a face of symbols alone asked for
    // another set than symbols or the default one falls back by pitch and
    // family.
    FontQuery other = request.query;
    const uint8_t charset = request.query.charset;
    bool symbols = font->symbolCmap || !font->bytePositions.empty();
    if (charset == SYMBOL_CHARSET && !symbols) other.face = u"Marlett";
    else if (font->symbolCmap && charset != SYMBOL_CHARSET && charset != DEFAULT_CHARSET) other.face.clear();
    if (other.face != request.query.face) {
        auto instead = std::make_shared<RealizedFont>();
        instead->request = request;
        // Marlett missing (a build without the Wine fonts): the face found first.
        if (OpenFace(library, other, instead.get()) &&
            (charset != SYMBOL_CHARSET || instead->symbolCmap || !instead->bytePositions.empty()))
            font = instead;
    }
    FT_Face face = font->face;

    double upem = face->units_per_EM ? face->units_per_EM : 2048;
    TT_OS2 *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double cell = face->ascender - face->descender;
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent))
        cell = double(os2->usWinAscent) + double(os2->usWinDescent);
    if (cell <= 0) cell = upem;
    // Height 0 asks for the default font size, a cell of 16 pixels.
    int64_t h = request.height == 0 ? 16 : request.height;
    double ppemY = h < 0 ? double(-h) : double(h) * upem / cell;
    ppemY = std::clamp(ppemY, 1.0, double(kMaxFontPixels));
    // A cell height gives a fractional em; the font is scaled to the whole
    // em nearest to it, so its cell may come out a pixel off the height
    // asked for (as the platform's does).  The internal leading keeps the
    // exact share.
    double exactEm = ppemY;
    ppemY = std::max(1.0, std::round(ppemY));
    double ppemX = ppemY;
    if (request.width != 0) {
        // lfWidth is the average character width the font shall have.
        double avg = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth
                                                                           : upem / 2;
        double naturalAvg = avg * ppemY / upem;
        // The stretch relates lfWidth to the average width as the metrics
        // report it, a whole number of pixels.
        naturalAvg = std::max(1.0, std::round(naturalAvg));
        int64_t w = request.width < 0 ? -int64_t(request.width) : request.width;
        if (naturalAvg > 0) ppemX = std::clamp(ppemY * double(w) / naturalAvg, 1.0, double(kMaxFontPixels));
    }
    // Glyphs are scaled to whole pixels per em, as the platform's rasteriser does.
    FT_F26Dot6 sizeX = static_cast<FT_F26Dot6>(std::max<long>(1, std::lround(ppemX)) * 64);
    FT_F26Dot6 sizeY = static_cast<FT_F26Dot6>(std::max<long>(1, std::lround(ppemY)) * 64);
    // A width of its own is a horizontal stretch of the glyphs hinted at
    // their square size, with advances from the unhinted widths.
    if (request.width != 0) {
        font->stretch = ppemX / ppemY;
        sizeX = sizeY;
    }
    if (FT_Set_Char_Size(face, sizeX, sizeY, 72, 72) != 0) return nullptr;
    font->emX = sizeX / 64.0;
    font->emY = sizeY / 64.0;
    ComputeMetrics(font.get(), ppemX, ppemY, exactEm);

    bool identity = request.m11 == 1 && request.m12 == 0 && request.m21 == 0 && request.m22 == 1 && font->stretch == 1;
    if (!identity) {
        font->transformed = true;
        // Device space has y down, FreeType y up: conjugate by the flip.
        font->matrix = GlyphMatrix(request, font->stretch, 1);
    }
    // Sizes whose gasp entry asks for no grey levels are drawn aliased, as the
    // font's makers meant them to be (Liberation: 9 to 16 pixels per em).
    if (font->request.antialias && !request.forceAntialias) {
        FT_UInt gaspEm = static_cast<FT_UInt>(sizeY >> 6);
        if (request.gaspHeight != 0) {
            int64_t g = request.gaspHeight;
            double em = g < 0 ? double(-g) : double(g) * upem / cell;
            gaspEm = static_cast<FT_UInt>(std::clamp(std::round(em), 1.0, 65535.0));
        }
        FT_Int gasp = FT_Get_Gasp(face, gaspEm);
        if (gasp != FT_GASP_NO_TABLE && !(gasp & FT_GASP_DO_GRAY)) font->request.antialias = false;
    }
    if (font->transformed && request.hintHeight != 0) {
        int64_t g = request.hintHeight;
        double em = g < 0 ? double(-g) : double(g) * upem / cell;
        double hintEm = std::clamp(std::round(em), 1.0, double(kMaxFontPixels));
        double deviceEm = double(sizeY >> 6);
        FT_Size own = face->size;
        FT_Size hint = nullptr;
        if (FT_New_Size(face, &hint) == 0) {
            if (FT_Activate_Size(hint) == 0 &&
                FT_Set_Char_Size(face, FT_F26Dot6(hintEm * 64), FT_F26Dot6(hintEm * 64), 72, 72) == 0) {
                font->hintSize = hint;
                font->deviceSize = own;
                font->hintScale = request.hintScale > 0 ? request.hintScale * em / hintEm : deviceEm / hintEm;
                // The whole transform in one matrix, each entry cut once.
                font->hintMatrix = GlyphMatrix(request, font->stretch, font->hintScale);
            } else {
                FT_Done_Size(hint);
            }
            FT_Activate_Size(own);
        }
    }
    if (font->match.syntheticBold)
        font->emboldenStrength = static_cast<FT_Pos>(std::lround(ppemY * 64 / 24));
    // Upright Tahoma of a size the face has bitmaps for (8 to 16 pixels but
    // 14) is drawn from those bitmaps, as the platform draws it.  (The
    // strikes of Wine's sfnt MS Sans Serif, Small Fonts and Courier stay
    // unused: those faces come from their .fon files, see CreateRaster; and
    // so do Tahoma's where it stands in for MS Sans Serif.)
    std::u16string asked = request.query.face;
    for (char16_t &c : asked) c = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    if (asked == u"tahoma" && font->match.family == "Tahoma" && !font->transformed &&
        !font->match.syntheticBold && !font->match.syntheticItalic) {
        for (int i = 0; i < face->num_fixed_sizes; ++i) {
            const FT_Bitmap_Size &b = face->available_sizes[i];
            if (b.y_ppem == sizeY && b.x_ppem == sizeX) font->strike = true;
        }
    }
    return font;
}

void ClearGlyphs(RealizedFont &font) {
    font.glyphs.clear();
    font.glyphBytes = 0;
}

// The covered stretch of each row of a finished mask.
void FindRowSpans(GlyphImage *g) {
    g->rowSpans.assign(2 * size_t(std::max(g->height, 0)), 0);
    for (int32_t y = 0; y < g->height; ++y) {
        const uint8_t *row = g->levels.data() + size_t(y) * size_t(g->width);
        int32_t a = 0, b = g->width;
        while (a < b && !row[a]) ++a;
        while (b > a && !row[b - 1]) --b;
        if (a < b) g->rowSpans[2 * size_t(y)] = a, g->rowSpans[2 * size_t(y) + 1] = b;
    }
}

void StoreGlyph(RealizedFont &font, uint32_t index, std::shared_ptr<const GlyphImage> glyph) {
    uint64_t bytes = glyph->levels.size() + glyph->rowSpans.size() * sizeof(int32_t) + sizeof(GlyphImage);
    if (font.glyphBytes + bytes > kGlyphCacheBytes) ClearGlyphs(font);
    uint64_t total = font.glyphBytes + bytes;
    for (const auto &entry : g_fonts) {
        const RealizedFont &f = *entry.second;
        if (&f != &font) total += f.glyphBytes;
        if (f.fallback && f.fallback.get() != &font) total += f.fallback->glyphBytes;
    }
    if (total > kGlyphCacheTotalBytes) {
        for (const auto &entry : g_fonts) {
            ClearGlyphs(*entry.second);
            if (entry.second->fallback) ClearGlyphs(*entry.second->fallback);
        }
        ClearGlyphs(font);
    }
    font.glyphBytes += bytes;
    font.glyphs.emplace(index, std::move(glyph));
}

// Loads a glyph's outline with the synthetic styles applied; false if the
// face cannot give one.
bool LoadOutline(RealizedFont &font, uint32_t index, bool forDrawing) {
    // Aliased glyphs are hinted for monochrome output, which moves their
    // advances too; the metrics keep the advances of grey-level hinting.
    // A strike's bitmaps are drawn, but the metrics keep the outlines'.
    FT_Int32 flags = font.strike && forDrawing ? FT_LOAD_DEFAULT : FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;
    if (forDrawing && !font.request.antialias) flags |= FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(font.face, index, flags) != 0) return false;
    FT_GlyphSlot slot = font.face->glyph;
    if (font.strike && slot->format == FT_GLYPH_FORMAT_BITMAP) return true;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    // Synthetic bold grows the outline by its strength across and down alike.
    if (font.emboldenStrength) FT_Outline_EmboldenXY(&slot->outline, font.emboldenStrength, font.emboldenStrength);
    if (font.match.syntheticItalic) {
        FT_Matrix shear = {0x10000, kItalicShear, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    return true;
}

int32_t HintedAdvance(RealizedFont &font) {
    FT_GlyphSlot slot = font.face->glyph;
    FT_Pos adv = slot->advance.x;
    int32_t px = static_cast<int32_t>((adv + 32) >> 6);
    if (font.stretch != 1) {
        // A stretched font advances by the hinted advance of its square size
        // scaled by the stretch in 16.16 and rounded up to a whole pixel.
        FT_Fixed scale = static_cast<FT_Fixed>(std::lround(font.stretch * 65536.0));
        px = static_cast<int32_t>((FT_MulFix(adv, scale) + 63) >> 6);
    }
    // Emboldening widens the advance by one pixel, whatever its strength.
    if (font.emboldenStrength) px += 1;
    return px;
}

}  // namespace

std::shared_ptr<RealizedFont> RealizeFont(const FontRequest &request) {
    std::lock_guard<std::mutex> lock(FontMutex());
    for (auto it = g_fonts.begin(); it != g_fonts.end(); ++it) {
        if (SameRequest(it->first, request)) {
            if (it != g_fonts.begin()) g_fonts.splice(g_fonts.begin(), g_fonts, it);
            return g_fonts.front().second;
        }
    }
    std::shared_ptr<RealizedFont> font = Create(request);
    if (!font) return nullptr;
    g_fonts.emplace_front(request, font);
    if (g_fonts.size() > kFontCacheSize) g_fonts.pop_back();
    return font;
}

bool IsRasterFont(const RealizedFont &font) { return font.rasterScale != 0; }

FontOutline OutlineOf(const RealizedFont &font) {
    FontOutline o;
    // A raster font has no outlines: a vector page keeps its pixels.
    if (font.rasterScale) return o;
    o.file = font.match.file;
    o.index = font.match.index;
    o.bold = font.emboldenStrength != 0;
    // The residual transform on the device (y down), from FreeType's y-up one.
    double dxx = 1, dxy = 0, dyx = 0, dyy = 1;
    if (font.transformed) {
        dxx = font.matrix.xx / 65536.0;
        dxy = -font.matrix.xy / 65536.0;
        dyx = -font.matrix.yx / 65536.0;
        dyy = font.matrix.yy / 65536.0;
    }
    // A synthetic italic leans the em: (u, v) -> (u + slant * v, v), y down.
    const double slant = font.match.syntheticItalic ? -kItalicShear / 65536.0 : 0;
    o.xx = dxx * font.emX;
    o.yx = dyx * font.emX;
    o.xy = dxx * font.emX * slant + dxy * font.emY;
    o.yy = dyx * font.emX * slant + dyy * font.emY;
    return o;
}

const FontMetrics &MetricsOf(const RealizedFont &font) { return font.metrics; }
const FontMatch &MatchOf(const RealizedFont &font) { return font.match; }
const FontRequest &RequestOf(const RealizedFont &font) { return font.request; }

uint32_t GlyphCountOf(const RealizedFont &font) {
    return font.face && font.face->num_glyphs > 0 ? static_cast<uint32_t>(font.face->num_glyphs) : 0;
}

namespace {

uint32_t OwnGlyphIndex(RealizedFont &font, uint32_t codePoint) {
    FT_Face face = font.face;
    if (font.symbolCmap) {
        // Symbol fonts list their glyphs at U+F020..U+F0FF; strings reach
        // them as bytes or as those code points.
        uint32_t c = codePoint;
        if (c >= 0xF000 && c <= 0xF0FF) c &= 0xFF;
        uint32_t index = c <= 0xFF ? FT_Get_Char_Index(face, 0xF000 | c) : 0;
        if (!index) index = FT_Get_Char_Index(face, c);
        return index;
    }
    if (!font.bytePositions.empty()) {
        uint32_t c = codePoint >= 0xF000 && codePoint <= 0xF0FF ? codePoint & 0xFF : codePoint;
        // A byte the table leaves out is a missing glyph (0xA0, 0xFF).
        if (c <= 0xFF) return font.bytePositions[c];
    }
    uint32_t index = FT_Get_Char_Index(face, codePoint);
    // Text meant for a symbol font, drawn with an ordinary one.
    if (!index && codePoint >= 0xF020 && codePoint <= 0xF0FF)
        index = FT_Get_Char_Index(face, codePoint & 0xFF);
    return index;
}

// A raster glyph's advance: its cell width enlarged, and the bold smear's
// pixel.
int32_t RasterAdvance(const RealizedFont &font) {
    const int32_t width = static_cast<int32_t>(font.face->glyph->advance.x >> 6);
    return width * font.rasterScale + (font.match.syntheticBold ? 1 : 0);
}

// A raster glyph (loaded into the slot) as a mask, with bold each row ORed
// with itself one pixel to the right.  Italics are not slanted: the glyph
// only moves left by what the slant of outlines (a quarter) would move the
// bottom of the cell, the descent over four rounded up.  An enlarged strike keeps its glyphs
// at their own size (as the reference draws them), hung from the top of the
// enlarged cell and spaced by the enlarged advances.
void RasterGlyph(const RealizedFont &font, GlyphImage *glyph) {
    const FT_GlyphSlot slot = font.face->glyph;
    const FT_Bitmap &bm = slot->bitmap;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP || bm.pixel_mode != FT_PIXEL_MODE_MONO) return;
    const int32_t bold = font.match.syntheticBold ? 1 : 0;
    glyph->advance = RasterAdvance(font);
    glyph->advanceX = glyph->advance;
    glyph->advanceY = 0;
    glyph->left = slot->bitmap_left - (font.request.query.italic ? (font.metrics.descent + 3) / 4 : 0);
    glyph->top = font.metrics.ascent - (font.metrics.ascent / font.rasterScale - slot->bitmap_top);
    glyph->width = static_cast<int32_t>(bm.width) + bold;
    glyph->height = static_cast<int32_t>(bm.rows);
    glyph->levels.assign(size_t(glyph->width) * size_t(glyph->height), 0);
    for (unsigned y = 0; y < bm.rows; ++y) {
        const unsigned char *row = bm.buffer + int64_t(y) * bm.pitch;
        uint8_t *out = glyph->levels.data() + size_t(y) * size_t(glyph->width);
        for (unsigned x = 0; x < bm.width; ++x) {
            if (!(row[x >> 3] & (0x80 >> (x & 7)))) continue;
            out[x] = 16;
            if (bold) out[x + 1] = 16;
        }
    }
}

int32_t AdvanceLocked(RealizedFont &font, uint32_t glyphIndex) {
    if ((glyphIndex & kFallbackGlyph) && font.fallback)
        return AdvanceLocked(*font.fallback, glyphIndex & ~kFallbackGlyph);
    if (glyphIndex >= GlyphCountOf(font)) glyphIndex = 0;
    auto it = font.advances.find(glyphIndex);
    if (it != font.advances.end()) return it->second;
    int32_t adv = 0;
    if (font.rasterScale) {
        if (FT_Load_Glyph(font.face, glyphIndex, FT_LOAD_DEFAULT) == 0) adv = RasterAdvance(font);
    } else if (LoadOutline(font, glyphIndex, false)) {
        adv = HintedAdvance(font);
    }
    if (font.advances.size() < 65536) font.advances.emplace(glyphIndex, adv);
    return adv;
}

// A glyph's bitmap (a strike's, or a monochrome rendering): set pixels are
// full coverage, grey ones keep their levels cut to 17.  With a cell, rows
// above its ascent or below its descent are cut off.
void CopyBitmap(FT_GlyphSlot slot, const FontMetrics *cell, GlyphImage *glyph) {
    const FT_Bitmap &bm = slot->bitmap;
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    glyph->width = static_cast<int32_t>(bm.width);
    glyph->height = static_cast<int32_t>(bm.rows);
    glyph->levels.assign(size_t(bm.width) * bm.rows, 0);
    for (unsigned y = 0; y < bm.rows; ++y) {
        const unsigned char *row = bm.buffer + int64_t(y) * bm.pitch;
        uint8_t *out = glyph->levels.data() + size_t(y) * bm.width;
        for (unsigned x = 0; x < bm.width; ++x) {
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 16 : 0;
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) out[x] = static_cast<uint8_t>((row[x] * 17) >> 8);
        }
        int64_t up = int64_t(glyph->top) - 1 - y;
        if (cell && (up < -int64_t(cell->descent) || up >= cell->ascent)) std::fill(out, out + bm.width, uint8_t{0});
    }
}

// An aliased glyph rendered into the whole pixels its control box touches.
// FreeType's own monochrome box rounds the box's edges to the nearest pixel
// and so cuts off a drop-out pixel its rasteriser adds beyond them (the
// bottom-left terminal of a serif 3 at 11 pixels); the platform keeps it.
void RenderMono(FT_GlyphSlot slot, const FontMetrics *cell, GlyphImage *glyph) {
    GlyphCoverage box;
    if (!CoverageBox(slot->outline, &box)) return;
    const unsigned pitch = (unsigned(box.width) + 7) / 8;
    BudgetVector<unsigned char> bits(size_t(pitch) * size_t(box.rows), 0);
    FT_Bitmap bm{};
    bm.rows = unsigned(box.rows);
    bm.width = unsigned(box.width);
    bm.pitch = int(pitch);
    bm.buffer = bits.data();
    bm.pixel_mode = FT_PIXEL_MODE_MONO;
    bm.num_grays = 2;
    const FT_Pos dx = -FT_Pos{64} * box.left, dy = -FT_Pos{64} * (box.top - box.rows);
    FT_Outline_Translate(&slot->outline, dx, dy);
    FT_Error error = FT_Outline_Get_Bitmap(slot->library, &slot->outline, &bm);
    FT_Outline_Translate(&slot->outline, -dx, -dy);
    if (error != 0) return;
    glyph->left = box.left;
    glyph->top = box.top;
    glyph->width = box.width;
    glyph->height = box.rows;
    glyph->levels.assign(size_t(bm.width) * bm.rows, 0);
    for (unsigned y = 0; y < bm.rows; ++y) {
        const unsigned char *row = bm.buffer + size_t(y) * pitch;
        uint8_t *out = glyph->levels.data() + size_t(y) * bm.width;
        for (unsigned x = 0; x < bm.width; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 16 : 0;
        int64_t up = int64_t(glyph->top) - 1 - y;
        if (cell && (up < -int64_t(cell->descent) || up >= cell->ascent)) std::fill(out, out + bm.width, uint8_t{0});
    }
}

std::shared_ptr<const GlyphImage> GlyphLocked(RealizedFont &font, uint32_t glyphIndex) {
    if ((glyphIndex & kFallbackGlyph) && font.fallback)
        return GlyphLocked(*font.fallback, glyphIndex & ~kFallbackGlyph);
    if (glyphIndex >= GlyphCountOf(font)) glyphIndex = 0;
    auto it = font.glyphs.find(glyphIndex);
    if (it != font.glyphs.end()) return it->second;
    auto glyph = std::make_shared<GlyphImage>();
    if (font.rasterScale) {
        if (FT_Load_Glyph(font.face, glyphIndex, FT_LOAD_DEFAULT) == 0) RasterGlyph(font, glyph.get());
        FindRowSpans(glyph.get());
        StoreGlyph(font, glyphIndex, glyph);
        return glyph;
    }
    if (!LoadOutline(font, glyphIndex, true)) {
        StoreGlyph(font, glyphIndex, glyph);
        return glyph;
    }
    FT_GlyphSlot slot = font.face->glyph;
    glyph->advance = HintedAdvance(font);
    glyph->advanceX = glyph->advance;
    glyph->advanceY = 0;
    if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
        CopyBitmap(slot, &font.metrics, glyph.get());
        StoreGlyph(font, glyphIndex, glyph);
        return glyph;
    }
    if (font.transformed) {
        const FontRequest &s = font.request;
        glyph->advanceX = s.m11 * glyph->advance;
        glyph->advanceY = s.m21 * glyph->advance;
        if (font.hintSize) {
            // The outline again, hinted at the hint size and scaled down.
            FT_Activate_Size(font.hintSize);
            FT_Pos bold = font.emboldenStrength;
            font.emboldenStrength = static_cast<FT_Pos>(std::lround(bold / font.hintScale));
            bool loaded = LoadOutline(font, glyphIndex, true);
            font.emboldenStrength = bold;
            FT_Activate_Size(font.deviceSize);
            if (!loaded) {
                StoreGlyph(font, glyphIndex, glyph);
                return glyph;
            }
            slot = font.face->glyph;
            FT_Outline_Transform(&slot->outline, &font.hintMatrix);
        } else {
            FT_Outline_Transform(&slot->outline, &font.matrix);
        }
    }
    // Check the size before rendering allocates it.
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    int64_t w = ((int64_t(box.xMax) + 63) >> 6) - (int64_t(box.xMin) >> 6);
    int64_t h = ((int64_t(box.yMax) + 63) >> 6) - (int64_t(box.yMin) >> 6);
    if (w <= 0 || h <= 0 || w * h > kMaxGlyphMaskPixels) {
        StoreGlyph(font, glyphIndex, glyph);
        return glyph;
    }
    // Rendering costs the playback's budget some units a pixel of its mask
    // (the cells are cleared, accumulated and turned into levels); once that
    // is spent the glyph draws nothing (and is not kept).
    if (!ChargeWork(8 * uint64_t(w * h))) return glyph;
    // The platform's masks end at the font's cell: rows of a glyph above the
    // ascent or below the descent are cut off.
    bool upright = !font.transformed;
    auto keepCell = [&](uint8_t *row, unsigned y) {
        if (!upright) return;
        int64_t up = int64_t(glyph->top) - 1 - y;  // the pixel row's bottom, up from the baseline
        if (up < -int64_t(font.metrics.descent) || up >= font.metrics.ascent)
            std::fill(row, row + glyph->width, uint8_t{0});
    };
    if (font.request.antialias) {
        GlyphCoverage coverage;
        if (CoverageBox(slot->outline, &coverage) && RenderCoverage(slot->outline, &coverage)) {
            glyph->left = coverage.left;
            glyph->top = coverage.top;
            glyph->width = coverage.width;
            glyph->height = coverage.rows;
            glyph->levels = std::move(coverage.values);
            for (int32_t y = 0; y < glyph->height; ++y) {
                uint8_t *row = glyph->levels.data() + size_t(y) * size_t(glyph->width);
                // 256 grey levels to the platform's 17 (0..16), truncating.
                for (int32_t x = 0; x < glyph->width; ++x) row[x] = static_cast<uint8_t>((row[x] * 17) >> 8);
                keepCell(row, unsigned(y));
            }
        }
    } else {
        RenderMono(slot, upright ? &font.metrics : nullptr, glyph.get());
    }
    FindRowSpans(glyph.get());
    StoreGlyph(font, glyphIndex, glyph);
    return glyph;
}

}  // namespace

uint32_t GlyphIndexOf(RealizedFont &font, uint32_t codePoint) {
    std::lock_guard<std::mutex> lock(FontMutex());
    if (font.rasterScale) {
        // A character outside the strike's code page is its default character.
        auto it = font.rasterGlyphs.find(codePoint);
        return it != font.rasterGlyphs.end() ? it->second : font.rasterDefault;
    }
    uint32_t index = OwnGlyphIndex(font, codePoint);
    // A symbol font draws what it lacks as its own missing-glyph box.
    bool symbols = font.symbolCmap || !font.bytePositions.empty();
    if (index || codePoint < 0x20 || font.request.query.face.empty() || symbols) return index;
    if (!font.fallbackTried) {
        font.fallbackTried = true;
        FontRequest request = font.request;
        request.query.face.clear();
        font.fallback = Create(request);
    }
    if (!font.fallback) return 0;
    uint32_t other = OwnGlyphIndex(*font.fallback, codePoint);
    return other ? (other | kFallbackGlyph) : 0;
}

int32_t AdvanceOf(RealizedFont &font, uint32_t glyphIndex) {
    std::lock_guard<std::mutex> lock(FontMutex());
    return AdvanceLocked(font, glyphIndex);
}

std::shared_ptr<const GlyphImage> GlyphOf(RealizedFont &font, uint32_t glyphIndex) {
    std::lock_guard<std::mutex> lock(FontMutex());
    return GlyphLocked(font, glyphIndex);
}

namespace {

// How far each of the 17 levels moves a channel from the background toward
// the text colour, as white on black shows it (0 and 255 at the ends).  Level
// 1 leaves the pixel alone.
constexpr uint32_t kTextRamp[17] = {0, 77, 104, 124, 140, 154, 167, 178, 189, 199, 208, 217, 225, 233, 240, 248, 255};

// One channel: the level sets the darkest and the lightest value the text
// colour can take at that coverage; the background is mapped linearly from
// the text colour toward that end (integer division, as the platform does it).
uint32_t BlendChannel(uint32_t text, uint32_t back, unsigned level) {
    if (back == text) return back;
    if (back > text) {
        uint32_t ramp = kTextRamp[16 - level];
        uint32_t lightest = ramp + (255 - ramp) * text / 255;
        return text + (back - text) * (lightest - text) / (255 - text);
    }
    uint32_t darkest = kTextRamp[level] * text / 255;
    return text - (text - back) * (text - darkest) / text;
}

}  // namespace

uint32_t BlendTextPixel(uint32_t fg, uint32_t bg, unsigned level) {
    if (level >= 16) return fg;
    if (level <= 1) return bg;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= BlendChannel((fg >> shift) & 0xFF, (bg >> shift) & 0xFF, level) << shift;
    return out;
}

}  // namespace zeph
