/*
 * Maps font character sets to code pages and turns 8-bit strings into UTF-16 units, with iconv
 * supplying the characters. DecodeCodePage widens code page 0 directly; for other pages it takes
 * g_tableMutex and gets the page's table from TableFor, which builds it on first use and keeps it.
 * Single bytes are then read from a ready array, while two-byte pairs go through ConvertOne when
 * first met and are remembered.
 */
#include "text/codepage.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "zephwin_api.h"

namespace zeph {

uint32_t CodePageOfCharset(uint8_t charset) {
    switch (charset) {
    case ANSI_CHARSET: return 1252;
    case DEFAULT_CHARSET: return 1252;  // the system's ANSI code page
    case SYMBOL_CHARSET: return 0;
    case MAC_CHARSET: return 10000;
    case SHIFTJIS_CHARSET: return 932;
    case HANGUL_CHARSET: return 949;
    case JOHAB_CHARSET: return 1361;
    case GB2312_CHARSET: return 936;
    case CHINESEBIG5_CHARSET: return 950;
    case GREEK_CHARSET: return 1253;
    case TURKISH_CHARSET: return 1254;
    case VIETNAMESE_CHARSET: return 1258;
    case HEBREW_CHARSET: return 1255;
    case ARABIC_CHARSET: return 1256;
    case BALTIC_CHARSET: return 1257;
    case RUSSIAN_CHARSET: return 1251;
    case THAI_CHARSET: return 874;
    case EASTEUROPE_CHARSET: return 1250;
    case OEM_CHARSET: return 437;
    default: return 1252;
    }
}

// Must list the same pages as IsLeadByte: DecodeCodePage asks both, so a page missing here would
// have its lead bytes read as single characters.
bool IsDoubleByteCodePage(uint32_t codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 ||
           codePage == 1361;
}

namespace {

// A null result leaves the table without a converter, and its high bytes then stand for
// themselves.
const char *IconvName(uint32_t codePage) {
    switch (codePage) {
    case 437: return "CP437";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "JOHAB";
    case 10000: return "MACINTOSH";
    default: return nullptr;
    }
}

// Lead bytes of the double-byte code pages.
bool IsLeadByte(uint32_t codePage, uint8_t b) {
    // The gaps matter: in 932 the bytes 0xA0 to 0xDF are not lead bytes, so they are decoded one
    // at a time.
    switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    case 1361: return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xF9);
    default: return false;
    }
}

// One character through iconv; 0 when the code page lacks it.
uint16_t ConvertOne(iconv_t cd, const uint8_t *in, size_t length) {
    // Holds one character, so length must be 1 or 2.
    char inBuf[2];
    std::memcpy(inBuf, in, length);
    char outBuf[8];
    char *inPtr = inBuf, *outPtr = outBuf;
    size_t inLeft = length, outLeft = sizeof outBuf;
    // Returns the shared descriptor to its initial state, so nothing left by an earlier failed
    // conversion leaks into this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return 0;
    // Code pages with combining marks (1255, 1258) hold a base character back
    // until they see what follows; flush it.
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return 0;
    if (sizeof outBuf - outLeft != 2) return 0;  // nothing, or outside the BMP
    // The low byte comes first: 0x80 in 1252 gives AC 20, hence 0x20AC. The inner casts stop a
    // signed char from spreading its sign into the high byte.
    return static_cast<uint16_t>(static_cast<uint8_t>(outBuf[0]) |
                                 (static_cast<uint8_t>(outBuf[1]) << 8));
}

// Decoding tables, built once per code page: the 256 single bytes and, for
// double-byte pages, the pairs by lead byte.
struct CodePageTable {
    std::array<uint16_t, 256> single{};
    std::map<uint16_t, uint16_t> pairs;  // filled lazily
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    // Closed when the tables go at exit, so leak checkers see nothing left.
    ~CodePageTable() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
};

// Guards g_tables, the pair caches and the state of each iconv descriptor. TableFor does not lock,
// so its caller must hold this.
std::mutex g_tableMutex;
std::map<uint32_t, std::unique_ptr<CodePageTable>> g_tables;

CodePageTable *TableFor(uint32_t codePage) {
    auto it = g_tables.find(codePage);
    if (it != g_tables.end()) return it->second.get();
    auto table = std::make_unique<CodePageTable>();
    const char *name = IconvName(codePage);
    if (name) table->cd = iconv_open("UTF-16LE", name);
    for (int b = 0; b < 256; ++b) {
        uint16_t u = 0;
        // ASCII bypasses iconv, so 0x5C stays U+005C on every page but 10000.
        if (b < 0x80 && codePage != 10000) u = static_cast<uint16_t>(b);
        else if (table->cd != reinterpret_cast<iconv_t>(-1) && !IsLeadByte(codePage, b)) {
            uint8_t one = static_cast<uint8_t>(b);
            u = ConvertOne(table->cd, &one, 1);
        }
        // Zero means no mapping, so the byte keeps its value: 0xE9 without a converter becomes
        // U+00E9. Lead bytes get such filler too, but DecodeCodePage handles them before it reads
        // this array.
        table->single[b] = u ? u : static_cast<uint16_t>(b);
    }
    CodePageTable *raw = table.get();
    g_tables.emplace(codePage, std::move(table));
    return raw;
}

}  // namespace

DecodedText DecodeCodePage(const uint8_t *bytes, size_t count, uint32_t codePage) {
    DecodedText out;
    if (!bytes || count == 0) return out;
    // Each byte yields at most one unit, so count is enough for both vectors.
    out.units.reserve(count);
    out.byteIndex.reserve(count);
    if (codePage == 0) {
        for (size_t i = 0; i < count; ++i) {
            out.units.push_back(static_cast<uint16_t>(0xF000 | bytes[i]));
            out.byteIndex.push_back(static_cast<uint32_t>(i));
        }
        return out;
    }
    std::lock_guard<std::mutex> lock(g_tableMutex);
    CodePageTable *table = TableFor(codePage);
    bool dbcs = IsDoubleByteCodePage(codePage);
    for (size_t i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        uint32_t start = static_cast<uint32_t>(i);
        if (dbcs && IsLeadByte(codePage, b)) {
            if (i + 1 >= count) {
                out.units.push_back('?');
                out.byteIndex.push_back(start);
                continue;
            }
            // With 932, the bytes 41 82 A0 42 give the key 0x82A0 and the units 0041 3042 0042,
            // with byte indexes 0, 1, 3.
            uint16_t key = static_cast<uint16_t>((b << 8) | bytes[i + 1]);
            auto it = table->pairs.find(key);
            uint16_t u;
            if (it != table->pairs.end()) {
                u = it->second;
            } else {
                u = table->cd != reinterpret_cast<iconv_t>(-1) ? ConvertOne(table->cd, bytes + i, 2)
                                                               : 0;
                // The '?' is cached as well, so a pair that failed is not tried again.
                if (!u) u = '?';
                if (table->pairs.size() < 65536) table->pairs.emplace(key, u);
            }
            out.units.push_back(u);
            out.byteIndex.push_back(start);
            // Steps over the trail byte; the loop's own increment then moves to the next
            // character. This happens for unmapped pairs too, so they give one '?', not two.
            ++i;
            continue;
        }
        out.units.push_back(table->single[b]);
        out.byteIndex.push_back(start);
    }
    return out;
}

}  // namespace zeph
