// PatchWmfMapModes: MM_TEXT records become MM_ANISOTROPIC, so that the
// window-to-viewport mapping set up for the working bitmap stays in force
// while the metafile plays and the picture is scaled to the bitmap.
#include <cstdint>

#include "read/le_cursor.h"
#include "read/load.h"

namespace {

constexpr uint32_t kMetaHeaderBytes = 18;
constexpr uint16_t kMetaSetMapMode = 0x0103;  // META_SETMAPMODE
constexpr uint16_t kModeText = 1;             // MM_TEXT
constexpr uint16_t kModeAnisotropic = 8;      // MM_ANISOTROPIC

}  // namespace

void PatchWmfMapModes(uint8_t *bytes, uint32_t length) {
    if (!bytes || length < kMetaHeaderBytes) return;
    // Whole 16-bit words from the first record to the end of what was loaded.
    uint32_t words = (length - kMetaHeaderBytes) / 2;
    uint64_t rec = kMetaHeaderBytes;
    // A record head and one parameter word must fit.
    while (words >= 4) {
        LeCursor c = MakeLeCursor(bytes + rec, uint64_t{words} * 2);
        uint32_t rdSize = ReadU32Le(&c);
        uint16_t rdFunction = ReadU16Le(&c);
        uint16_t mode = ReadU16Le(&c);
        if (rdFunction == 0) break;  // META_EOF
        if (rdSize == 0) break;      // as the probe's record scan stops
        if (rdFunction == kMetaSetMapMode && mode == kModeText) {
            bytes[rec + 6] = static_cast<uint8_t>(kModeAnisotropic);
            bytes[rec + 7] = 0;
        }
        // A record reaching past the loaded bytes ends the walk.
        words -= rdSize < words ? rdSize : words;
        rec += uint64_t{rdSize} * 2;
    }
}
