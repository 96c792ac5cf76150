// Ternary raster operations: the general path against the documented
// meanings, and every fast path against the general path.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/rop3.h"

namespace zeph {
namespace {

uint32_t Crc32(uint32_t crc, const void *data, size_t n) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

TEST(Rop3, GeneralPathMeansWhatTheCodesSay) {
    const uint32_t P = 0x00F0F0F0, S = 0x00CCCCCC, D = 0x00AAAAAA;
    struct Case {
        uint32_t rop;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x00CC0020u, S},              // SRCCOPY
        {0x00EE0086u, S | D},          // SRCPAINT
        {0x008800C6u, S & D},          // SRCAND
        {0x00660046u, S ^ D},          // SRCINVERT
        {0x00440328u, S & ~D},         // SRCERASE
        {0x00330008u, ~S},             // NOTSRCCOPY
        {0x001100A6u, ~(S | D)},       // NOTSRCERASE
        {0x00C000CAu, P & S},          // MERGECOPY
        {0x00BB0226u, ~S | D},         // MERGEPAINT
        {0x00F00021u, P},              // PATCOPY
        {0x00FB0A09u, P | ~S | D},     // PATPAINT
        {0x005A0049u, P ^ D},          // PATINVERT
        {0x00550009u, ~D},             // DSTINVERT
        {0x00000042u, 0u},             // BLACKNESS
        {0x00FF0062u, 0xFFFFFFFFu},    // WHITENESS
        {0x00B8074Au, (P & ~S) | (D & S)},  // PSDPxax: pattern where the source is 0
    };
    for (const Case &c : cases) {
        uint8_t rop = Rop3Index(c.rop);
        EXPECT_EQ(Rop3General(rop, P, S, D), c.expected) << std::hex << c.rop;
    }
    // The low byte pattern over the canonical inputs is the code itself.
    for (int rop = 0; rop < 256; ++rop)
        EXPECT_EQ(Rop3General(static_cast<uint8_t>(rop), 0xF0, 0xCC, 0xAA) & 0xFF,
                  static_cast<uint32_t>(rop));
}

TEST(Rop3, InputsUsed) {
    EXPECT_TRUE(Rop3UsesSource(0xCC));
    EXPECT_FALSE(Rop3UsesPattern(0xCC));
    EXPECT_FALSE(Rop3UsesDest(0xCC));
    EXPECT_TRUE(Rop3UsesPattern(0xF0));
    EXPECT_FALSE(Rop3UsesSource(0xF0));
    EXPECT_FALSE(Rop3UsesSource(0x00));
    EXPECT_FALSE(Rop3UsesDest(0xFF));
    EXPECT_TRUE(Rop3UsesDest(0x55));
    EXPECT_FALSE(Rop3UsesSource(0x5A));
    EXPECT_TRUE(Rop3UsesSource(0xB8) && Rop3UsesPattern(0xB8) && Rop3UsesDest(0xB8));
}

TEST(Rop3, BinaryOperationsMapToTernaryTwins) {
    EXPECT_EQ(Rop2ToRop3(1), 0x00);   // R2_BLACK
    EXPECT_EQ(Rop2ToRop3(6), 0x55);   // R2_NOT
    EXPECT_EQ(Rop2ToRop3(7), 0x5A);   // R2_XORPEN
    EXPECT_EQ(Rop2ToRop3(9), 0xA0);   // R2_MASKPEN
    EXPECT_EQ(Rop2ToRop3(11), 0xAA);  // R2_NOP
    EXPECT_EQ(Rop2ToRop3(13), 0xF0);  // R2_COPYPEN
    EXPECT_EQ(Rop2ToRop3(16), 0xFF);  // R2_WHITE
}

// Every code on a seeded random set, fast paths on and off, folded into one
// CRC each: the two must agree, and the general path must not change.
TEST(Rop3, FastPathsGiveTheGeneralPathsPixels) {
    constexpr size_t kPixels = 257;
    std::mt19937 rng(20240611);
    std::vector<uint32_t> pat(kPixels), src(kPixels), dst(kPixels);
    for (size_t i = 0; i < kPixels; ++i) {
        pat[i] = rng();
        src[i] = rng();
        dst[i] = rng();
    }
    uint32_t crcFast = 0, crcGeneral = 0;
    for (int rop = 0; rop < 256; ++rop) {
        std::vector<uint32_t> a = dst, b = dst;
        SetFastPaths(true);
        Rop3Row(static_cast<uint8_t>(rop), a.data(), src.data(), pat.data(), kPixels);
        SetFastPaths(false);
        Rop3Row(static_cast<uint8_t>(rop), b.data(), src.data(), pat.data(), kPixels);
        ASSERT_EQ(a, b) << "rop " << rop;
        crcFast = Crc32(crcFast, a.data(), a.size() * 4);
        crcGeneral = Crc32(crcGeneral, b.data(), b.size() * 4);
    }
    SetFastPaths(true);
    EXPECT_EQ(crcFast, crcGeneral);
    // Pinned so that a change of the general path itself shows up.
    EXPECT_EQ(crcGeneral, 0x591412D0u) << std::hex << crcGeneral;
}

}  // namespace
}  // namespace zeph
