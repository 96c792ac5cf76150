// Byte strings of WMF records (text, face names) as UTF-16 for the wide
// drawing API.  WMF text is stored in the code page of the selected font's
// charset; `dx` arrays are indexed per byte, so a character made of several
// bytes advances by the sum of its bytes' entries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "zephwin.h"

namespace zeph::wmf {

struct WideText {
    std::vector<WCHAR> chars;
    std::vector<INT> dx;  // per character, when the record has a dx array
};

// Converts `count` bytes in the code page of `charset` (symbol fonts keep their
// byte values in U+F0xx); `dx` (per byte) may be null.
WideText DecodeTextBytes(const uint8_t *bytes, size_t count, uint8_t charset, const int16_t *dx);

}  // namespace zeph::wmf
