// PatchWmfMapModes: MM_TEXT records become MM_ANISOTROPIC, so that the
// window-to-viewport mapping set up for the working bitmap stays in force
// while the metafile plays and the picture is scaled to the bitmap.
#include <cstdint>

#include "le_cursor.h"
#include "read/load.h"
#include "wmf_format.h"

namespace {

constexpr uint32_t kMetaHeaderBytes = FMT_WMF_HEADER_BYTES;
constexpr uint16_t kModeText = 1;         // MM_TEXT
constexpr uint16_t kModeAnisotropic = 8;  // MM_ANISOTROPIC

}  // namespace

void PatchWmfMapModes(uint8_t *bytes, uint32_t length) {
    if (!bytes || length < kMetaHeaderBytes) return;
    // Whole 16-bit words from the first record to the end of what was loaded.
    uint32_t words = (length - kMetaHeaderBytes) / 2;
    uint64_t rec = kMetaHeaderBytes;
    // A record head and one parameter word must fit.
    while (words >= 4) {
        zeph::LeCursor c(bytes + rec, uint64_t{words} * 2);
        uint32_t rdSize = c.u32le();
        uint16_t rdFunction = c.u16le();
        uint16_t mode = c.u16le();
        if (rdFunction == FMT_META_EOF) break;
        if (rdSize == 0) break;  // as the probe's record scan stops
        if (rdFunction == FMT_META_SETMAPMODE && mode == kModeText) {
            bytes[rec + FMT_WMF_RECORD_HEAD_BYTES] = static_cast<uint8_t>(kModeAnisotropic);
            bytes[rec + FMT_WMF_RECORD_HEAD_BYTES + 1] = 0;
        }
        // A record reaching past the loaded bytes ends the walk.
        words -= rdSize < words ? rdSize : words;
        rec += uint64_t{rdSize} * 2;
    }
}
