#include "raster/glyph.h"

#include <algorithm>

namespace zeph {

uint32_t GlyphPainter::Blend(uint32_t back, unsigned level) {
    if (!valid_ || back != bg_) {
        bg_ = back;
        valid_ = true;
        have_ = 0;
    }
    if (!(have_ & (1u << level))) {
        out_[level] = blend_(fg_, bg_, level);
        have_ |= 1u << level;
    }
    return out_[level];
}

void GlyphPainter::Draw(const GlyphMask &m) {
    if (!t_.surface || m.width <= 0 || m.height <= 0) return;
    const Surface &s = *t_.surface;
    // The part of the mask on the surface (a glyph far off it draws nothing).
    const int64_t x0 = std::max<int64_t>(m.x, 0), x1 = std::min<int64_t>(m.x + m.width, s.width);
    if (x0 >= x1) return;
    for (int32_t gy = 0; gy < m.height; ++gy) {
        const int64_t y = m.y + gy;
        if (y < 0 || y >= s.height) continue;
        const uint8_t *levels = m.levels + static_cast<size_t>(gy) * m.width;
        // Only the stretch of the row between its first and last covered
        // pixels is read and written back.
        int64_t c0 = x0, c1 = x1;
        while (c0 < c1 && !levels[c0 - m.x]) ++c0;
        while (c1 > c0 && !levels[c1 - 1 - m.x]) --c1;
        if (c0 >= c1) continue;
        ForEachClipSpan(t_, static_cast<int32_t>(y), static_cast<int32_t>(c0),
                        static_cast<int32_t>(c1), [&](int32_t a, int32_t b) {
            const int32_t n = b - a;
            row_.resize(static_cast<size_t>(n));
            ReadRgbRow(s, static_cast<int32_t>(y), a, n, row_.data());
            bool any = false;
            for (int32_t i = 0; i < n; ++i) {
                unsigned level = levels[a - m.x + i];
                if (level) {
                    row_[static_cast<size_t>(i)] = Blend(row_[static_cast<size_t>(i)], level);
                    any = true;
                }
            }
            // Unchanged pixels are written back as read.
            if (any) WriteRgbRow(s, static_cast<int32_t>(y), a, n, row_.data(), nullptr);
        });
    }
}

}  // namespace zeph
