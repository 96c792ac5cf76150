// The platform's raster fonts: bitmap faces in .fon files (MS Sans Serif,
// Small Fonts, Courier, System, Fixedsys), each a few fixed-size strikes.
// A logical font that names one of them is drawn from a strike, enlarged by
// a whole factor at large sizes, never from an outline.  Every call is made
// with FontMutex() held.
#pragma once
#include <cstdint>
#include <string>

#include "text/font_match.h"

namespace zeph {

// One strike of a raster face, as its FNT header describes it.
struct RasterStrike {
    std::string file;
    int index = 0;              // face index within the file
    std::string family;         // as the file names it
    int32_t height = 0;         // pixel height of the cell
    int32_t ascent = 0, internalLeading = 0, externalLeading = 0;
    int32_t avgWidth = 0, maxWidth = 0, weight = 400;
    uint8_t charset = 0, pitchAndFamily = 0;
    uint16_t firstChar = 0, lastChar = 0, defaultChar = 0, breakChar = 0;  // absolute codes
};

struct RasterChoice {
    RasterStrike strike;
    int32_t scale = 1;          // whole factor the strike is enlarged by
};

// The strike a logical font of `height` device pixels (negative: the em;
// positive: the cell; 0: the smallest) is drawn from, and its factor; false
// when the query names no installed raster face of its character set.
bool FindRasterStrike(const FontQuery &query, int32_t height, RasterChoice *out);

}  // namespace zeph
