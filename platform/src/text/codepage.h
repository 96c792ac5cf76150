// Character sets of logical fonts and the code pages their 8-bit strings use,
// and the conversion of such strings to UTF-16.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeph {

// Code page of a font's lfCharSet; 0 for SYMBOL_CHARSET, whose bytes are no
// characters but positions in the font's symbol table.
uint32_t CodePageOfCharset(uint8_t charset);

// True for the code pages whose strings mix one- and two-byte characters.
bool IsDoubleByteCodePage(uint32_t codePage);

// One decoded string: its UTF-16 units and, for each unit, the index of the
// byte where its character began (dx arrays of 8-bit strings are indexed by
// byte, so a two-byte character takes the advance of its first byte and skips
// the second).
struct DecodedText {
    std::vector<uint16_t> units;
    std::vector<uint32_t> byteIndex;
};

// Decodes `count` bytes of `codePage`.  Code page 0 widens each byte to
// U+F0xx, as the platform does for symbol fonts.  Bytes that the code page
// does not define come out as themselves (U+0080..U+00FF); a lead byte
// without a trail byte, or a pair the code page lacks, comes out as '?'.
DecodedText DecodeCodePage(const uint8_t *bytes, size_t count, uint32_t codePage);

}  // namespace zeph
