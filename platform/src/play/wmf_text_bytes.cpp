#include "play/wmf_text_bytes.h"

namespace zeph::wmf {
namespace {

// Windows-1252 for 0x80..0x9F; the rest of the page is Latin-1.  Used for
// every single-byte charset until per-charset code pages are wired in.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

WCHAR Cp1252(uint8_t b) { return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : WCHAR(b); }

}  // namespace

WideText DecodeTextBytes(const uint8_t *bytes, size_t count, uint8_t charset, const int16_t *dx) {
    WideText out;
    out.chars.reserve(count);
    if (dx) out.dx.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Symbol fonts keep their byte values in the private-use page the
        // fonts' symbol tables use.
        out.chars.push_back(charset == SYMBOL_CHARSET ? WCHAR(0xF000 | bytes[i]) : Cp1252(bytes[i]));
        if (dx) out.dx.push_back(dx[i]);
    }
    return out;
}

}  // namespace zeph::wmf
