// The fontconfig configuration fonts are listed from, ready in well under a
// millisecond.
//
// Loading the system's configuration parses a few dozen XML files on every
// start, most of it rules that only matter to fontconfig's own matching.
// Listing fonts needs just the font and cache folders (fontconfig's caches
// hold the fonts themselves) and the fonts the rules reject.  So the first
// process writes those into a prepared configuration in the user's cache
// folder, checked to list exactly the fonts the full configuration lists,
// with the modification times of every file and folder it was made from;
// later processes load it while those are unchanged.  Matching a generic
// name, which needs the rules, loads the full configuration when it comes.
//
// The Windows-compatible fonts packaged for Wine are not in the system's
// folders and are added file by file (fontconfig keeps no cache of added
// files).  The prepared file lists the families each one carries, so that a
// file is added only when one of its families is asked for.
#include "text/font_config.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zeph {
namespace {

// Where the Windows-compatible fonts shipped for Wine live (Tahoma, MS Sans
// Serif, Symbol, Wingdings).  A build without them draws those faces with
// the fallback of their pitch and family.
#if defined(ZEPH_NO_WINE_FONTS) || defined(ZEPH_REFERENCE_FONTS)
constexpr bool kWineFonts = false;
#else
constexpr bool kWineFonts = true;
#endif
const char *const kWineFontDirs[] = {"/usr/share/wine/fonts", "/usr/lib/wine/fonts"};

constexpr const char *kMagic = "zeph-fonts 1";

struct WineFont {
    std::string file;
    std::vector<std::string> families;  // folded (FoldName)
    uint8_t scripts = 0;
    bool added = false;
};

struct State {
    bool tried = false;
    FcConfig *config = nullptr;     // what SystemFontConfig gives
    FcConfig *full = nullptr;       // the system's configuration, once loaded
    bool fullHasWine = false;
    std::vector<WineFont> wine;
};
State g_state;

// Family names compared as fontconfig lists them: case and blanks do not count.
std::string FoldName(const std::string &s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Str(const FcChar8 *s) { return s ? reinterpret_cast<const char *>(s) : ""; }

std::vector<std::string> StrList(FcStrList *list) {
    std::vector<std::string> out;
    if (!list) return out;
    while (FcChar8 *s = FcStrListNext(list)) out.push_back(Str(s));
    FcStrListDone(list);
    return out;
}

// The fonts Wine ships whose names end in `suffix` (lower case), in a
// stable order.
std::vector<std::string> WineFilesEndingIn(const std::string &suffix) {
    std::vector<std::string> files;
    if (!kWineFonts) return files;
    for (const char *dir : kWineFontDirs) {
        DIR *d = opendir(dir);
        if (!d) continue;
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            std::string ext = name.size() > suffix.size() ? name.substr(name.size() - suffix.size()) : "";
            for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (ext == suffix) files.push_back(std::string(dir) + "/" + name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The outline fonts Wine ships (the bitmap .fon files carry the same names
// and are read apart, see WineRasterFontFiles).
std::vector<std::string> WineFontFiles() { return WineFilesEndingIn(".ttf"); }

// One line of the stamp: a path and what stat says of it.
std::string StampOf(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return "missing\t" + path;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%lld.%09ld\t%lld\t", static_cast<long long>(st.st_mtim.tv_sec),
                  static_cast<long>(st.st_mtim.tv_nsec), static_cast<long long>(st.st_size));
    return buf + path;
}

std::string EnvOr(const char *name, const std::string &fallback) {
    const char *v = std::getenv(name);
    return v && *v ? v : fallback;
}

std::string PreparedPath() {
    std::string home = EnvOr("HOME", "");
    std::string cache = EnvOr("XDG_CACHE_HOME", home.empty() ? "" : home + "/.cache");
    if (cache.empty()) return "";
    // Builds with and without Wine's fonts keep apart.
    return cache + "/zeph-platform/fonts-" + std::to_string(FcGetVersion()) + "-" +
           std::to_string(static_cast<unsigned long>(getuid())) + (kWineFonts ? "-wine" : "") + ".conf";
}

// The paths whose state the prepared configuration depends on beyond the
// ones the full configuration names: the environment that picks the
// configuration, the user's configuration files that may appear later, and
// Wine's fonts.
std::vector<std::string> FixedStamp() {
    std::vector<std::string> out;
    for (const char *name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                             "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        out.push_back(std::string("env\t") + name + "=" + EnvOr(name, ""));
    std::string home = EnvOr("HOME", "");
    std::string config = EnvOr("XDG_CONFIG_HOME", home + "/.config");
    for (const std::string &p : {config + "/fontconfig/fonts.conf", config + "/fontconfig/conf.d",
                                 home + "/.fonts.conf", home + "/.fonts.conf.d", home + "/.fonts"})
        out.push_back(StampOf(p));
    for (const char *dir : kWineFontDirs)
        if (kWineFonts) out.push_back(StampOf(dir));
    return out;
}

std::string XmlEscape(const std::string &s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

FcConfig *LoadFromMemory(const std::string &xml) {
    FcConfig *config = FcConfigCreate();
    if (!config) return nullptr;
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(xml.c_str()), FcFalse) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

// The system fonts of a configuration, sorted by file and face index.
std::vector<FcPattern *> SortedFonts(FcConfig *config) {
    std::vector<FcPattern *> out;
    if (FcFontSet *set = FcConfigGetFonts(config, FcSetSystem))
        out.assign(set->fonts, set->fonts + set->nfont);
    auto key = [](FcPattern *p) {
        FcChar8 *file = nullptr;
        int index = 0;
        FcPatternGetString(p, FC_FILE, 0, &file);
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        return std::make_pair(Str(file), index);
    };
    std::sort(out.begin(), out.end(), [&](FcPattern *a, FcPattern *b) { return key(a) < key(b); });
    return out;
}

bool SameFonts(const std::vector<FcPattern *> &a, const std::vector<FcPattern *> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!FcPatternEqual(a[i], b[i])) return false;
    return true;
}

std::string FileOf(FcPattern *p) {
    FcChar8 *file = nullptr;
    FcPatternGetString(p, FC_FILE, 0, &file);
    return Str(file);
}

// The configuration that lists the fonts `full` lists: its font and cache
// folders, and a rejection of each font file its rules turn away.  Empty
// when no such configuration can be written.
std::string MinimalXml(FcConfig *full) {
    std::string head = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
    for (const std::string &d : StrList(FcConfigGetFontDirs(full))) head += "<dir>" + XmlEscape(d) + "</dir>\n";
    for (const std::string &d : StrList(FcConfigGetCacheDirs(full)))
        head += "<cachedir>" + XmlEscape(d) + "</cachedir>\n";
    std::string xml = head + "</fontconfig>\n";
    FcConfig *minimal = LoadFromMemory(xml);
    if (!minimal) return "";
    std::vector<FcPattern *> want = SortedFonts(full), have = SortedFonts(minimal);
    if (!SameFonts(want, have)) {
        // The files the full configuration turns away, rejected by name.
        std::vector<std::string> kept;
        for (FcPattern *p : want) kept.push_back(FileOf(p));
        std::sort(kept.begin(), kept.end());
        std::string rejects;
        for (FcPattern *p : have) {
            std::string f = FileOf(p);
            if (std::binary_search(kept.begin(), kept.end(), f)) continue;
            if (f.find_first_of("*?[]\\") != std::string::npos) {
                FcConfigDestroy(minimal);
                return "";
            }
            rejects += "<glob>" + XmlEscape(f) + "</glob>\n";
        }
        FcConfigDestroy(minimal);
        xml = head + "<selectfont><rejectfont>\n" + rejects + "</rejectfont></selectfont>\n</fontconfig>\n";
        minimal = LoadFromMemory(xml);
        if (!minimal) return "";
        have = SortedFonts(minimal);
        if (!SameFonts(want, have)) xml.clear();
    }
    FcConfigDestroy(minimal);
    return xml;
}

}  // namespace

uint8_t ScriptsOfPattern(FcPattern *p) {
    FcLangSet *langs = nullptr;
    if (FcPatternGetLangSet(p, FC_LANG, 0, &langs) != FcResultMatch || !langs) return 0;
    uint8_t scripts = 0;
    for (uint8_t script :
         {kScriptJapanese, kScriptKorean, kScriptSimplifiedChinese, kScriptTraditionalChinese, kScriptArabic}) {
        const FcChar8 *lang = reinterpret_cast<const FcChar8 *>(LanguageOfScript(script));
        if (FcLangSetHasLang(langs, lang) == FcLangEqual) scripts |= script;
    }
    return scripts;
}

namespace {

// The families and scripts of each of Wine's fonts, read from the files.
std::vector<WineFont> QueryWineFonts() {
    std::vector<WineFont> out;
    for (const std::string &file : WineFontFiles()) {
        WineFont w;
        w.file = file;
        FcFontSet *set = FcFontSetCreate();
        FcFreeTypeQueryAll(reinterpret_cast<const FcChar8 *>(file.c_str()), -1, nullptr, nullptr, set);
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8 *family = nullptr;
            for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k)
                w.families.push_back(FoldName(Str(family)));
            w.scripts |= ScriptsOfPattern(set->fonts[i]);
        }
        FcFontSetDestroy(set);
        out.push_back(std::move(w));
    }
    return out;
}

bool Printable(const std::string &s) { return s.find_first_of("\t\n\r") == std::string::npos; }

// Writes the prepared configuration (through a temporary file, so that a
// reader sees all of it or none).
void WritePrepared(const std::string &path, const std::vector<std::string> &stamp,
                   const std::vector<WineFont> &wine, const std::string &xml) {
    std::string dir = path.substr(0, path.rfind('/'));
    mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700);
    mkdir(dir.c_str(), 0700);
    std::string tmp = path + "." + std::to_string(static_cast<long>(getpid())) + ".tmp";
    {
        std::ofstream f(tmp);
        if (!f) return;
        f << kMagic << '\n';
        for (const std::string &s : stamp) f << "stamp\t" << s << '\n';
        for (const WineFont &w : wine) {
            f << "wine\t" << int(w.scripts) << '\t' << w.file;
            for (const std::string &fam : w.families) f << '\t' << fam;
            f << '\n';
        }
        f << "config\n" << xml;
        if (!f) {
            std::remove(tmp.c_str());
            return;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) std::remove(tmp.c_str());
}

// Reads a prepared configuration whose stamp still holds.
bool ReadPrepared(const std::string &path, std::vector<WineFont> *wine, std::string *xml) {
    std::ifstream f(path);
    std::string line;
    if (!f || !std::getline(f, line) || line != kMagic) return false;
    std::vector<std::string> fixed = FixedStamp();
    size_t fixedSeen = 0;
    while (std::getline(f, line)) {
        if (line == "config") break;
        if (line.rfind("stamp\t", 0) == 0) {
            std::string s = line.substr(6);
            // The fixed part comes first and must be the same list.
            if (fixedSeen < fixed.size()) {
                if (s != fixed[fixedSeen++]) return false;
                continue;
            }
            size_t tab = s.rfind('\t');
            if (tab == std::string::npos || StampOf(s.substr(tab + 1)) != s) return false;
        } else if (line.rfind("wine\t", 0) == 0 && kWineFonts) {
            std::istringstream in(line.substr(5));
            WineFont w;
            std::string scripts, fam;
            std::getline(in, scripts, '\t');
            std::getline(in, w.file, '\t');
            w.scripts = static_cast<uint8_t>(std::atoi(scripts.c_str()));
            while (std::getline(in, fam, '\t')) w.families.push_back(fam);
            wine->push_back(std::move(w));
        } else {
            return false;
        }
    }
    if (fixedSeen != fixed.size() || line != "config") return false;
    std::stringstream rest;
    rest << f.rdbuf();
    *xml = rest.str();
    return !xml->empty();
}

FcConfig *LoadFull() {
    if (!g_state.full) g_state.full = FcInitLoadConfigAndFonts();
    return g_state.full;
}

void AddWineFont(WineFont &w) {
    if (w.added || !g_state.config) return;
    w.added = true;
    FcConfigAppFontAddFile(g_state.config, reinterpret_cast<const FcChar8 *>(w.file.c_str()));
}

void Prepare() {
    g_state.tried = true;
    const std::string path = PreparedPath();
    std::string xml;
    if (!path.empty() && ReadPrepared(path, &g_state.wine, &xml)) {
        g_state.config = LoadFromMemory(xml);
        if (g_state.config) return;
        g_state.wine.clear();
    }
    // No prepared configuration, or a stale one: the system's own, and a
    // prepared one for the next process.
    FcConfig *full = LoadFull();
    if (!full) return;
    g_state.config = full;
    FcConfigReference(full);
    g_state.wine = QueryWineFonts();
    if (path.empty()) return;
    std::vector<std::string> stamp = FixedStamp();
    bool printable = true;
    std::vector<std::string> paths = StrList(FcConfigGetConfigFiles(full));
    for (const std::string &file : std::vector<std::string>(paths)) paths.push_back(file.substr(0, file.rfind('/')));
    for (const std::string &d : StrList(FcConfigGetFontDirs(full))) paths.push_back(d);
    for (const WineFont &w : g_state.wine) paths.push_back(w.file);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (const std::string &p : paths) {
        printable = printable && Printable(p) && !p.empty();
        stamp.push_back(StampOf(p));
    }
    for (const WineFont &w : g_state.wine)
        for (const std::string &fam : w.families) printable = printable && Printable(fam);
    if (!printable) return;
    xml = MinimalXml(full);
    if (!xml.empty()) WritePrepared(path, stamp, g_state.wine, xml);
}

}  // namespace

const char *LanguageOfScript(uint8_t script) {
    switch (script) {
    case kScriptJapanese: return "ja";
    case kScriptKorean: return "ko";
    case kScriptSimplifiedChinese: return "zh-cn";
    case kScriptArabic: return "ar";
    default: return "zh-tw";
    }
}

FcConfig *SystemFontConfig() {
    if (!g_state.tried) Prepare();
    return g_state.config;
}

void ReleaseFontConfigs() {
    if (g_state.config) FcConfigDestroy(g_state.config);
    if (g_state.full) FcConfigDestroy(g_state.full);
    g_state.config = g_state.full = nullptr;
}

void AddWineFontsOfFamily(const std::string &family) {
    if (!SystemFontConfig()) return;
    const std::string folded = FoldName(family);
    for (WineFont &w : g_state.wine)
        if (!w.added && std::find(w.families.begin(), w.families.end(), folded) != w.families.end())
            AddWineFont(w);
}

void AddWineFontsOfScript(uint8_t script) {
    if (!SystemFontConfig()) return;
    for (WineFont &w : g_state.wine)
        if (!w.added && (w.scripts & script)) AddWineFont(w);
}

std::vector<std::string> WineRasterFontFiles() { return WineFilesEndingIn(".fon"); }

bool IsWineFamily(const std::string &family) {
    if (!SystemFontConfig()) return false;
    const std::string folded = FoldName(family);
    for (const WineFont &w : g_state.wine)
        if (std::find(w.families.begin(), w.families.end(), folded) != w.families.end()) return true;
    return false;
}

FcConfig *FullFontConfig() {
    if (!SystemFontConfig()) return nullptr;
    FcConfig *full = LoadFull();
    if (full && !g_state.fullHasWine) {
        g_state.fullHasWine = true;
        // Every one of Wine's fonts, as the system configuration had them.
        for (WineFont &w : g_state.wine) {
            if (full == g_state.config)
                AddWineFont(w);
            else
                FcConfigAppFontAddFile(full, reinterpret_cast<const FcChar8 *>(w.file.c_str()));
        }
    }
    return full;
}

}  // namespace zeph
