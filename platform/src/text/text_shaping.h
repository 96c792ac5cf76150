// Right-to-left text as the platform's ExtTextOut lays it out: the runs of a
// string put in display order by the Unicode bidirectional algorithm and
// each run shaped by the face's OpenType tables (Arabic joining forms,
// lam-alef and Latin ligatures).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/font_engine.h"

namespace zeph {

// One glyph in display order (left to right): the face's glyph index (for
// a raster font as GlyphIndexOf gives it), the first character of the
// cluster it draws and the UTF-16 unit that character starts at.
struct DisplayGlyph {
    uint32_t glyph = 0;
    uint32_t codePoint = 0;
    uint32_t unit = 0;
};

// Whether a string takes that layout: it holds a right-to-left letter or
// mark (Hebrew, Arabic, Syriac, Thaana, N'Ko, RLM...), or the paragraph
// reads right to left (ETO_RTLREADING, TA_RTLREADING). Arabic-Indic digits
// alone do not.
bool NeedsDisplayLayout(const uint16_t *units, size_t count, bool rightToLeft);

// The glyphs of a string in display order, with a left-to-right paragraph
// unless `rightToLeft`. False when the string keeps its logical order (a
// symbol font; Arabic in a face without the Arabic code page): the caller
// then draws the characters as they come.
bool LayOutForDisplay(RealizedFont &font, const uint16_t *units, size_t count, bool rightToLeft,
                      std::vector<DisplayGlyph> *out);

}  // namespace zeph
