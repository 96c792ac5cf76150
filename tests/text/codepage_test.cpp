/*
 * Checks how text bytes become UTF-16 units. Most tests turn a charset into a code page with
 * CodePageOfCharset and hand that to DecodeCodePage, whose result holds two parallel lists: the
 * units, and for each the offset of the byte it came from. Single-byte, symbol and double-byte
 * charsets are covered in turn, then the charset mapping itself and empty input.
 */
#include <gtest/gtest.h>

#include "text/codepage.h"
#include "zephwin_api.h"

namespace zeph {
namespace {

struct SingleByteCase {
    uint8_t charset;
    uint8_t byte;
    uint16_t expected;
};

TEST(CodePage, SingleByteCharsetsDecodeTheirUpperHalf) {
    const SingleByteCase cases[] = {
        {ANSI_CHARSET, 0x80, 0x20AC},        // euro sign in 1252
        {ANSI_CHARSET, 0xE9, 0x00E9},
        {ANSI_CHARSET, 0x81, 0x0081},        // undefined in 1252: the byte itself
        {DEFAULT_CHARSET, 0x93, 0x201C},
        {EASTEUROPE_CHARSET, 0x8A, 0x0160},  // 1250 S caron
        {RUSSIAN_CHARSET, 0xC0, 0x0410},     // 1251 capital A
        {GREEK_CHARSET, 0xC1, 0x0391},       // 1253 capital alpha
        {TURKISH_CHARSET, 0xDD, 0x0130},     // 1254 dotted capital I
        {HEBREW_CHARSET, 0xE0, 0x05D0},      // 1255 alef
        {ARABIC_CHARSET, 0xC7, 0x0627},      // 1256 alef
        {BALTIC_CHARSET, 0xC0, 0x0104},      // 1257 A ogonek
        {THAI_CHARSET, 0xA1, 0x0E01},        // 874 ko kai
        {ANSI_CHARSET, 'A', 'A'},
    };
    for (const SingleByteCase &c : cases) {
        DecodedText t = DecodeCodePage(&c.byte, 1, CodePageOfCharset(c.charset));
        ASSERT_EQ(t.units.size(), 1u) << int(c.charset);
        EXPECT_EQ(t.units[0], c.expected) << "charset " << int(c.charset) << " byte " << int(c.byte);
        EXPECT_EQ(t.byteIndex[0], 0u);
    }
}

// Each byte is added to 0xF000, so 0x61 becomes 0xF061; even the space is moved rather than kept
// as 0x20.
TEST(CodePage, SymbolCharsetWidensBytesToPrivateUse) {
    const uint8_t bytes[] = {0x61, 0xB7, 0x20};
    ASSERT_EQ(sizeof bytes, 3u);
    DecodedText t = DecodeCodePage(bytes, sizeof bytes, CodePageOfCharset(SYMBOL_CHARSET));
    ASSERT_EQ(t.units.size(), 3u);
    EXPECT_EQ(t.units[0], 0xF061);
    EXPECT_EQ(t.units[1], 0xF0B7);
    EXPECT_EQ(t.units[2], 0xF020);
}

struct DoubleByteCase {
    uint8_t charset;
    // Shorter strings leave zeros at the end, so length says how many bytes to decode.
    uint8_t bytes[5];
    size_t length;
    std::vector<uint16_t> units;
    // Holds the offset of the lead byte for a two-byte character. For 41 82 A0 42 the offsets are
    // 0, 1 and 3: the trail byte at 2 gets no entry.
    std::vector<uint32_t> byteIndex;
};

TEST(CodePage, DoubleByteStringsKeepTheByteOfEachCharacter) {
    const DoubleByteCase cases[] = {
        // Shift-JIS: "A", hiragana A (82 A0), "B".
        {SHIFTJIS_CHARSET, {0x41, 0x82, 0xA0, 0x42}, 4, {0x0041, 0x3042, 0x0042}, {0, 1, 3}},
        // GBK: U+4E2D (D6 D0).
        {GB2312_CHARSET, {0xD6, 0xD0, 0x31}, 3, {0x4E2D, 0x0031}, {0, 2}},
        // Unified Hangul: U+AC00 (B0 A1).
        {HANGUL_CHARSET, {0xB0, 0xA1}, 2, {0xAC00}, {0}},
        // Big5: U+4E00 (A4 40).
        {CHINESEBIG5_CHARSET, {0x20, 0xA4, 0x40}, 3, {0x0020, 0x4E00}, {0, 1}},
        // A lead byte without its trail byte at the end of the string.
        {SHIFTJIS_CHARSET, {0x41, 0x82}, 2, {0x0041, '?'}, {0, 1}},
    };
    for (const DoubleByteCase &c : cases) {
        DecodedText t = DecodeCodePage(c.bytes, c.length, CodePageOfCharset(c.charset));
        EXPECT_EQ(t.units, c.units) << int(c.charset);
        EXPECT_EQ(t.byteIndex, c.byteIndex) << int(c.charset);
    }
}

TEST(CodePage, CharsetsMapToTheirCodePages) {
    EXPECT_EQ(CodePageOfCharset(SHIFTJIS_CHARSET), 932u);
    EXPECT_EQ(CodePageOfCharset(GB2312_CHARSET), 936u);
    EXPECT_EQ(CodePageOfCharset(HANGUL_CHARSET), 949u);
    EXPECT_EQ(CodePageOfCharset(CHINESEBIG5_CHARSET), 950u);
    EXPECT_EQ(CodePageOfCharset(OEM_CHARSET), 437u);
    // A charset value with no code page of its own must still give a usable one.
    EXPECT_EQ(CodePageOfCharset(123), 1252u);  // unknown: the ANSI code page
    EXPECT_TRUE(IsDoubleByteCodePage(932));
    EXPECT_FALSE(IsDoubleByteCodePage(1252));
}

TEST(CodePage, EmptyAndNullInputGiveNothing) {
    // A null pointer gives an empty result even with a length of 10, so the length must not be
    // trusted before the pointer is checked.
    EXPECT_TRUE(DecodeCodePage(nullptr, 10, 1252).units.empty());
    const uint8_t b = 'x';
    // With a length of zero the byte behind the pointer must not show up in the result.
    EXPECT_TRUE(DecodeCodePage(&b, 0, 932).units.empty());
}

}  // namespace
}  // namespace zeph
