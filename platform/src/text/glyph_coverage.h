// Grey coverage of a glyph outline, computed cell by cell as the platform's
// 32-bit build of FreeType computes it.
#pragma once
#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "util/memory_budget.h"

namespace zeph {

struct GlyphCoverage {
    // Pixel box of the outline's control box: its top-left pixel lies `left`
    // pixels right of and `top` pixels above the origin; rows top first.
    int32_t left = 0, top = 0, width = 0, rows = 0;
    BudgetVector<uint8_t> values;  // 0..255, width x rows
};

// The pixel box FreeType gives an outline's grey bitmap (its control box
// widened to whole pixels).  False when it lies outside FreeType's 16-bit
// range or is empty.
bool CoverageBox(const FT_Outline &outline, GlyphCoverage *box);

// Renders `outline` into the box CoverageBox gave it: 256 levels of exact
// area coverage, with the non-zero or even-odd rule the outline's flags ask
// for, and oversampled four times each way where they mark overlapping
// contours.  Quadratic arcs are flattened by halving, as FreeType does on
// 32-bit x86 without SSE2 (the 64-bit build steps them with a difference
// engine instead, which moves a level here and there).  False when the
// outline is malformed or too wide to oversample.
bool RenderCoverage(const FT_Outline &outline, GlyphCoverage *coverage);

}  // namespace zeph
