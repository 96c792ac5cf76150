// A drawing surface: the pixel storage of a bitmap as the rasteriser sees it.
// Device row 0 is the top row of the picture; a bottom-up DIB stores it last,
// so every access goes through Row().  Colours cross this layer as 0x00RRGGBB
// ("rgb" below, red in bits 16..23, as a 32-bit DIB stores blue lowest);
// pixels are the stored values (an index for 1/4/8 bits, 5-5-5 or bit fields
// for 16 bits, 0x00RRGGBB for 24 and 32 bits).
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "util/memory_budget.h"

namespace zeph {

// Told of every pixel a primitive writes to a surface (a vector page keeps
// the pixels that it cannot draw itself).
class SurfaceObserver {
public:
    virtual ~SurfaceObserver() = default;
    // Pixels x0 <= x < x1 of row y were written.
    virtual void Written(int32_t y, int32_t x0, int32_t x1) = 0;
};

struct Surface {
    uint8_t *bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int64_t stride = 0;  // bytes per stored row (rows padded to 4 bytes)
    int bpp = 0;         // 1, 4, 8, 16, 24 or 32
    bool topDown = false;
    // Colour table of 1/4/8-bit storage, 0x00RRGGBB.
    BudgetVector<uint32_t> colors;
    // 16 and 32 bits: channel masks (16 bits defaults to 5-5-5).
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    // Null for every surface but one that a vector page records.
    SurfaceObserver *observer = nullptr;

    bool Valid() const { return bits && width > 0 && height > 0; }
    uint8_t *Row(int32_t y) const {
        int64_t stored = topDown ? y : (height - 1 - y);
        return bits + stored * stride;
    }
};

inline void NoteWritten(const Surface &s, int32_t y, int32_t x0, int32_t x1) {
    if (s.observer) s.observer->Written(y, x0, x1);
}

// Bytes per row of a DIB of that width and depth, 0 when over 2^31.
int64_t DibStride(int64_t width, int bpp);

// Sets the default masks of a 16- or 32-bit surface when none are given.
void SetDefaultMasks(Surface *s);

// Stored pixel <-> colour.
uint32_t ReadPixelValue(const Surface &s, int32_t x, int32_t y);
void WritePixelValue(const Surface &s, int32_t x, int32_t y, uint32_t value);
uint32_t PixelToRgb(const Surface &s, uint32_t value);
uint32_t RgbToPixel(const Surface &s, uint32_t rgb);
// Nearest entry of a colour table (least squared distance, first on ties).
uint32_t NearestColorIndex(const uint32_t *colors, size_t count, uint32_t rgb);

// Colour rows: out[i] = colour of pixel (x0 + i, y); the range must lie in the surface.
void ReadRgbRow(const Surface &s, int32_t y, int32_t x0, int32_t n, uint32_t *out);
// Writes colours; mask (optional) selects the pixels written.
void WriteRgbRow(const Surface &s, int32_t y, int32_t x0, int32_t n, const uint32_t *rgb,
                 const uint8_t *mask);

// Eight pixels (24 bytes) of the 3 bytes of `value` (low byte first), as
// the three little-endian words they are stored as.
inline void PixelWords24(uint32_t value, uint64_t words[3]) {
    static_assert(std::endian::native == std::endian::little, "pixels as little-endian words");
    const uint64_t p = value & 0xFFFFFF;
    words[0] = p | p << 24 | p << 48;
    words[1] = p >> 16 | p << 8 | p << 32 | p << 56;
    words[2] = p >> 8 | p << 16 | p << 40;
}

// One stored 24-bit pixel value written in runs, its words worked out once
// for the many rows of a fill.
class PixelRun24 {
public:
    explicit PixelRun24(uint32_t value) : grey_(((value ^ (value >> 8)) & 0xFFFF) == 0) {
        PixelWords24(value, words_);
    }
    // n copies of the value from byte p on (no observer told).
    void Store(uint8_t *p, int32_t n) const;

private:
    uint64_t words_[3];
    bool grey_;  // three equal bytes: a run of one byte
};

// A bitwise operation on stored 24-bit pixels that does the same to every
// pixel: each bit becomes f ^ (d & x) of the stored bit d (set, cleared,
// kept or inverted by the bits of f and x, low byte first).
class BitRun24 {
public:
    BitRun24(uint32_t f, uint32_t x) {
        PixelWords24(f, f_);
        PixelWords24(x, x_);
    }
    // Applies it to n pixels from byte p on (no observer told).
    void Apply(uint8_t *p, int32_t n) const;

private:
    uint64_t f_[3], x_[3];
};

// n copies of a stored 24-bit pixel value from byte p on (no observer told).
inline void StoreRun24(uint8_t *p, int32_t n, uint32_t value) { PixelRun24(value).Store(p, n); }

// Packs colours into a DIB row of 1, 4, 8 (nearest entry of `table`), 16
// (5-5-5), 24 or 32 bits (fourth byte 0); `out` is zeroed beforehand.
void PackDibRow(const uint32_t *rgb, int32_t n, int bpp, const uint32_t *table, size_t tableSize,
                uint8_t *out);

// Mask of the bits a pixel value has on this surface.
inline uint32_t PixelValueMask(const Surface &s) {
    return s.bpp >= 32 ? 0x00FFFFFFu : s.bpp == 24 ? 0x00FFFFFFu : ((1u << s.bpp) - 1u);
}

inline uint32_t ColorRefToRgb(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}
inline uint32_t RgbToColorRef(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

}  // namespace zeph
