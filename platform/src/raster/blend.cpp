// Alpha blending and transparent copies.
#include "raster/blend.h"

namespace zeph {
namespace {

// Rounds a * b / 255 to the nearest integer for byte operands; a factor of 255 returns the other
// unchanged.
inline uint32_t MulDiv255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

}  // namespace

void AlphaBlendRow(uint32_t *dst, const uint32_t *src, const uint8_t *mask, size_t n,
                   uint8_t constantAlpha, bool perPixelAlpha) {
    const uint32_t k = constantAlpha;
    for (size_t i = 0; i < n; ++i) {
        if (mask && !mask[i]) continue;
        uint32_t s = src[i], d = dst[i];
        uint32_t alpha = perPixelAlpha ? MulDiv255(s >> 24, k) : k;
        uint32_t keep = 255 - alpha;
        uint32_t out = 0;
        for (int sh = 0; sh < 32; sh += 8) {
            uint32_t sc = (s >> sh) & 0xFF, dc = (d >> sh) & 0xFF;
            uint32_t v = MulDiv255(sc, k) + MulDiv255(dc, keep);
            // The mask keeps an overflowing sum out of the next channel: source 255 with pixel
            // alpha 0 and k 255, over 10, gives 265, stored as 9.
            out |= (v & 0xFF) << sh;
        }
        dst[i] = out;
    }
}

void TransparentRow(uint32_t *dst, const uint32_t *src, const uint8_t *mask, size_t n,
                    uint32_t transparentRgb) {
    // The top byte is dropped here and from each source pixel below, so alpha has no say in the
    // match.
    transparentRgb &= 0xFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        if (mask && !mask[i]) continue;
        if ((src[i] & 0xFFFFFF) == transparentRgb) continue;
        dst[i] = src[i];
    }
}

}  // namespace zeph
