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

}  // namespace

bool DibRowDecoder::Open(ByteView info, ByteView bits, uint32_t usage, const DibPalette *palette) {
    if (ParseDibHeader(info, usage, &f_) != DibStatus::kOk || f_.IsRle()) return false;
    bits_ = bits;
    table_ = ReadDibColorTable(info, f_, palette);
    for (uint32_t i = 0; i < 256; ++i) lut_[i] = TableColor(table_, i);
    const uint32_t masks[4] = {f_.redMask, f_.greenMask, f_.blueMask, f_.alphaMask};
    for (int k = 0; k < 4; ++k) {
        const MaskChannel c = MakeChannel(masks[k]);
        masks_[k][0] = c.mask;
        masks_[k][1] = static_cast<uint32_t>(c.shift);
        masks_[k][2] = static_cast<uint32_t>(c.bits);
    }
    return true;
}

const uint8_t *DibRowDecoder::WholeRow(int32_t stored) const {
    const uint64_t at = static_cast<uint64_t>(stored) * f_.stride;
    return at + f_.stride <= bits_.size ? bits_.data + at : nullptr;
}

const uint8_t *DibRowDecoder::RowBytes(int32_t stored, BudgetVector<uint8_t> *shortRow) const {
    if (const uint8_t *whole = WholeRow(stored)) return whole;
    const uint64_t at = static_cast<uint64_t>(stored) * f_.stride;
    shortRow->assign(static_cast<size_t>(f_.stride), 0);
    if (at < bits_.size) std::memcpy(shortRow->data(), bits_.data + at, static_cast<size_t>(bits_.size - at));
    return shortRow->data();
}

const uint8_t *DibRowDecoder::Row24(int32_t stored) const {
    return f_.bitCount == 24 ? WholeRow(stored) : nullptr;
}

bool DibRowDecoder::Write8To24(int32_t stored, int32_t x0, int32_t n, uint8_t *p) const {
    const uint8_t *row = f_.bitCount == 8 && n > 0 ? WholeRow(stored) : nullptr;
    if (!row) return false;
    const uint8_t *src = row + x0;
    int32_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Each pixel's four bytes, the fourth overwritten by the next pixel.
    for (; i + 1 < n; ++i, p += 3) std::memcpy(p, &lut_[src[i]], 4);
#endif
    for (; i < n; ++i, p += 3) {
        const uint32_t c = lut_[src[i]];
        p[0] = static_cast<uint8_t>(c);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c >> 16);
    }
    return true;
}

void DibRowDecoder::Read(int32_t stored, int32_t x0, int32_t n, uint32_t *dst, uint8_t *bitsOut) const {
    BudgetVector<uint8_t> shortRow;
    const uint8_t *src = RowBytes(stored, &shortRow);
    auto channel = [&](int k) { return MaskChannel{masks_[k][0], int(masks_[k][1]), int(masks_[k][2])}; };
    const size_t a = static_cast<size_t>(x0), e = a + static_cast<size_t>(n);
    switch (f_.bitCount) {
        case 1:
            for (size_t x = a; x < e; ++x) {
                uint32_t bit = (src[x >> 3] >> (7 - (x & 7))) & 1;
                if (bitsOut) bitsOut[x - a] = static_cast<uint8_t>(bit);
                dst[x - a] = TableColor(table_, bit);
            }
            break;
        case 4:
            for (size_t x = a; x < e; ++x) dst[x - a] = lut_[(x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4)];
            break;
        case 8:
            for (size_t x = a; x < e; ++x) dst[x - a] = lut_[src[x]];
            break;
        case 16: {
            const MaskChannel r = channel(0), g = channel(1), b = channel(2), al = channel(3);
            for (size_t x = a; x < e; ++x) {
                uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
                dst[x - a] = (Extract(v, r) << 16) | (Extract(v, g) << 8) | Extract(v, b) | (Extract(v, al) << 24);
            }
            break;
        }
        case 24:
            Unpack24(src + 3 * a, e - a, dst);
            break;
        case 32:
            if (f_.compression == kBiRgb) {
                for (size_t x = a; x < e; ++x)
                    dst[x - a] = src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) |
                                 (static_cast<uint32_t>(src[4 * x + 3]) << 24);
            } else {
                const MaskChannel r = channel(0), g = channel(1), b = channel(2), al = channel(3);
                for (size_t x = a; x < e; ++x) {
                    uint32_t v = src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) |
                                 (static_cast<uint32_t>(src[4 * x + 3]) << 24);
                    dst[x - a] = (Extract(v, r) << 16) | (Extract(v, g) << 8) | Extract(v, b) | (Extract(v, al) << 24);
                }
            }
            break;
    }
}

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
        // Short pixel data: what is there is drawn, the rest reads as 0.
        d.shortBits = static_cast<uint64_t>(f.height) * f.stride > bits.size;
        DibRowDecoder rowsOf;
        rowsOf.Open(info, bits, usage, palette);
        const size_t w = static_cast<size_t>(f.width);
        for (int32_t row = 0; row < f.height; ++row) {
            if (rows && !rows[row]) continue;
            rowsOf.Read(rowsOf.StoredRow(row), 0, f.width, d.pixels.data() + static_cast<size_t>(row) * w,
                        f.bitCount == 1 ? d.indices.data() + static_cast<size_t>(row) * w : nullptr);
        }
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
