#include "text/raster_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include <algorithm>
#include <vector>

#include "text/font_config.h"
#include "zephwin_api.h"

namespace zeph {
namespace {

// The display's resolution: .fon files hold strikes made for 96 dpi and for
// 120 dpi, and the platform draws those of its display.
constexpr int kDisplayResolution = 96;

struct Catalogue {
    bool read = false;
    std::vector<RasterStrike> strikes;  // by family, then height
};
Catalogue g_catalogue;

// The strikes of every raster font installed, read from the files' FNT
// headers (a few dozen small files: a few milliseconds, once).
void ReadCatalogue() {
    g_catalogue.read = true;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;
    for (const std::string &file : WineRasterFontFiles()) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, file.c_str(), -1, &face) != 0) continue;
        const FT_Long faces = face->num_faces;
        FT_Done_Face(face);
        for (FT_Long i = 0; i < faces && i < 64; ++i) {
            if (FT_New_Face(library, file.c_str(), i, &face) != 0) continue;
            FT_WinFNT_HeaderRec h;
            if (FT_Get_WinFNT_Header(face, &h) == 0 && face->family_name && h.pixel_height > 0 &&
                h.vertical_resolution == kDisplayResolution && h.ascent <= h.pixel_height &&
                h.first_char <= h.last_char) {
                RasterStrike s;
                s.file = file;
                s.index = static_cast<int>(i);
                s.family = face->family_name;
                s.height = h.pixel_height;
                s.ascent = h.ascent;
                s.internalLeading = std::min<int32_t>(h.internal_leading, h.pixel_height);
                s.externalLeading = h.external_leading;
                s.avgWidth = h.avg_width;
                s.maxWidth = h.max_width;
                s.weight = h.weight ? h.weight : 400;
                s.charset = h.charset;
                s.pitchAndFamily = h.pitch_and_family;
                s.firstChar = h.first_char;
                s.lastChar = h.last_char;
                s.defaultChar = static_cast<uint16_t>(std::min<int>(h.first_char + h.default_char, h.last_char));
                s.breakChar = static_cast<uint16_t>(std::min<int>(h.first_char + h.break_char, h.last_char));
                g_catalogue.strikes.push_back(s);
            }
            FT_Done_Face(face);
        }
    }
    FT_Done_FreeType(library);
    // The first file that has a strike of a family, character set and height
    // keeps it.
    std::stable_sort(g_catalogue.strikes.begin(), g_catalogue.strikes.end(),
                     [](const RasterStrike &a, const RasterStrike &b) {
                         std::string fa = Lower(a.family), fb = Lower(b.family);
                         if (fa != fb) return fa < fb;
                         if (a.charset != b.charset) return a.charset < b.charset;
                         return a.height < b.height;
                     });
    auto same = [](const RasterStrike &a, const RasterStrike &b) {
        return Lower(a.family) == Lower(b.family) && a.charset == b.charset && a.height == b.height;
    };
    g_catalogue.strikes.erase(std::unique(g_catalogue.strikes.begin(), g_catalogue.strikes.end(), same),
                              g_catalogue.strikes.end());
}

std::string FaceName(const std::u16string &face) {
    std::string out;
    for (char16_t c : face) {
        if (c >= 0x80) return "";  // no raster face has such a name
        out += static_cast<char>(c);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return Lower(out);
}

}  // namespace

bool FindRasterStrike(const FontQuery &query, int32_t height, RasterChoice *out) {
    // The raster faces carry the ANSI character set; a request for the
    // default or the OEM set takes them too.
    if (query.charset != ANSI_CHARSET && query.charset != DEFAULT_CHARSET && query.charset != OEM_CHARSET)
        return false;
    std::string name = FaceName(query.face);
    if (name.empty()) return false;
    // The old name of MS Sans Serif.
    if (name == "helv") name = "ms sans serif";
    // Wine ships each raster face also as an sfnt of bitmaps under the same
    // family, which the prepared font list names: other faces never open
    // the .fon files.
    if (!g_catalogue.read && !IsWineFamily(name)) return false;
    if (!g_catalogue.read) ReadCatalogue();
    std::vector<const RasterStrike *> strikes;  // smallest first
    for (const RasterStrike &s : g_catalogue.strikes)
        if (s.charset == ANSI_CHARSET && Lower(s.family) == name) strikes.push_back(&s);
    if (strikes.empty()) return false;
    // The cell asked for: a character height (the em) gets the strike's
    // internal leading on top.  The largest strike whose cell fits is
    // taken, else the smallest.
    const int64_t h = height;
    auto cellFor = [h](const RasterStrike &s) { return h > 0 ? h : -h + s.internalLeading; };
    const RasterStrike *chosen = strikes.front();
    for (const RasterStrike *s : strikes)
        if (cellFor(*s) >= s->height) chosen = s;
    // Beyond twice its size the strike is enlarged by a whole factor: the
    // one whose cell passes the height asked for by at most a quarter of the
    // strike's (two takes one pixel less of a margin).
    const int64_t cell = cellFor(*chosen), H = chosen->height, margin = H / 4;
    int64_t scale = 1;
    if (cell >= 2 * H - margin + 1) scale = (cell + margin) / H;
    out->strike = *chosen;
    out->scale = static_cast<int32_t>(std::clamp<int64_t>(scale, 1, 4096 / std::max<int64_t>(H, 1)));
    return true;
}

}  // namespace zeph
