// Finding the installed font file for a logical font.  The usual Windows face
// names map to installed fonts with the same metrics (Arial to Liberation
// Sans, Calibri to Carlito, ...); a face that is not installed falls back by
// the logical font's pitch and family, as the platform's font mapper does.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zeph {

struct FontQuery {
    std::u16string face;        // lfFaceName up to its terminator
    int32_t weight = 400;       // lfWeight; 0 is FW_NORMAL
    bool italic = false;
    uint8_t charset = 0;
    uint8_t pitchAndFamily = 0;
};

struct FontMatch {
    std::string file;
    int index = 0;              // face index within the file
    std::string family;         // family name of the chosen face
    int weight = 400;           // the face's own weight (OpenType scale)
    bool italic = false;        // the face is italic or oblique
    bool syntheticBold = false;   // bold asked for, no bold face: embolden
    bool syntheticItalic = false; // italic asked for, no italic face: slant
};

// The text with its ASCII letters in lower case (face and family names).
std::string Lower(const std::string &s);

// Installed families that a Windows face name maps to, best first (empty when
// the name is not one of the mapped ones).  Case does not matter.
std::vector<std::string> MappedFamilies(const std::u16string &face);

// The font to draw a logical font with; false only when no font at all is
// installed.  Results are cached; safe to call from any thread.
bool MatchFont(const FontQuery &query, FontMatch *out);

// Serialises all FreeType work of the platform (faces are not thread-safe).
std::mutex &FontMutex();

}  // namespace zeph
