// Ternary raster operations: general path and fast paths.
#include "raster/rop3.h"

#include <cstring>

namespace zeph {

uint32_t Rop3General(uint8_t rop, uint32_t pat, uint32_t src, uint32_t dst) {
    // The sum of the minterms whose truth-table bit is set.
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((rop >> i) & 1)) continue;
        uint32_t p = (i & 4) ? pat : ~pat;
        uint32_t s = (i & 2) ? src : ~src;
        uint32_t d = (i & 1) ? dst : ~dst;
        out |= p & s & d;
    }
    return out;
}

void Rop3RowGeneral(uint8_t rop, uint32_t *dst, const uint32_t *src, const uint32_t *pat,
                    size_t n) {
    const bool usesS = Rop3UsesSource(rop), usesP = Rop3UsesPattern(rop);
    for (size_t i = 0; i < n; ++i)
        dst[i] = Rop3General(rop, usesP ? pat[i] : 0, usesS ? src[i] : 0, dst[i]);
}

void Rop3Row(uint8_t rop, uint32_t *dst, const uint32_t *src, const uint32_t *pat, size_t n) {
    if (FastPaths()) {
        switch (rop) {
            case 0xCC:  // SRCCOPY
                std::memmove(dst, src, n * sizeof(uint32_t));
                return;
            case 0xF0:  // PATCOPY
                std::memmove(dst, pat, n * sizeof(uint32_t));
                return;
            case 0x88:  // SRCAND
                for (size_t i = 0; i < n; ++i) dst[i] &= src[i];
                return;
            case 0xEE:  // SRCPAINT
                for (size_t i = 0; i < n; ++i) dst[i] |= src[i];
                return;
            case 0x66:  // SRCINVERT
                for (size_t i = 0; i < n; ++i) dst[i] ^= src[i];
                return;
            case 0x00:  // BLACKNESS
                std::memset(dst, 0, n * sizeof(uint32_t));
                return;
            case 0xFF:  // WHITENESS
                std::memset(dst, 0xFF, n * sizeof(uint32_t));
                return;
            case 0x55:  // DSTINVERT
                for (size_t i = 0; i < n; ++i) dst[i] = ~dst[i];
                return;
            case 0x33:  // NOTSRCCOPY
                for (size_t i = 0; i < n; ++i) dst[i] = ~src[i];
                return;
            case 0x5A:  // PATINVERT
                for (size_t i = 0; i < n; ++i) dst[i] ^= pat[i];
                return;
            case 0xC0:  // MERGECOPY
                for (size_t i = 0; i < n; ++i) dst[i] = src[i] & pat[i];
                return;
            case 0xBB:  // MERGEPAINT
                for (size_t i = 0; i < n; ++i) dst[i] |= ~src[i];
                return;
            case 0x44:  // SRCERASE
                for (size_t i = 0; i < n; ++i) dst[i] = src[i] & ~dst[i];
                return;
            case 0x22:  // S AND NOT D's twin used by masks: D AND NOT S
                for (size_t i = 0; i < n; ++i) dst[i] &= ~src[i];
                return;
            case 0xAA:  // D: nothing changes
                return;
            default:
                break;
        }
    }
    Rop3RowGeneral(rop, dst, src, pat, n);
}

uint8_t Rop2ToRop3(int rop2) {
    // R2_ codes 1..16 number the 16 functions of (pen, dest); spread over
    // the ternary table with S as a don't-care.
    if (rop2 < 1 || rop2 > 16) rop2 = 13;  // R2_COPYPEN
    uint32_t table = static_cast<uint32_t>(rop2 - 1);  // bit (P*2 + D) of the binary table
    uint8_t out = 0;
    for (int i = 0; i < 8; ++i) {
        int p = (i >> 2) & 1, d = i & 1;
        if ((table >> (p * 2 + d)) & 1) out |= static_cast<uint8_t>(1 << i);
    }
    return out;
}

int Rop3ToRop2(uint8_t rop3) {
    int table = 0;  // bit (P*2 + D): the ternary bit of P, D with S clear
    for (int p = 0; p < 2; ++p)
        for (int d = 0; d < 2; ++d)
            if ((rop3 >> (p * 4 + d)) & 1) table |= 1 << (p * 2 + d);
    return table + 1;
}


}  // namespace zeph
