// A logical font realised at a device size: the platform's text metrics, the
// glyphs of its characters as coverage masks placed about the baseline
// origin, and its advances as the platform rounds them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/font_match.h"
#include "util/memory_budget.h"

namespace zeph {

// Largest character height, in device pixels, that is rendered; heights
// beyond it are drawn at this size so that one record cannot ask for
// gigabytes of glyph masks.
constexpr int32_t kMaxFontPixels = 4096;
// Largest glyph mask in pixels; larger glyphs are left out.
constexpr int64_t kMaxGlyphMaskPixels = int64_t{1} << 24;

struct FontRequest {
    FontQuery query;
    // Device pixels.  Negative: character height (the em); positive: cell
    // height (ascent plus descent); 0: the platform's default size.
    int32_t height = 0;
    // Average character width in device pixels; 0 keeps the face's own.
    int32_t width = 0;
    // Residual transform of the glyph images in device space (x right, y
    // down) beyond the size: rotation by escapement, or the rotation, shear
    // and mirroring of a world transform.  Identity keeps glyphs hinted.
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1;
    // The turn by an escapement, in tenths of a degree counterclockwise on
    // the device, and the residual transform without it (r11..r22, as
    // m11..m22): when `turn` is not 0 the glyphs' matrix is the rest's in
    // 16.16 times the unit vector of the turn as the fixed-point trigonometry
    // gives it, not m11..m22 cut to 16.16.
    int32_t turn = 0;
    double r11 = 1, r12 = 0, r21 = 0, r22 = 1;
    bool underline = false;
    bool strikeOut = false;
    bool antialias = true;       // false: NONANTIALIASED_QUALITY
    bool forceAntialias = false; // ANTIALIASED_QUALITY: grey even where gasp says not
    // The height (as `height`) whose em looks up grey levels in the face's
    // gasp table; 0: `height`.  Advanced-mode text looks them up at its
    // logical size, before the transform scales it.
    int32_t gaspHeight = 0;
    // The height (as `height`) at which transformed glyphs are hinted
    // before being scaled to their size on the device; 0: `height`.
    // Advanced-mode text under a transform that is not one scale on both
    // axes is hinted at its logical size.
    int32_t hintHeight = 0;
    // Device pixels per pixel of `hintHeight`; 0: the device size's share.
    double hintScale = 0;
};

struct FontMetrics {
    int32_t height = 0, ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
    int32_t aveCharWidth = 0, maxCharWidth = 0, weight = 400, overhang = 0;
    uint16_t firstChar = 0x1E, lastChar = 0xFF, defaultChar = 0x1F, breakChar = 0x20;
    uint8_t italic = 0, underlined = 0, struckOut = 0, pitchAndFamily = 0, charset = 0;
    // Above the baseline positive; the underline lies below it.
    int32_t underlinePosition = 0, underlineSize = 1, strikeoutPosition = 0, strikeoutSize = 1;
    int32_t emSquare = 2048;
};

// A glyph's coverage in 17 levels (0 none, 16 full), `width` x `height`
// bytes, top row first; its top-left pixel lies `left` pixels right of and
// `top` pixels above the origin on the baseline (device y grows down, so the
// mask starts at origin.y - top).
struct GlyphImage {
    int32_t left = 0, top = 0, width = 0, height = 0;
    BudgetVector<uint8_t> levels;
    // Per row, the first covered column and one past the last (0, 0 for a
    // blank row): what the painter would otherwise find row by row.
    BudgetVector<int32_t> rowSpans;
    // Advance in pixels along the baseline where the glyph is drawn (for
    // aliased text that of monochrome hinting), and that vector in device space.
    int32_t advance = 0;
    double advanceX = 0, advanceY = 0;
};

struct RealizedFont;

// Realises (or finds in the cache) a font; null only when no font is installed.
std::shared_ptr<RealizedFont> RealizeFont(const FontRequest &request);

const FontMetrics &MetricsOf(const RealizedFont &font);
const FontMatch &MatchOf(const RealizedFont &font);
const FontRequest &RequestOf(const RealizedFont &font);
// Drawn from a raster font's strike: never turned, no outlines.
bool IsRasterFont(const RealizedFont &font);

// Glyph index of a UTF-16 code unit (or code point).  Symbol fonts take
// bytes and U+F0xx alike.  A character the face lacks comes from the face of
// the font's pitch and family (flagged with kFallbackGlyph; U+F0xx as its
// low byte, as the platform draws symbol text with an ordinary font), else 0,
// the missing glyph.
constexpr uint32_t kFallbackGlyph = 0x40000000u;
uint32_t GlyphIndexOf(RealizedFont &font, uint32_t codePoint);
// Number of glyphs of the face; indices at or past it draw the missing glyph.
uint32_t GlyphCountOf(const RealizedFont &font);

// The glyph of an index, rendered and cached; never null.
std::shared_ptr<const GlyphImage> GlyphOf(RealizedFont &font, uint32_t glyphIndex);

// The hinted advance of a glyph in pixels as the metrics report it (the
// cell increment of GetCharWidth and text extents), without rendering it.
int32_t AdvanceOf(RealizedFont &font, uint32_t glyphIndex);

// How a vector page draws a font's glyphs as outlines (an empty file for a
// raster font, whose pixels the page keeps): the face's file and index, and
// the transform of its em (1 x 1, y down) to device pixels (x right, y
// down), a synthetic italic's slant included.
struct FontOutline {
    std::string file;
    int index = 0;
    double xx = 1, yx = 0, xy = 0, yy = 1;
    bool bold = false;  // emboldened: the family has no bold face
};
FontOutline OutlineOf(const RealizedFont &font);

// Resulting colour of a text pixel with `level` coverage of `fg` over `bg`
// (0x00RRGGBB).  The platform blends its grey-scale text in a gamma of 2.3.
uint32_t BlendTextPixel(uint32_t fg, uint32_t bg, unsigned level);

}  // namespace zeph
