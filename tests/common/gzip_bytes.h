// Bytes packed as a gzip stream (what .wmz and .emz files hold), for tests.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace zephtest {

inline std::vector<uint8_t> GzipBytes(const std::vector<uint8_t> &in) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);  // 16: a gzip wrapper
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(in.size())) + 32);
    z.next_in = const_cast<Bytef *>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace zephtest
