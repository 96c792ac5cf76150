// Pixel access of drawing surfaces: the plain path every primitive can use.
#include "raster/surface.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zeph {

// Rounds the row's bits up to whole 32-bit units before turning them into bytes: 3 pixels at 24
// bits are 72 bits, (72 + 31) / 32 gives 3 units, so 12 bytes. Zero is both the answer for a
// non-positive width or depth and the sign of a row too long, so callers must test for it before
// using it as a row step.
int64_t DibStride(int64_t width, int bpp) {
    if (width <= 0 || bpp <= 0) return 0;
    int64_t bitsPerRow = width * bpp;  // width is at most 2^31, bpp at most 32
    int64_t stride = ((bitsPerRow + 31) / 32) * 4;
    return stride > INT32_MAX ? 0 : stride;
}

// A single non-zero mask counts as a given set, so a partly filled set is left as it is. Without
// masks Extract and Insert yield 0 for each channel, which would make the surface read black and
// store 0. Other depths are left untouched.
void SetDefaultMasks(Surface *s) {
    if (s->redMask | s->greenMask | s->blueMask) return;
    if (s->bpp == 16) {
        s->redMask = 0x7C00;
        s->greenMask = 0x03E0;
        s->blueMask = 0x001F;
    } else if (s->bpp == 32) {
        s->redMask = 0xFF0000;
        s->greenMask = 0x00FF00;
        s->blueMask = 0x0000FF;
    }
}

// There is no range check: x and y must lie inside the surface. The result is the raw stored
// value, to be passed through PixelToRgb for a colour.
uint32_t ReadPixelValue(const Surface &s, int32_t x, int32_t y) {
    const uint8_t *row = s.Row(y);
    switch (s.bpp) {
    // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 and shifts it right by 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    // Even columns use the high half of the byte, odd ones the low half: x = 5 is the low half of
    // byte 2.
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    case 8: return row[x];
    case 16: return static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
    case 24: {
        const uint8_t *p = row + 3 * static_cast<int64_t>(x);
        return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    }
    case 32: {
        const uint8_t *p = row + 4 * static_cast<int64_t>(x);
        // The fourth byte is made unsigned before its shift, so bit 31 never passes through a
        // signed int. It is kept here and dropped only when PixelToRgb forms a colour.
        return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
               (static_cast<uint32_t>(p[3]) << 24);
    }
    default: return 0;
    }
}

void WritePixelValue(const Surface &s, int32_t x, int32_t y, uint32_t v) {
    // The observer hears of the pixel before the storage changes, so it must not expect to find
    // the new value there yet.
    NoteWritten(s, y, x, x + 1);
    uint8_t *row = s.Row(y);
    switch (s.bpp) {
    case 1: {
        // Depths below 8 bits share a byte between pixels, so the write has to read the byte and
        // change only its own bits, or the neighbours would be lost.
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        if (v & 1) row[x >> 3] |= bit;
        else row[x >> 3] &= static_cast<uint8_t>(~bit);
        break;
    }
    case 4: {
        uint8_t &b = row[x >> 1];
        if (x & 1) b = static_cast<uint8_t>((b & 0xF0) | (v & 0x0F));
        else b = static_cast<uint8_t>((b & 0x0F) | ((v & 0x0F) << 4));
        break;
    }
    case 8: row[x] = static_cast<uint8_t>(v); break;
    case 16:
        row[2 * x] = static_cast<uint8_t>(v);
        row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
        break;
    case 24: {
        uint8_t *p = row + 3 * static_cast<int64_t>(x);
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        break;
    }
    case 32: {
        uint8_t *p = row + 4 * static_cast<int64_t>(x);
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = static_cast<uint8_t>(v >> 24);
        break;
    }
    default: break;
    }
}

namespace {

int LowBit(uint32_t m) {
    int n = 0;
    // The test of m itself ends the loop for an empty mask, which gives 0; otherwise it would
    // never meet a set bit. 0x7C00 gives 10.
    while (m && !(m & 1)) {
        m >>= 1;
        ++n;
    }
    return n;
}

int BitCount(uint32_t m) {
    int n = 0;
    // Each m & (m - 1) clears the lowest set bit, so the loop runs once per set bit: 5 times for
    // 0x03E0.
    for (; m; m &= m - 1) ++n;
    return n;
}

// A channel of `bits` bits widened to 8 bits (replicating high bits, so the
// full-scale value stays full scale).
uint32_t Widen(uint32_t value, int bits) {
    if (bits <= 0) return 0;
    // Channels wider than 8 bits keep their top 8: the 10-bit value 0x3FF becomes 0xFF.
    if (bits >= 8) return (value >> (bits - 8)) & 0xFF;
    uint32_t out = value << (8 - bits);
    // Copies the bits already placed into the empty low ones until 8 are filled. The 5-bit value
    // 0x15 starts as 0xA8 and gains 0xA8 >> 5 = 0x05, giving 0xAD; a 1-bit channel needs seven
    // rounds to reach 0xFF.
    for (int have = bits; have < 8; have += bits) out |= out >> bits;
    return out & 0xFF;
}

// The number of set bits serves as the channel's width, so the mask has to be one unbroken run of
// bits.
uint32_t Extract(uint32_t v, uint32_t mask) {
    if (!mask) return 0;
    return Widen((v & mask) >> LowBit(mask), BitCount(mask));
}

// Narrows by dropping low bits, without rounding. That undoes Widen exactly, as the stored bits
// stay on top: with mask 0x7C00, 0xAD becomes 0x15 and is stored as 0x5400, which Extract widens
// to 0xAD again.
uint32_t Insert(uint32_t c8, uint32_t mask) {
    if (!mask) return 0;
    int bits = BitCount(mask);
    uint32_t c = bits >= 8 ? (c8 << (bits - 8)) : (c8 >> (8 - bits));
    return (c << LowBit(mask)) & mask;
}

}  // namespace

uint32_t PixelToRgb(const Surface &s, uint32_t v) {
    switch (s.bpp) {
    case 1:
    case 4:
    // An index past the end of the colour table reads as black instead of reaching outside the
    // table.
    case 8: return v < s.colors.size() ? (s.colors[v] & 0xFFFFFF) : 0;
    case 24: return v & 0xFFFFFF;
    case 16:
    case 32:
        // The usual 32-bit layout already matches the colour format, so the per-channel work is
        // skipped and only the fourth byte is cleared. RgbToPixel has the same shortcut and must
        // stay in step with this one.
        if (s.bpp == 32 && s.redMask == 0xFF0000 && s.greenMask == 0xFF00 && s.blueMask == 0xFF)
            return v & 0xFFFFFF;
        return (Extract(v, s.redMask) << 16) | (Extract(v, s.greenMask) << 8) |
               Extract(v, s.blueMask);
    default: return 0;
    }
}

// An empty table gives index 0 without touching the pointer, so the result is not proof that such
// an entry exists.
uint32_t NearestColorIndex(const uint32_t *colors, size_t count, uint32_t rgb) {
    uint32_t best = 0;
    int64_t bestDist = INT64_MAX;
    int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    for (size_t i = 0; i < count; ++i) {
        int dr = static_cast<int>((colors[i] >> 16) & 0xFF) - r;
        int dg = static_cast<int>((colors[i] >> 8) & 0xFF) - g;
        int db = static_cast<int>(colors[i] & 0xFF) - b;
        int64_t d = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
        // The strict comparison keeps the earliest of equally near entries; an exact match ends
        // the search since nothing can beat a distance of 0.
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<uint32_t>(i);
            if (d == 0) break;
        }
    }
    return best;
}

uint32_t RgbToPixel(const Surface &s, uint32_t rgb) {
    rgb &= 0xFFFFFF;
    switch (s.bpp) {
    case 1:
    case 4:
    case 8: {
        size_t n = s.colors.size();
        size_t cap = size_t{1} << s.bpp;
        // Entries beyond what the depth can index are not searched: a 4-bit surface with 256
        // colours considers the first 16, so the result fits the pixel.
        return NearestColorIndex(s.colors.data(), n < cap ? n : cap, rgb);
    }
    case 24: return rgb;
    case 16:
    case 32:
        if (s.bpp == 32 && s.redMask == 0xFF0000 && s.greenMask == 0xFF00 && s.blueMask == 0xFF)
            return rgb;
        return Insert((rgb >> 16) & 0xFF, s.redMask) | Insert((rgb >> 8) & 0xFF, s.greenMask) |
               Insert(rgb & 0xFF, s.blueMask);
    default: return 0;
    }
}

namespace {

// 24-bit pixels as little-endian words where the byte order allows: a
// pixel read or written as a word of four bytes, the fourth (the next
// pixel's first) masked off or written over by the next pixel; the last
// pixel of a run byte by byte, so nothing past the run is touched.
void ReadRun24(const uint8_t *p, int32_t n, uint32_t *out) {
    int32_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; i + 1 < n; ++i, p += 3) {
        uint32_t v;
        // The copy goes through memcpy because 3-byte steps leave p on addresses not aligned for a
        // word.
        std::memcpy(&v, p, 4);
        out[i] = v & 0xFFFFFF;
    }
#endif
    for (; i < n; ++i, p += 3) out[i] = static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
}

void WriteRun24(uint8_t *p, int32_t n, const uint32_t *rgb) {
    int32_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Pixels must be written in ascending order: each word spills its top byte onto the next
    // pixel, which then overwrites it. Bits 24 to 31 of the colours therefore never survive.
    for (; i + 1 < n; ++i, p += 3) std::memcpy(p, rgb + i, 4);
#endif
    for (; i < n; ++i, p += 3) {
        p[0] = static_cast<uint8_t>(rgb[i]);
        p[1] = static_cast<uint8_t>(rgb[i] >> 8);
        p[2] = static_cast<uint8_t>(rgb[i] >> 16);
    }
}

}  // namespace

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZEPH_STORE_AVX2 1
namespace {

// Whether the processor has 32-byte vector stores (asked once).
const bool kHaveAvx2 = [] {
    // This runs during static initialisation, so the processor data is set up explicitly before it
    // is queried. A Store called from an earlier static initialiser sees false and takes the
    // narrower path, with the same bytes as result.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// Stores 32 pixels (96 bytes, four repeats of the three words) at a time
// while a whole block fits before `end`; returns where it stopped.  The
// blocks keep the words' phase, so what follows goes on with word 0.
__attribute__((target("avx2"))) uint8_t *StoreBlocks96(uint8_t *p, uint8_t *end, const uint64_t w[3]) {
    const auto e = [&](int k) { return static_cast<long long>(w[k]); };
    // The intrinsic takes its highest lane first, so in memory a holds words 0 1 2 0, b holds 1 2
    // 0 1 and c holds 2 0 1 2.
    const __m256i a = _mm256_set_epi64x(e(0), e(2), e(1), e(0));
    const __m256i b = _mm256_set_epi64x(e(1), e(0), e(2), e(1));
    const __m256i c = _mm256_set_epi64x(e(2), e(1), e(0), e(2));
    for (; end - p >= 96; p += 96) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + 32), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + 64), c);
    }
    return p;
}

}  // namespace
#endif

void PixelRun24::Store(uint8_t *p, int32_t n) const {
    if (n <= 0) return;
    if (grey_) {
        // With three equal bytes the pixel boundaries no longer matter, so one byte fill does for
        // a run of any length.
        std::memset(p, static_cast<uint8_t>(words_[0]), 3 * static_cast<size_t>(n));
        return;
    }
    if (n >= 32) {
        // Long runs store 16 pixels (48 bytes) at a time from words held in
        // registers (a block written to memory and read straight back would
        // wait on its stores), then words, then the bytes left.
        const uint64_t *w = words_;
        uint8_t *const end = p + 3 * static_cast<size_t>(n);
#if defined(ZEPH_STORE_AVX2)
        // Runs of a few hundred bytes and more, 96 bytes at a time where the
        // processor can (twice the bytes a store).
        if (n >= 64 && kHaveAvx2) p = StoreBlocks96(p, end, w);
#endif
#if defined(__SSE2__)
        // Again the high half comes first: memory receives words 0 1, then 2 0, then 1 2, two full
        // repeats of the pattern in 48 bytes.
        const __m128i v0 = _mm_set_epi64x(static_cast<int64_t>(w[1]), static_cast<int64_t>(w[0]));
        const __m128i v1 = _mm_set_epi64x(static_cast<int64_t>(w[0]), static_cast<int64_t>(w[2]));
        const __m128i v2 = _mm_set_epi64x(static_cast<int64_t>(w[2]), static_cast<int64_t>(w[1]));
        for (; end - p >= 48; p += 48) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v0);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 16), v1);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 32), v2);
        }
#endif
        // Starting at word 0 is right whichever loops ran, since blocks of 96 and 48 bytes are
        // both multiples of the 24-byte pattern. A block size that is not would shift the colours
        // here.
        int k = 0;
        for (; end - p >= 8; p += 8) {
            std::memcpy(p, &w[k], 8);
            if (++k == 3) k = 0;
        }
        // Fewer than 8 bytes are left and they are the low bytes of the next word. For n = 37, 111
        // bytes split into 96 in blocks, word 0, then 7 bytes of word 1.
        std::memcpy(p, &w[k], static_cast<size_t>(end - p));
        return;
    }
    const uint8_t b0 = static_cast<uint8_t>(words_[0]), b1 = static_cast<uint8_t>(words_[0] >> 8),
                  b2 = static_cast<uint8_t>(words_[0] >> 16);
    for (; n > 0; --n, p += 3) {
        p[0] = b0;
        p[1] = b1;
        p[2] = b2;
    }
}

void BitRun24::Apply(uint8_t *p, int32_t n) const {
    if (n <= 0) return;
    uint8_t *const end = p + 3 * static_cast<size_t>(n);
#if defined(__SSE2__)
    // 16 pixels (48 bytes) at a time, the byte patterns in registers.
    if (n >= 16) {
        const __m128i f0 = _mm_set_epi64x(static_cast<int64_t>(f_[1]), static_cast<int64_t>(f_[0]));
        const __m128i f1 = _mm_set_epi64x(static_cast<int64_t>(f_[0]), static_cast<int64_t>(f_[2]));
        const __m128i f2 = _mm_set_epi64x(static_cast<int64_t>(f_[2]), static_cast<int64_t>(f_[1]));
        const __m128i x0 = _mm_set_epi64x(static_cast<int64_t>(x_[1]), static_cast<int64_t>(x_[0]));
        const __m128i x1 = _mm_set_epi64x(static_cast<int64_t>(x_[0]), static_cast<int64_t>(x_[2]));
        const __m128i x2 = _mm_set_epi64x(static_cast<int64_t>(x_[2]), static_cast<int64_t>(x_[1]));
        for (; end - p >= 48; p += 48) {
            __m128i *q = reinterpret_cast<__m128i *>(p);
            const __m128i d0 = _mm_loadu_si128(q), d1 = _mm_loadu_si128(q + 1), d2 = _mm_loadu_si128(q + 2);
            // Where x is 0 the stored bit is replaced by f; where x is 1 it is kept or, with f
            // also 1, inverted. With both all ones, 0x12 becomes 0xED.
            _mm_storeu_si128(q, _mm_xor_si128(f0, _mm_and_si128(d0, x0)));
            _mm_storeu_si128(q + 1, _mm_xor_si128(f1, _mm_and_si128(d1, x1)));
            _mm_storeu_si128(q + 2, _mm_xor_si128(f2, _mm_and_si128(d2, x2)));
        }
    }
#endif
    // Then words (the patterns repeat every three), then the bytes left.
    int k = 0;
    for (; end - p >= 8; p += 8) {
        uint64_t d;
        std::memcpy(&d, p, 8);
        d = f_[k] ^ (d & x_[k]);
        std::memcpy(p, &d, 8);
        if (++k == 3) k = 0;
    }
    uint8_t fb[24], xb[24];
    std::memcpy(fb, f_, 24);
    std::memcpy(xb, x_, 24);
    // The tail picks up at byte 8k of the pattern to stay in phase. For n = 5, one word is done, k
    // is 1 and the last 7 bytes use pattern bytes 8 to 14; the index cannot pass 22 of the 24.
    for (size_t i = 8 * static_cast<size_t>(k); p < end; ++p, ++i) *p = static_cast<uint8_t>(fb[i] ^ (*p & xb[i]));
}

void ReadRgbRow(const Surface &s, int32_t y, int32_t x0, int32_t n, uint32_t *out) {
    if (s.bpp == 24) {
        ReadRun24(s.Row(y) + 3 * static_cast<int64_t>(x0), n, out);
        return;
    }
    for (int32_t i = 0; i < n; ++i) out[i] = PixelToRgb(s, ReadPixelValue(s, x0 + i, y));
}

void WriteRgbRow(const Surface &s, int32_t y, int32_t x0, int32_t n, const uint32_t *rgb,
                 const uint8_t *mask) {
    if (s.bpp == 24) {
        // One notice covers the whole span, including pixels the mask leaves out; the other depths
        // notify pixel by pixel through WritePixelValue.
        NoteWritten(s, y, x0, x0 + n);
        uint8_t *p = s.Row(y) + 3 * static_cast<int64_t>(x0);
        // Runs of pixels the mask lets through, each written whole.
        int32_t i = 0;
        // Alternates between skipping masked-off pixels and writing the run after them: mask 0 1 1
        // 0 1 yields the runs 1..2 and 4. Any non-zero mask byte selects its pixel.
        while (i < n) {
            if (mask) {
                while (i < n && !mask[i]) ++i;
                if (i == n) break;
            }
            int32_t end = n;
            if (mask) {
                const void *zero = std::memchr(mask + i, 0, static_cast<size_t>(n - i));
                if (zero) end = static_cast<int32_t>(static_cast<const uint8_t *>(zero) - mask);
            }
            // This relies on WriteRun24 finishing its last pixel byte by byte; a whole word there
            // would damage the masked-off pixel that follows.
            WriteRun24(p + 3 * static_cast<int64_t>(i), end - i, rgb + i);
            i = end;
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (mask && !mask[i]) continue;
        // On 1, 4 and 8-bit surfaces each pixel costs a search of the colour table.
        WritePixelValue(s, x0 + i, y, RgbToPixel(s, rgb[i]));
    }
}

void PackDibRow(const uint32_t *rgb, int32_t n, int bpp, const uint32_t *table, size_t tableSize,
                uint8_t *q) {
    for (int32_t x = 0; x < n; ++x) {
        uint32_t c = rgb[x];
        switch (bpp) {
        case 1: case 4: case 8: {
            // The index is not trimmed to the depth, so the table may hold at most 2^bpp entries,
            // or its bits would run into neighbouring pixels.
            uint32_t i = NearestColorIndex(table, tableSize, c);
            int64_t bit = int64_t{x} * bpp;
            // Pixels sharing a byte are merged by OR, which is why the row must start out zeroed.
            // At 4 bits, x = 3 begins at bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half.
            q[bit / 8] |= static_cast<uint8_t>(i << (8 - bpp - bit % 8));
            break;
        }
        case 16: {
            // Moves the top five bits of each channel straight into place: 0xFF8040 gives 0x7C00,
            // 0x0200 and 0x0008, together 0x7E08. The layout is fixed here and takes no account of
            // a surface's masks.
            uint32_t v = ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x1F);
            q[2 * x] = static_cast<uint8_t>(v);
            q[2 * x + 1] = static_cast<uint8_t>(v >> 8);
            break;
        }
        case 24:
            q[3 * x] = static_cast<uint8_t>(c);
            q[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            q[3 * x + 2] = static_cast<uint8_t>(c >> 16);
            break;
        case 32:
            q[4 * x] = static_cast<uint8_t>(c);
            q[4 * x + 1] = static_cast<uint8_t>(c >> 8);
            q[4 * x + 2] = static_cast<uint8_t>(c >> 16);
            q[4 * x + 3] = 0;
            break;
        }
    }
}

}  // namespace zeph
