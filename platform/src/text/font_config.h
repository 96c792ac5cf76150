// The fontconfig configuration the font matcher lists installed fonts from.
// Every call is made with FontMutex() held.
#pragma once
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zeph {

// The East Asian scripts and Arabic, as bits, and the languages fontconfig
// knows their coverage by.
constexpr uint8_t kScriptJapanese = 1, kScriptKorean = 2, kScriptSimplifiedChinese = 4,
                  kScriptTraditionalChinese = 8, kScriptArabic = 16;
const char *LanguageOfScript(uint8_t script);
// The scripts a font pattern's languages cover.
uint8_t ScriptsOfPattern(FcPattern *p);

// The system's fonts (from a prepared configuration while it holds, else
// the system's full one); null when fontconfig cannot be set up.  Wine's
// fonts join it as the functions below ask for them.
FcConfig *SystemFontConfig();
// Adds the Wine fonts that carry a family name (case and blanks aside).
void AddWineFontsOfFamily(const std::string &family);
// Adds the Wine fonts that cover any of the scripts.
void AddWineFontsOfScript(uint8_t scripts);
// The system's full configuration with all of Wine's fonts, for matching
// generic names by its rules.
FcConfig *FullFontConfig();
// The raster (.fon) fonts packaged for Wine, in a stable order; none in a
// build without Wine's fonts.
std::vector<std::string> WineRasterFontFiles();
// Whether one of Wine's outline or sfnt fonts carries the family (case and
// blanks aside), from the prepared list: no font file is read.
bool IsWineFamily(const std::string &family);
// Gives the configurations back (at exit).
void ReleaseFontConfigs();

}  // namespace zeph
