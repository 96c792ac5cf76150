// Display order and shaping of right-to-left text.
//
// The platform's ExtTextOut hands a string holding a right-to-left letter
// (or one drawn with a right-to-left reading order) to its script
// processor: the string is split into runs of one embedding level and one
// script, each run is shaped with the face's OpenType substitutions (which
// join Arabic letters and make lam-alef, and also the Latin ligatures of
// the face, "ffi" among them), and the runs are put in display order.  The
// glyphs keep the advances the font reports for them; positioning tables
// (kerning, mark attachment) are not applied, and a character the face
// lacks is its missing glyph, never another face's.  A raster font's runs
// are reordered but not shaped.  Arabic drawn with a face that does not
// declare the Arabic code page, and a string without such a letter, keep
// the plain character-to-glyph path.  fribidi resolves the levels,
// HarfBuzz substitutes the glyphs.
#include "text/text_shaping.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace zeph {

namespace {

struct HbFontDeleter {
    void operator()(hb_font_t *f) const { hb_font_destroy(f); }
};
using HbFontPtr = std::unique_ptr<hb_font_t, HbFontDeleter>;

struct HbBufferDeleter {
    void operator()(hb_buffer_t *b) const { hb_buffer_destroy(b); }
};
using HbBufferPtr = std::unique_ptr<hb_buffer_t, HbBufferDeleter>;

// A face as the script processor sees it: its shaping font (null when the
// file cannot be read) and whether the face declares the Arabic code page.
struct ShapingFace {
    HbFontPtr font;
    bool arabic = false;
};

// Whether the OS/2 table lists code page 1256 (ulCodePageRange1 bit 6;
// tables of version 0 have no code page ranges).
bool DeclaresArabic(hb_face_t *face) {
    hb_blob_t *os2 = hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2'));
    unsigned length = 0;
    const uint8_t *d = reinterpret_cast<const uint8_t *>(hb_blob_get_data(os2, &length));
    bool arabic = false;
    if (d && length >= 82 && ((d[0] << 8) | d[1]) >= 1) {
        uint32_t range1 = uint32_t(d[78]) << 24 | uint32_t(d[79]) << 16 | uint32_t(d[80]) << 8 | d[81];
        arabic = (range1 >> 6) & 1;
    }
    hb_blob_destroy(os2);
    return arabic;
}

// Shaping faces by file and index, made when first asked for.  They read
// the face's tables straight from the file; HarfBuzz shapes with one from
// several threads at once.
const ShapingFace &ShapingFaceOf(const std::string &file, int index) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, ShapingFace> faces;
    std::lock_guard<std::mutex> lock(mutex);
    auto key = std::make_pair(file, index);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    ShapingFace made;
    if (hb_blob_t *blob = hb_blob_create_from_file_or_fail(file.c_str())) {
        hb_face_t *face = hb_face_create(blob, unsigned(std::max(index, 0)));
        hb_blob_destroy(blob);
        if (hb_face_get_glyph_count(face) > 0) {
            made.font.reset(hb_font_create(face));
            made.arabic = DeclaresArabic(face);
        }
        hb_face_destroy(face);
    }
    return faces.emplace(key, std::move(made)).first->second;
}

// The string's characters (surrogate pairs joined) and the unit each starts at.
void DecodeUnits(const uint16_t *units, size_t count, std::vector<FriBidiChar> *chars,
                 std::vector<uint32_t> *starts) {
    chars->reserve(count);
    starts->reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t cp = units[i];
        starts->push_back(uint32_t(i));
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        chars->push_back(cp);
    }
}

// A character that makes a string right-to-left text: a letter or mark of
// class R or AL, or the embedding and override RLE and RLO (the isolates
// RLI, LRI and FSI do not count, and draw as missing glyphs).
bool RightToLeftLetter(FriBidiChar c) {
    FriBidiCharType t = fribidi_get_bidi_type(c);
    return t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_AL || t == FRIBIDI_TYPE_RLE || t == FRIBIDI_TYPE_RLO;
}

// A script that takes the script of the characters around it.
bool SharedScript(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

struct Run {
    size_t start = 0, length = 0;
    FriBidiLevel level = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
    std::vector<DisplayGlyph> glyphs;  // left to right
};

// Logical runs of one level and one script; characters common to scripts
// (spaces, digits, punctuation) go with the run before them, or the one
// after at the start.
std::vector<Run> SplitRuns(const std::vector<FriBidiChar> &chars, const std::vector<FriBidiLevel> &levels) {
    std::vector<Run> runs;
    hb_unicode_funcs_t *ufuncs = hb_unicode_funcs_get_default();
    for (size_t i = 0; i < chars.size(); ++i) {
        hb_script_t s = hb_unicode_script(ufuncs, chars[i]);
        if (!runs.empty() && runs.back().level == levels[i] &&
            (SharedScript(s) || SharedScript(runs.back().script) || s == runs.back().script)) {
            Run &r = runs.back();
            ++r.length;
            if (SharedScript(r.script)) r.script = s;
            continue;
        }
        Run r;
        r.start = i;
        r.length = 1;
        r.level = levels[i];
        r.script = s;
        runs.push_back(r);
    }
    return runs;
}

// The face as shaping sees it for one string: only the characters of the
// string have glyphs, so that a letter and a combining mark after it (alef
// and U+0654) stay two glyphs, as the platform draws them, where HarfBuzz
// would compose them into the face's glyph of the precomposed letter.
hb_bool_t StringGlyph(hb_font_t *font, void *fontData, hb_codepoint_t unicode, hb_codepoint_t *glyph, void *) {
    const auto *present = static_cast<const std::vector<FriBidiChar> *>(fontData);
    if (!std::binary_search(present->begin(), present->end(), unicode)) return false;
    return hb_font_get_nominal_glyph(hb_font_get_parent(font), unicode, glyph);
}

hb_font_funcs_t *StringGlyphFuncs() {
    static hb_font_funcs_t *funcs = [] {
        hb_font_funcs_t *f = hb_font_funcs_create();
        hb_font_funcs_set_nominal_glyph_func(f, StringGlyph, nullptr, nullptr);
        hb_font_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

// Each character's Unicode presentation form for the joining form it takes
// (isolated, initial, medial, final), or the character itself.
std::vector<FriBidiChar> PresentationForms(const std::vector<FriBidiChar> &chars,
                                           const std::vector<FriBidiCharType> &types,
                                           const std::vector<FriBidiLevel> &levels) {
    const FriBidiStrIndex n = FriBidiStrIndex(chars.size());
    std::vector<FriBidiArabicProp> joining(chars.size());
    fribidi_get_joining_types(chars.data(), n, joining.data());
    fribidi_join_arabic(types.data(), n, levels.data(), joining.data());
    std::vector<FriBidiChar> forms(chars);
    fribidi_shape_arabic(FRIBIDI_FLAG_SHAPE_ARAB_PRES, levels.data(), n, joining.data(), forms.data());
    return forms;
}

// Most characters shaped in one buffer.  HarfBuzz sets the mask of every
// ranged feature over the whole buffer, so a buffer of n characters with a
// mark after every letter costs n * n; a longer run is shaped a piece at a
// time, cut after a space where one is near the end of the piece, else
// before a character that is not a mark.
constexpr size_t kShapePiece = 512;

size_t PieceEnd(const std::vector<FriBidiChar> &chars, size_t start, size_t end, hb_unicode_funcs_t *ufuncs) {
    if (end - start <= kShapePiece) return end;
    const size_t limit = start + kShapePiece, floor = start + kShapePiece / 2;
    for (size_t i = limit; i > floor; --i)
        if (chars[i - 1] == ' ') return i;
    for (size_t i = limit; i > floor; --i)
        if (hb_unicode_general_category(ufuncs, chars[i]) != HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK)
            return i;
    return limit;
}

// Shapes the characters [start, end) of a run into `glyphs`, left to right.
void ShapePiece(hb_font_t *hb, const std::vector<FriBidiChar> &chars, const std::vector<FriBidiChar> &forms,
                const std::vector<uint32_t> &starts, const Run &run, size_t start, size_t end,
                std::vector<DisplayGlyph> *glyphs) {
    HbBufferPtr buffer(hb_buffer_create());
    hb_buffer_t *b = buffer.get();
    // The whole string is the context, so that letters join across runs.
    hb_buffer_add_codepoints(b, chars.data(), int(chars.size()), unsigned(start), int(end - start));
    hb_buffer_set_direction(b, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(b, SharedScript(run.script) ? HB_SCRIPT_LATIN : run.script);
    hb_buffer_set_cluster_level(b, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    // Ligatures do not reach across marks: a letter with a mark after it
    // starts none (lam, fatha, alef stay three glyphs), though the marks
    // themselves still combine (shadda and fatha).
    std::vector<hb_feature_t> features;
    hb_unicode_funcs_t *ufuncs = hb_unicode_funcs_get_default();
    auto mark = [&](size_t i) {
        return hb_unicode_general_category(ufuncs, chars[i]) == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK;
    };
    for (size_t i = start; i + 1 < end; ++i) {
        if (mark(i) || !mark(i + 1)) continue;
        for (hb_tag_t tag : {HB_TAG('l', 'i', 'g', 'a'), HB_TAG('r', 'l', 'i', 'g'), HB_TAG('c', 'l', 'i', 'g')})
            features.push_back(hb_feature_t{tag, 0, unsigned(i), unsigned(i + 1)});
    }
    hb_shape(hb, b, features.data(), unsigned(features.size()));
    unsigned n = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(b, &n);
    glyphs->reserve(glyphs->size() + n);
    for (unsigned i = 0; i < n; ++i) {
        uint32_t c = std::min<uint32_t>(info[i].cluster, uint32_t(chars.size() - 1));
        // A letter the face's substitutions left as it is takes the glyph
        // of its presentation form where the face has one (an isolated
        // alef with hamza is U+FE83's glyph, not U+0623's).
        uint32_t glyph = info[i].codepoint, nominal = 0, shaped = 0;
        hb_font_t *face = hb_font_get_parent(hb);
        if (forms[c] != chars[c] && hb_font_get_nominal_glyph(face, chars[c], &nominal) && nominal == glyph &&
            hb_font_get_nominal_glyph(face, forms[c], &shaped))
            glyph = shaped;
        // A character the face lacks is its missing glyph: no other face
        // stands in for it here.
        glyphs->push_back(DisplayGlyph{glyph, chars[c], starts[c]});
    }
}

void ShapeRun(hb_font_t *hb, const std::vector<FriBidiChar> &chars, const std::vector<FriBidiChar> &forms,
              const std::vector<uint32_t> &starts, Run *run) {
    hb_unicode_funcs_t *ufuncs = hb_unicode_funcs_get_default();
    const size_t end = run->start + run->length;
    std::vector<std::vector<DisplayGlyph>> pieces;
    for (size_t start = run->start; start < end;) {
        const size_t cut = PieceEnd(chars, start, end, ufuncs);
        pieces.emplace_back();
        ShapePiece(hb, chars, forms, starts, *run, start, cut, &pieces.back());
        start = cut;
    }
    // A right-to-left run's later pieces stand to the left of earlier ones.
    if (run->level & 1) std::reverse(pieces.begin(), pieces.end());
    for (const std::vector<DisplayGlyph> &piece : pieces)
        run->glyphs.insert(run->glyphs.end(), piece.begin(), piece.end());
}

// A run of a face that is not shaped (a raster font's strike): its
// characters one glyph each, right-to-left runs reversed (brackets are not
// mirrored there).
void PlaceRun(RealizedFont &font, const std::vector<FriBidiChar> &chars, const std::vector<uint32_t> &starts,
              Run *run) {
    const bool reversed = run->level & 1;
    run->glyphs.reserve(run->length);
    for (size_t k = 0; k < run->length; ++k) {
        size_t c = reversed ? run->start + run->length - 1 - k : run->start + k;
        run->glyphs.push_back(DisplayGlyph{GlyphIndexOf(font, chars[c]), chars[c], starts[c]});
    }
}

}  // namespace

bool NeedsDisplayLayout(const uint16_t *units, size_t count, bool rightToLeft) {
    if (rightToLeft) return count > 0;
    for (size_t i = 0; i < count; ++i) {
        FriBidiChar c = units[i];
        // Below U+0590 nothing reads right to left.
        if (c < 0x590) continue;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (RightToLeftLetter(c)) return true;
    }
    return false;
}

bool LayOutForDisplay(RealizedFont &font, const uint16_t *units, size_t count, bool rightToLeft,
                      std::vector<DisplayGlyph> *out) {
    out->clear();
    if (MetricsOf(font).charset == 2 /* SYMBOL_CHARSET */) return false;
    std::vector<FriBidiChar> chars;
    std::vector<uint32_t> starts;
    DecodeUnits(units, count, &chars, &starts);
    if (chars.empty()) return true;
    hb_font_t *hb = nullptr;
    if (!IsRasterFont(font)) {
        FontOutline outline = OutlineOf(font);
        const ShapingFace &face = ShapingFaceOf(outline.file, outline.index);
        hb = face.font.get();
        // Arabic letters or digits drawn with a face that does not declare
        // the Arabic code page leave the whole string as it comes: logical
        // order, unshaped.
        hb_unicode_funcs_t *ufuncs = hb_unicode_funcs_get_default();
        if (!face.arabic && std::any_of(chars.begin(), chars.end(), [&](FriBidiChar c) {
                return hb_unicode_script(ufuncs, c) == HB_SCRIPT_ARABIC;
            }))
            return false;
    }
    const FriBidiStrIndex n = FriBidiStrIndex(chars.size());
    std::vector<FriBidiCharType> types(chars.size());
    std::vector<FriBidiBracketType> brackets(chars.size());
    std::vector<FriBidiLevel> levels(chars.size());
    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    FriBidiParType base = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()))
        return false;
    // Whitespace at the end of the line goes back to the paragraph's level.
    if (!fribidi_reorder_line(0, types.data(), n, 0, base, levels.data(), nullptr, nullptr)) return false;

    std::vector<Run> runs = SplitRuns(chars, levels);
    const std::vector<FriBidiChar> forms = hb ? PresentationForms(chars, types, levels) : chars;
    std::vector<FriBidiChar> present(chars);
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());
    HbFontPtr stringFont;
    if (hb) {
        stringFont.reset(hb_font_create_sub_font(hb));
        hb_font_set_funcs(stringFont.get(), StringGlyphFuncs(), &present, nullptr);
    }
    for (Run &r : runs) {
        if (hb)
            ShapeRun(stringFont.get(), chars, forms, starts, &r);
        else
            PlaceRun(font, chars, starts, &r);
    }

    // Runs in display order: from the highest level down to the lowest odd
    // one, every sequence of runs at that level or above is reversed.
    FriBidiLevel highest = 0, lowestOdd = 0xFF;
    for (const Run &r : runs) {
        highest = std::max(highest, r.level);
        if (r.level & 1) lowestOdd = std::min(lowestOdd, r.level);
    }
    std::vector<size_t> order(runs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (int level = highest; level >= int(lowestOdd) && level > 0; --level) {
        for (size_t i = 0; i < order.size();) {
            if (runs[order[i]].level < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < order.size() && runs[order[j]].level >= level) ++j;
            std::reverse(order.begin() + long(i), order.begin() + long(j));
            i = j;
        }
    }
    for (size_t i : order) out->insert(out->end(), runs[i].glyphs.begin(), runs[i].glyphs.end());
    return true;
}

}  // namespace zeph
