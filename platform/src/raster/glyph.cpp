#include "raster/glyph.h"

#include <algorithm>
#include <cstring>

#include "util/work_budget.h"

namespace zeph {

namespace {

// The first covered level of levels[0 .. n), n when there is none; and one
// past the last, 0 when there is none.  Blank stretches are skipped eight
// levels at a time.
int64_t FirstCovered(const uint8_t *levels, int64_t n) {
    int64_t i = 0;
    for (uint64_t w; i + 8 <= n; i += 8) {
        std::memcpy(&w, levels + i, 8);
        if (w) break;
    }
    while (i < n && !levels[i]) ++i;
    return i;
}

int64_t EndCovered(const uint8_t *levels, int64_t n) {
    for (uint64_t w; n >= 8; n -= 8) {
        std::memcpy(&w, levels + n - 8, 8);
        if (w) break;
    }
    while (n > 0 && !levels[n - 1]) --n;
    return n;
}

// Rows this far below the one being drawn are asked for ahead of time.  On a
// large surface every row of a glyph lies in another page, out of the cache
// and beyond what the hardware fetches ahead on its own; asking a few rows
// early overlaps their misses with the drawing of the rows above.
constexpr int32_t kRowsAhead = 8;

// The bytes that row gy of the mask draws: those of pixels x0 .. x1, or of
// its covered stretch where `spans` says the mask's row spans apply; an
// empty range for a row off the surface or blank.
struct ByteRange {
    const uint8_t *begin = nullptr, *end = nullptr;
};
ByteRange MaskRowBytes(const Surface &s, const GlyphMask &m, bool spans, int64_t x0, int64_t x1, int32_t gy) {
    const int64_t y = m.y + gy;
    if (gy >= m.height || y < 0 || y >= s.height) return {};
    if (spans) {
        x0 = m.x + m.rowSpans[2 * gy];
        x1 = m.x + m.rowSpans[2 * gy + 1];
        if (x0 >= x1) return {};
    }
    const uint8_t *row = s.Row(static_cast<int32_t>(y));
    return {row + 3 * x0, row + 3 * x1};
}

// Asks for a row's bytes to be brought in for writing.  (Inlined before the
// compiler judges functions: on its own, a function that only prefetches
// counts as one without effects, and its calls are dropped.)
[[gnu::always_inline]] inline void PrefetchBytes(ByteRange r) {
    if (r.begin >= r.end) return;
    for (const uint8_t *p = r.begin; p < r.end; p += 64) __builtin_prefetch(p, 1);
    __builtin_prefetch(r.end - 1, 1);
}

}  // namespace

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

void GlyphPainter::Draw24(int32_t y, int32_t x0, int32_t n, const uint8_t *levels) {
    const Surface &s = *t_.surface;
    uint8_t *row = s.Row(y) + 3 * static_cast<int64_t>(x0);
    bool any = false;
    int32_t i = 0;
    while (i < n) {
        const unsigned level = levels[i];
        if (!level) {
            i += static_cast<int32_t>(FirstCovered(levels + i, n - i));
            continue;
        }
        any = true;
        if (level >= 16) {
            // A stretch of full coverage is the colour itself.
            int32_t j = i + 1;
            for (uint64_t w; j + 8 <= n; j += 8) {
                std::memcpy(&w, levels + j, 8);
                if (w != 0x1010101010101010u) break;
            }
            while (j < n && levels[j] >= 16) ++j;
            StoreRun24(row + 3 * static_cast<int64_t>(i), j - i, fg_);
            i = j;
            continue;
        }
        uint8_t *q = row + 3 * static_cast<int64_t>(i);
        const uint32_t back = static_cast<uint32_t>(q[0] | (q[1] << 8) | (q[2] << 16));
        const uint32_t out = back == bg_ && valid_ && (have_ & (1u << level)) ? out_[level] : Blend(back, level);
        q[0] = static_cast<uint8_t>(out);
        q[1] = static_cast<uint8_t>(out >> 8);
        q[2] = static_cast<uint8_t>(out >> 16);
        ++i;
    }
    if (any) NoteWritten(s, y, x0, x0 + n);
}

void GlyphPainter::Draw(const GlyphMask &m) {
    if (!t_.surface || m.width <= 0 || m.height <= 0) return;
    const Surface &s = *t_.surface;
    // The part of the mask on the surface (a glyph far off it draws nothing).
    const int64_t x0 = std::max<int64_t>(m.x, 0), x1 = std::min<int64_t>(m.x + m.width, s.width);
    if (x0 >= x1) return;
    // Drawing costs the mask's pixels on the surface, cached glyph or not.
    const int64_t rows = std::min<int64_t>(m.y + m.height, s.height) - std::max<int64_t>(m.y, 0);
    if (rows <= 0 || !ChargeWork(uint64_t(rows) * uint64_t(x1 - x0))) return;
    const bool fast = FastPaths();
    const bool spans = m.rowSpans && x0 == m.x && x1 == m.x + m.width;
    const int32_t start = static_cast<int32_t>(std::max<int64_t>(0, -m.y));
    for (int32_t gy = start; gy < start + kRowsAhead; ++gy) PrefetchBytes(MaskRowBytes(s, m, spans, x0, x1, gy));
    ClipBand band;
    for (int32_t gy = start; gy < m.height; ++gy) {
        const int64_t y = m.y + gy;
        if (y >= s.height) break;
        PrefetchBytes(MaskRowBytes(s, m, spans, x0, x1, gy + kRowsAhead));
        const uint8_t *levels = m.levels + static_cast<size_t>(gy) * m.width;
        // Only the stretch of the row between its first and last covered
        // pixels is read and written back.
        int64_t c0, c1;
        if (spans) {
            c0 = m.x + m.rowSpans[2 * gy];
            c1 = m.x + m.rowSpans[2 * gy + 1];
            if (c0 >= c1) continue;
        } else {
            c0 = x0 + FirstCovered(levels + (x0 - m.x), x1 - x0);
            if (c0 >= x1) continue;
            c1 = c0 + EndCovered(levels + (c0 - m.x), x1 - c0);
        }
        ForEachClipSpan(t_, static_cast<int32_t>(y), static_cast<int32_t>(c0),
                        static_cast<int32_t>(c1), [&](int32_t a, int32_t b) {
            const int32_t n = b - a;
            if (fast && s.bpp == 24) {
                Draw24(static_cast<int32_t>(y), a, n, levels + (a - m.x));
                return;
            }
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
        }, &band);
    }
}

}  // namespace zeph
