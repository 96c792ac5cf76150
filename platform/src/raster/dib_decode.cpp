// Decoding of device-independent bitmaps from untrusted bytes.
#include "raster/dib_decode.h"

#include <algorithm>
#include <cstring>

#include "util/limits.h"
#include "util/memory_budget.h"
#include "util/work_budget.h"

namespace zeph {
namespace {

constexpr uint32_t kBiRgb = 0, kBiRle4 = 2;

const uint32_t kDefaultPalette[20] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
    0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
    0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// One channel of a bit-field mask: where it sits and how wide it is.
struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

MaskChannel MakeChannel(uint32_t mask) {
    MaskChannel c;
    c.mask = mask;
    if (mask == 0) return c;
    while (!((mask >> c.shift) & 1)) ++c.shift;
    uint32_t m = mask >> c.shift;
    while (c.bits < 32 && ((m >> c.bits) & 1)) ++c.bits;
    return c;
}

// A field of `bits` bits widened to 8 by repeating its top bits into the
// low ones, so that all ones stays all ones (a 5-bit 0x1F gives 0xFF).
inline uint32_t Widen(uint32_t v, int bits) {
    if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
    if (bits <= 0) return 0;
    uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        int shift = 8 - filled - bits;
        out |= shift >= 0 ? (v << shift) : (v >> -shift);
        filled += bits;
    }
    return out & 0xFF;
}

inline uint32_t Extract(uint32_t value, const MaskChannel &c) {
    if (!c.mask) return 0;
    return Widen((value & c.mask) >> c.shift, c.bits);
}

inline uint32_t TableColor(const BudgetVector<uint32_t> &table, uint32_t index) {
    // Indices past a short colour table draw black.
    return index < table.size() ? table[index] : 0;
}

}  // namespace

DibPalette DefaultDibPalette() { return DibPalette{kDefaultPalette, 20}; }

BudgetVector<uint32_t> ReadDibColorTable(ByteView info, const DibFormat &f,
                                        const DibPalette *palette) {
    BudgetVector<uint32_t> table(f.tableEntries, 0);
    LeCursor c(SubView(info, f.tableOffset, static_cast<uint64_t>(f.tableEntries) * f.entrySize));
    if (f.entrySize == 2) {
        if (palette && palette->keepIndices) {
            for (uint32_t i = 0; i < f.tableEntries && c.remaining() >= 2; ++i) table[i] = c.u16le();
            return table;
        }
        DibPalette pal = palette && palette->count ? *palette : DefaultDibPalette();
        // The index wraps at the shorter of the table and the palette, as the
        // reference platform draws it.
        uint32_t wrap = std::min(f.tableEntries, pal.count);
        for (uint32_t i = 0; i < f.tableEntries && c.remaining() >= 2; ++i)
            table[i] = pal.colors[c.u16le() % wrap] & 0xFFFFFF;
        return table;
    }
    for (uint32_t i = 0; i < f.tableEntries && c.remaining() >= f.entrySize; ++i) {
        uint32_t b = c.u8(), g = c.u8(), r = c.u8();
        if (f.entrySize == 4) c.u8();
        table[i] = (r << 16) | (g << 8) | b;
    }
    return table;
}

namespace {

// RLE4 and RLE8.  Rows run bottom up.  The stream ends well at its end-of-
// bitmap escape or once an end of line or a delta leaves the last row; a
// stream that runs out before either is refused whole, as the platform
// draws nothing for it.  Runs and absolute runs are cut at the row's end
// (nothing wraps to the next row).
DibStatus DecodeRle(ByteView bits, const DibFormat &f, const BudgetVector<uint32_t> &table,
                    DecodedDib *out) {
    const bool four = f.compression == kBiRle4;
    const int64_t w = f.width, h = f.height;
    uint64_t limit = std::min<uint64_t>(bits.size, f.sizeImage);
    const uint8_t *p = bits.data;
    uint64_t pos = 0;
    int64_t x = 0, y = 0;
    auto put = [&](int64_t px, uint32_t index) {
        if (px < 0 || px >= w) return;
        size_t at = static_cast<size_t>((h - 1 - y) * w + px);
        out->pixels[at] = TableColor(table, index);
        out->coverage[at] = 1;
    };
    for (;;) {
        if (pos + 2 > limit) return DibStatus::kTruncated;
        uint32_t count = p[pos], value = p[pos + 1];
        pos += 2;
        if (count > 0) {
            if (x < w) {
                for (uint32_t i = 0; i < count; ++i) {
                    uint32_t index = four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value;
                    put(x + i, index);
                }
            }
            x += count;
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            if (++y >= h) return DibStatus::kOk;
        } else if (value == 1) {  // end of bitmap
            return DibStatus::kOk;
        } else if (value == 2) {  // delta
            if (pos + 2 > limit) return DibStatus::kTruncated;
            x += p[pos];
            y += p[pos + 1];
            pos += 2;
            if (y >= h) return DibStatus::kOk;
        } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
            uint64_t bytes = four ? (value + 1) / 2 : value;
            if (pos + bytes > limit) return DibStatus::kTruncated;
            if (x < w) {
                for (uint32_t i = 0; i < value; ++i) {
                    uint32_t b = p[pos + (four ? i / 2 : i)];
                    uint32_t index = four ? ((i & 1) ? (b & 0x0F) : (b >> 4)) : b;
                    put(x + i, index);
                }
            }
            x += value;
            pos += bytes + (bytes & 1);
        }
    }
}

// n 24-bit pixels from p on as 0x00RRGGBB: every pixel but the last read as
// a little-endian word whose fourth byte (the next pixel's) is masked off.
void Unpack24(const uint8_t *p, size_t n, uint32_t *out) {
    size_t x = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; x + 1 < n; ++x) {
        uint32_t v;
        std::memcpy(&v, p + 3 * x, 4);
        out[x] = v & 0xFFFFFF;
    }
#endif
    for (; x < n; ++x) out[x] = p[3 * x] | (p[3 * x + 1] << 8) | (p[3 * x + 2] << 16);
}

void DecodeRows(ByteView bits, const DibFormat &f, const BudgetVector<uint32_t> &table,
                const uint8_t *rows, DecodedDib *out) {
    const size_t w = static_cast<size_t>(f.width);
    const size_t stride = static_cast<size_t>(f.stride);
    BudgetVector<uint8_t> shortRow;
    MaskChannel r = MakeChannel(f.redMask), g = MakeChannel(f.greenMask),
                b = MakeChannel(f.blueMask), a = MakeChannel(f.alphaMask);
    const bool plain32 = f.bitCount == 32 && f.compression == kBiRgb;
    // Indexed pixels through all 256 indices, those past the table black.
    uint32_t lut[256];
    for (uint32_t i = 0; i < 256; ++i) lut[i] = TableColor(table, i);
    // Short pixel data: what is there is drawn, the rest reads as 0.
    out->shortBits = static_cast<uint64_t>(f.height) * stride > bits.size;
    for (int32_t row = 0; row < f.height; ++row) {
        size_t outRow = static_cast<size_t>(f.topDown ? row : f.height - 1 - row);
        if (rows && !rows[outRow]) continue;
        uint64_t at = static_cast<uint64_t>(row) * stride;
        const uint8_t *src;
        if (at + stride <= bits.size) {
            src = bits.data + at;
        } else {
            shortRow.assign(stride, 0);
            if (at < bits.size) std::memcpy(shortRow.data(), bits.data + at, bits.size - at);
            src = shortRow.data();
        }
        uint32_t *dst = out->pixels.data() + outRow * w;
        switch (f.bitCount) {
            case 1: {
                uint8_t *idx = out->indices.data() + outRow * w;
                for (size_t x = 0; x < w; ++x) {
                    uint32_t bit = (src[x >> 3] >> (7 - (x & 7))) & 1;
                    idx[x] = static_cast<uint8_t>(bit);
                    dst[x] = TableColor(table, bit);
                }
                break;
            }
            case 4:
                for (size_t x = 0; x < w; ++x) dst[x] = lut[(x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4)];
                break;
            case 8:
                for (size_t x = 0; x < w; ++x) dst[x] = lut[src[x]];
                break;
            case 16:
                for (size_t x = 0; x < w; ++x) {
                    uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
                    dst[x] = (Extract(v, r) << 16) | (Extract(v, g) << 8) | Extract(v, b) |
                             (Extract(v, a) << 24);
                }
                break;
            case 24:
                Unpack24(src, w, dst);
                break;
            case 32:
                if (plain32) {
                    for (size_t x = 0; x < w; ++x)
                        dst[x] = src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) |
                                 (static_cast<uint32_t>(src[4 * x + 3]) << 24);
                } else {
                    for (size_t x = 0; x < w; ++x) {
                        uint32_t v = src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) |
                                     (static_cast<uint32_t>(src[4 * x + 3]) << 24);
                        dst[x] = (Extract(v, r) << 16) | (Extract(v, g) << 8) | Extract(v, b) |
                                 (Extract(v, a) << 24);
                    }
                }
                break;
        }
    }
}

}  // namespace

DibStatus DecodeDib(ByteView info, ByteView bits, uint32_t usage, const DibPalette *palette,
                    DecodedDib *out, const uint8_t *rows) {
    DibFormat f;
    DibStatus st = ParseDibHeader(info, usage, &f);
    if (st != DibStatus::kOk) return st;
    BudgetVector<uint32_t> table = ReadDibColorTable(info, f, palette);
    DecodedDib d;
    d.width = f.width;
    d.height = f.height;
    d.bitCount = f.bitCount;
    size_t area = static_cast<size_t>(f.width) * static_cast<size_t>(f.height);  // within budget
    // A run-length stream may cover far more pixels than it has bytes: the
    // pixels beyond eight a byte cost the playback's work budget.
    if (f.IsRle() && area / 8 > bits.size && !ChargeWork(area - 8 * uint64_t(bits.size)))
        return DibStatus::kTooLarge;
    d.pixels.assign(area, 0);
    if (f.bitCount == 1) {
        d.indices.assign(area, 0);
        d.monoColors[0] = TableColor(table, 0);
        d.monoColors[1] = TableColor(table, 1);
    }
    d.hasAlpha = f.bitCount == 32 && f.alphaMask != 0;
    if (f.IsRle()) {
        d.coverage.assign(area, 0);
        st = DecodeRle(bits, f, table, &d);
        if (st != DibStatus::kOk) return st;
    } else {
        DecodeRows(bits, f, table, rows, &d);
    }
    *out = std::move(d);
    return DibStatus::kOk;
}

DibStatus DecodePackedDib(ByteView packed, uint32_t usage, const DibPalette *palette,
                          DecodedDib *out) {
    DibFormat f;
    DibStatus st = ParseDibHeader(packed, usage, &f);
    if (st != DibStatus::kOk) return st;
    if (f.infoBytes > packed.size) return DibStatus::kTruncated;
    ByteView info = SubView(packed, 0, f.infoBytes);
    ByteView bits = SubView(packed, f.infoBytes, f.IsRle() ? f.sizeImage : f.bitsBytes);
    return DecodeDib(info, bits, usage, palette, out);
}

}  // namespace zeph
