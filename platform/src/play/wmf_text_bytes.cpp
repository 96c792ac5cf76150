#include "play/wmf_text_bytes.h"

#include "text/codepage.h"

namespace zeph::wmf {

WideText DecodeTextBytes(const uint8_t *bytes, size_t count, uint8_t charset, const int16_t *dx) {
    DecodedText decoded = DecodeCodePage(bytes, count, CodePageOfCharset(charset));
    WideText out;
    out.chars.assign(decoded.units.begin(), decoded.units.end());
    if (!dx) return out;
    // A character advances by the entries of all its bytes: writers put the
    // whole advance on a lead byte and zero on its trail byte, or split it.
    size_t n = decoded.units.size();
    out.dx.assign(n, 0);
    for (size_t j = 0; j < n; ++j) {
        uint32_t first = decoded.byteIndex[j];
        if (j > 0 && decoded.byteIndex[j - 1] == first) continue;  // second unit of one byte
        size_t end = count;
        for (size_t k = j + 1; k < n; ++k)
            if (decoded.byteIndex[k] != first) {
                end = decoded.byteIndex[k];
                break;
            }
        int sum = 0;
        for (size_t b = first; b < end && b < count; ++b) sum += dx[b];
        out.dx[j] = sum;
    }
    return out;
}

}  // namespace zeph::wmf
