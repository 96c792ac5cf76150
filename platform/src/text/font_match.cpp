#include "text/font_match.h"

#include "text/font_config.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <map>

namespace zeph {

namespace {

struct FaceMapping {
    const char *windowsName;  // lower case
    const char *families;     // installed families, best first, separated by '|'
};

// Windows faces and the free fonts drawn for them.  Liberation and the
// Croscore-derived Carlito and Caladea keep the advance widths of the faces
// they stand for, so line breaks and dx-free layouts come out the same.
const FaceMapping kFaceMappings[] = {
    {"arial", "Liberation Sans|Arimo"},
    {"helvetica", "Liberation Sans|Arimo"},
    {"helv", "MS Sans Serif|Liberation Sans"},
    {"arial narrow", "Liberation Sans Narrow|Liberation Sans"},
    {"times new roman", "Liberation Serif|Tinos"},
    {"times", "Liberation Serif|Tinos"},
    {"tms rmn", "Liberation Serif|Tinos"},
    {"courier new", "Liberation Mono|Cousine"},
    {"courier", "Liberation Mono|Cousine"},
    {"calibri", "Carlito"},
    {"cambria", "Caladea"},
    {"tahoma", "Tahoma"},
    // MS Sans Serif is a raster face (see raster_fonts.h); asked for with a
    // character set its strikes lack it falls back by pitch and family.
    {"ms sans serif", "MS Sans Serif"},
    {"ms shell dlg", "Tahoma|MS Sans Serif"},
    {"ms shell dlg 2", "Tahoma|MS Sans Serif"},
    {"system", "System|MS Sans Serif"},
    {"fixedsys", "Fixedsys|Liberation Mono"},
    {"small fonts", "Small Fonts"},
    // No East Asian face is listed: none of ours keeps their widths, and the
    // reference draws them as faces it does not know, by pitch and family
    // (Liberation Sans or Mono, boxes for the ideographs) unless the
    // character set is of their script, which takes a face that has it.
    {"symbol", "Symbol"},
    {"wingdings", "Wingdings"},
    {"webdings", "Webdings"},
    {"marlett", "Marlett"},
};

std::string FaceToUtf8(const std::u16string &face) {
    std::string out;
    for (size_t i = 0; i < face.size(); ++i) {
        uint32_t c = face[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < face.size() && face[i + 1] >= 0xDC00 &&
            face[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (face[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // Trailing blanks are not part of a face name.
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

struct InstalledFace {
    std::string file;
    int index = 0;
    std::string family;
    int weight = 400;   // OpenType scale
    bool italic = false;
    bool normalWidth = true;
    bool monospace = false;
    int version = 0;
    uint8_t scripts = 0;  // the East Asian and Arabic scripts the face covers (ScriptOfCharset bits)
};

uint8_t ScriptOfCharset(uint8_t charset) {
    switch (charset) {
    case 128: return kScriptJapanese;            // SHIFTJIS_CHARSET
    case 129: case 130: return kScriptKorean;    // HANGUL_CHARSET, JOHAB_CHARSET
    case 134: return kScriptSimplifiedChinese;   // GB2312_CHARSET
    case 136: return kScriptTraditionalChinese;  // CHINESEBIG5_CHARSET
    case 178: return kScriptArabic;              // ARABIC_CHARSET
    default: return 0;
    }
}

struct FontState {
    bool tried = false;
    // Lower-case family -> its faces (empty vector: not installed).
    std::map<std::string, std::vector<InstalledFace>> families;
    std::map<std::string, FontMatch> matches;
};

std::mutex g_fontMutex;
FontState g_state;

FcConfig *Config() {
    if (g_state.tried) return SystemFontConfig();
    g_state.tried = true;
    // Fontconfig keeps its patterns behind encoded offsets, which leak
    // checkers cannot follow; give the configurations back at exit.
    std::atexit([] {
        std::lock_guard<std::mutex> lock(g_fontMutex);
        ReleaseFontConfigs();
    });
    return SystemFontConfig();
}

const std::vector<InstalledFace> &FacesOf(const std::string &family) {
    std::string key = Lower(family);
    auto it = g_state.families.find(key);
    if (it != g_state.families.end()) return it->second;
    std::vector<InstalledFace> faces;
    if (FcConfig *config = Config()) {
        AddWineFontsOfFamily(family);
        FcPattern *pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
        FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
        FcObjectSet *objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_WEIGHT, FC_SLANT,
                                                FC_WIDTH, FC_FONTVERSION, FC_SPACING, FC_LANG,
                                                nullptr);
        FcFontSet *set = FcFontList(config, pattern, objects);
        if (set) {
            for (int i = 0; i < set->nfont; ++i) {
                FcPattern *p = set->fonts[i];
                FcChar8 *file = nullptr;
                if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
                InstalledFace face;
                face.file = reinterpret_cast<const char *>(file);
                int index = 0;
                if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
                face.family = family;
                int weight = FC_WEIGHT_REGULAR;
                if (FcPatternGetInteger(p, FC_WEIGHT, 0, &weight) == FcResultMatch)
                    face.weight = FcWeightToOpenType(weight);
                int slant = FC_SLANT_ROMAN;
                if (FcPatternGetInteger(p, FC_SLANT, 0, &slant) == FcResultMatch)
                    face.italic = slant != FC_SLANT_ROMAN;
                int width = FC_WIDTH_NORMAL;
                if (FcPatternGetInteger(p, FC_WIDTH, 0, &width) == FcResultMatch)
                    face.normalWidth = width == FC_WIDTH_NORMAL;
                int version = 0;
                if (FcPatternGetInteger(p, FC_FONTVERSION, 0, &version) == FcResultMatch)
                    face.version = version;
                int spacing = FC_PROPORTIONAL;
                if (FcPatternGetInteger(p, FC_SPACING, 0, &spacing) == FcResultMatch)
                    face.monospace = spacing == FC_MONO;
                face.scripts = ScriptsOfPattern(p);
                faces.push_back(face);
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    // A stable order, so that equal candidates always resolve the same way.
    std::sort(faces.begin(), faces.end(), [](const InstalledFace &a, const InstalledFace &b) {
        if (a.version != b.version) return a.version > b.version;
        if (a.file != b.file) return a.file < b.file;
        return a.index < b.index;
    });
    return g_state.families.emplace(key, std::move(faces)).first->second;
}

// The face of a family nearest to the weight and slant asked for.  When two
// releases of one family are installed (Liberation 1 and 2 are packaged
// side by side) the newest wins ties, as fontconfig itself would choose.
const InstalledFace *BestFace(const std::vector<InstalledFace> &faces, int weight, bool italic) {
    const InstalledFace *best = nullptr;
    int64_t bestScore = 0;
    for (const InstalledFace &f : faces) {
        int64_t score = std::abs(f.weight - weight);
        if (f.italic != italic) score += 10000;
        if (!f.normalWidth) score += 100000;
        if (!best || score < bestScore) {
            best = &f;
            bestScore = score;
        }
    }
    return best;
}

std::vector<std::string> SplitFamilies(const char *list) {
    std::vector<std::string> out;
    std::string cur;
    for (const char *p = list; *p; ++p) {
        if (*p == '|') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::vector<std::string> FallbackFamilies(uint8_t pitchAndFamily) {
    uint8_t family = pitchAndFamily & 0xF0;
    uint8_t pitch = pitchAndFamily & 0x03;
    // Any pitch with the FIXED_PITCH bit set, 3 too, asks for a fixed-pitch face.
    if (family == 0x30 /* FF_MODERN */ || (pitch & 1) /* FIXED_PITCH */)
        return {"Liberation Mono", "DejaVu Sans Mono", "monospace"};
    if (family == 0x10 /* FF_ROMAN */) return {"Liberation Serif", "DejaVu Serif", "serif"};
    return {"Liberation Sans", "DejaVu Sans", "sans-serif"};
}

// Last resort: whatever fontconfig offers for a generic name.
bool GenericMatch(const std::string &generic, InstalledFace *out) {
    FcConfig *config = Config() ? FullFontConfig() : nullptr;
    if (!config) return false;
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(generic.c_str()));
    if (!pattern) return false;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8 *file = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        out->file = reinterpret_cast<const char *>(file);
        int index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out->index = index;
        FcChar8 *family = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
            out->family = reinterpret_cast<const char *>(family);
    }
    FcPatternDestroy(match);
    return ok;
}

// Whether a font file's face says it is of fixed pitch (the post table's
// isFixedPitch, as the platform's mapper reads it; fontconfig's spacing,
// which measures the advances, calls WenQuanYi Micro Hei Mono monospaced
// where the face itself does not).
bool FixedPitchFace(const char *file, int index) {
    static FT_Library library = nullptr;
    if (!library) {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return false;
        }
        std::atexit([] {
            std::lock_guard<std::mutex> lock(g_fontMutex);
            FT_Done_FreeType(library);
            library = nullptr;
        });
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, file, index, &face) != 0) return false;
    bool fixed = FT_IS_FIXED_WIDTH(face);
    FT_Done_Face(face);
    return fixed;
}

// The installed families that cover a script, those whose faces are of the
// pitch asked for first, then in name order: MS Gothic of fixed pitch under
// SHIFTJIS_CHARSET is WenQuanYi Micro Hei (neither of its families says it
// is fixed), Courier New under ARABIC_CHARSET DejaVu Sans Mono.
std::vector<std::string> FamiliesOfScript(uint8_t script, bool fixedPitch) {
    std::vector<std::string> out;
    FcConfig *config = Config();
    if (!config) return out;
    AddWineFontsOfScript(script);
    FcPattern *pattern = FcPatternCreate();
    FcLangSet *langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8 *>(LanguageOfScript(script)));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, nullptr);
    std::vector<std::pair<int, std::string>> ranked;
    if (FcFontSet *set = FcFontList(config, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8 *family = nullptr, *file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
            int index = 0;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            bool fixed = FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
                         FixedPitchFace(reinterpret_cast<const char *>(file), index);
            ranked.emplace_back(fixed == fixedPitch ? 0 : 1, reinterpret_cast<const char *>(family));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(ranked.begin(), ranked.end());
    for (const auto &r : ranked)
        if (std::find(out.begin(), out.end(), r.second) == out.end()) out.push_back(r.second);
    return out;
}

}  // namespace

std::string Lower(const std::string &s) {
    std::string out = s;
    for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::mutex &FontMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string> MappedFamilies(const std::u16string &face) {
#ifdef ZEPH_REFERENCE_FONTS
    // The reference set-up knows no Windows face names: every face it lacks
    // falls back by pitch and family.
    (void)face;
    return {};
#endif
    std::string name = Lower(FaceToUtf8(face));
    for (const FaceMapping &m : kFaceMappings)
        if (name == m.windowsName) return SplitFamilies(m.families);
    return {};
}

bool MatchFont(const FontQuery &query, FontMatch *out) {
    int weight = query.weight <= 0 ? 400 : std::min(query.weight, 1000);
    std::string name = FaceToUtf8(query.face);
    // A face that cannot show the East Asian script its character set asks
    // for is passed over for one that can, as the platform's mapper weighs
    // the character set above the face name.
    uint8_t script = ScriptOfCharset(query.charset);
    std::string key = Lower(name) + "\x1f" + std::to_string(weight) + "\x1f" +
                      (query.italic ? "i" : "r") + "\x1f" + std::to_string(query.pitchAndFamily) +
                      "\x1f" + std::to_string(script);
    std::lock_guard<std::mutex> lock(g_fontMutex);
    auto cached = g_state.matches.find(key);
    if (cached != g_state.matches.end()) {
        *out = cached->second;
        return true;
    }
    // The face itself when it is installed, then its stand-ins, then the
    // fallback of its pitch and family.
    std::vector<std::string> candidates;
    if (!name.empty()) candidates.push_back(name);
    for (const std::string &f : MappedFamilies(query.face)) candidates.push_back(f);
    if (script) {
        bool fixedPitch = (query.pitchAndFamily & 0x03) == 1 || (query.pitchAndFamily & 0xF0) == 0x30;
        for (const std::string &f : FamiliesOfScript(script, fixedPitch)) candidates.push_back(f);
    }
    for (const std::string &f : FallbackFamilies(query.pitchAndFamily)) candidates.push_back(f);

    InstalledFace chosen;
    bool found = false;
    // First a face that covers the script asked for, the nearest of its
    // family's faces that do (DejaVu Sans Oblique has no Arabic: italic
    // Arabic is DejaVu Sans slanted); without one installed, the first face
    // found at all.
    for (int pass = script ? 0 : 1; pass < 2 && !found; ++pass) {
        for (const std::string &family : candidates) {
            const std::vector<InstalledFace> &all = FacesOf(family);
            std::vector<InstalledFace> covering;
            if (pass == 0)
                std::copy_if(all.begin(), all.end(), std::back_inserter(covering),
                             [&](const InstalledFace &f) { return (f.scripts & script) != 0; });
            const InstalledFace *face = BestFace(pass == 0 ? covering : all, weight, query.italic);
            if (!face) continue;
            chosen = *face;
            found = true;
            break;
        }
    }
    if (!found) {
        for (const std::string &generic : {std::string("sans-serif"), std::string("")}) {
            if (GenericMatch(generic, &chosen)) {
                found = true;
                break;
            }
        }
    }
    if (!found) return false;
    FontMatch match;
    match.file = chosen.file;
    match.index = chosen.index;
    match.family = chosen.family;
    match.weight = chosen.weight;
    match.italic = chosen.italic;
    // The platform emboldens a face that is two or more weight classes
    // lighter than asked, and slants an upright face for italics.
    match.syntheticBold = weight >= 600 && chosen.weight < 600 && weight - chosen.weight >= 200;
    match.syntheticItalic = query.italic && !chosen.italic;
    g_state.matches.emplace(key, match);
    *out = match;
    return true;
}

}  // namespace zeph
