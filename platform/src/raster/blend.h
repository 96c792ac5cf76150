// Per-pixel compositing of AlphaBlend and TransparentBlt, on 0xAARRGGBB rows.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zeph {

// AlphaBlend's source-over: with a per-pixel alpha the source is taken as
// premultiplied, dst = src*k + dst*(255 - alpha*k) (k = constant alpha/255,
// each product rounded); without, dst = src*k + dst*(1 - k).  Sums are not
// saturated: a source that is not truly premultiplied wraps around, as the
// reference draws it.  mask (optional) selects the pixels drawn.
void AlphaBlendRow(uint32_t *dst, const uint32_t *src, const uint8_t *mask, size_t n,
                   uint8_t constantAlpha, bool perPixelAlpha);

// TransparentBlt: source pixels of colour `transparentRgb` (0x00RRGGBB) leave
// the destination alone.
void TransparentRow(uint32_t *dst, const uint32_t *src, const uint8_t *mask, size_t n,
                    uint32_t transparentRgb);

}  // namespace zeph
