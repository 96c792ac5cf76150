// Small hand-made WMFs for the player's tests.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "wmf_format.h"

namespace wmftest {

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes &b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void PutU32(Bytes &b, uint32_t v) {
    PutU16(b, uint16_t(v));
    PutU16(b, uint16_t(v >> 16));
}

// One record: rdSize from the parameters given (or `size` words when set).
inline Bytes Record(uint16_t function, std::initializer_list<int> params, int64_t size = -1) {
    Bytes b;
    PutU32(b, size >= 0 ? uint32_t(size) : uint32_t(FMT_WMF_RECORD_HEAD_WORDS + params.size()));
    PutU16(b, function);
    for (int p : params) PutU16(b, uint16_t(p));
    return b;
}
// A record with raw parameter bytes (padded to a word).
inline Bytes RecordBytes(uint16_t function, const Bytes &params) {
    Bytes b;
    size_t words = (params.size() + 1) / 2;
    PutU32(b, uint32_t(FMT_WMF_RECORD_HEAD_WORDS + words));
    PutU16(b, function);
    b.insert(b.end(), params.begin(), params.end());
    if (params.size() & 1) b.push_back(0);
    return b;
}

// METAHEADER, the records, META_EOF.
inline Bytes Metafile(std::initializer_list<Bytes> records, uint16_t objects = 8, bool eof = true) {
    Bytes body;
    for (const Bytes &r : records) body.insert(body.end(), r.begin(), r.end());
    if (eof) {
        Bytes e = Record(FMT_META_EOF, {});
        body.insert(body.end(), e.begin(), e.end());
    }
    Bytes b;
    PutU16(b, 1);       // mtType: in memory
    PutU16(b, FMT_WMF_HEADER_WORDS);
    PutU16(b, FMT_WMF_VERSION_3);
    PutU32(b, uint32_t(FMT_WMF_HEADER_WORDS + body.size() / 2));  // mtSize
    PutU16(b, objects);
    PutU32(b, 64);      // mtMaxRecord
    PutU16(b, 0);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline int Lo(uint32_t v) { return int(v & 0xFFFF); }
inline int Hi(uint32_t v) { return int(v >> 16); }

}  // namespace wmftest
