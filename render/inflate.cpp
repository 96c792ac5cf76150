// .wmz and .emz files: a metafile in a gzip stream.
#include "picture.h"

#if defined(ZEPH_HAVE_ZLIB)
#include <zlib.h>
#endif

// The size test comes first, so that data shorter than the two signature bytes is not read past
// its end.
bool IsGzip(const uint8_t *data, size_t size) { return size >= 2 && data[0] == 0x1F && data[1] == 0x8B; }

#if defined(ZEPH_HAVE_ZLIB)

int32_t InflateGzip(const uint8_t *data, size_t size, size_t limit, std::vector<uint8_t> *out, std::string *why) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {  // 16: a gzip wrapper
        *why = "cannot start zlib";
        return ZEPH_RENDER_ERR_MEMORY;
    }
    out->clear();
    uint8_t chunk[1 << 16];
    const uint8_t *next = data;
    size_t left = size;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (z.avail_in == 0) {
            // avail_in is a uInt, narrower than size_t on 64-bit platforms, so input goes in by at
            // most 1 GiB at a time: 2.5 GiB takes turns of 1, 1 and 0.5.
            const size_t take = left < (1u << 30) ? left : (1u << 30);
            z.next_in = const_cast<Bytef *>(next);
            z.avail_in = static_cast<uInt>(take);
            next += take;
            left -= take;
        }
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        const size_t produced = sizeof chunk - z.avail_out;
        // Checked before the chunk is appended, so *out never grows past the limit, however far
        // the stream expands.
        if (out->size() + produced > limit) {
            inflateEnd(&z);
            *why = "the gzip stream inflates to more than " + std::to_string(limit >> 20) + " MiB";
            return ZEPH_RENDER_ERR_SIZE;
        }
        out->insert(out->end(), chunk, chunk + produced);
        // Nothing came out and no input is left, so another turn could not get further. The status
        // stays Z_OK, which the test after the loop reports as damaged or truncated.
        if (status == Z_OK && produced == 0 && z.avail_in == 0 && left == 0) break;  // cut short
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) {
        *why = status == Z_MEM_ERROR ? "no memory to inflate the gzip stream" : "a damaged or truncated gzip stream";
        return status == Z_MEM_ERROR ? ZEPH_RENDER_ERR_MEMORY : ZEPH_RENDER_ERR_DAMAGED;
    }
    return ZEPH_RENDER_OK;
}

#else

// The same signature without zlib, so callers build unchanged and get the reason at run time.
int32_t InflateGzip(const uint8_t *, size_t, size_t, std::vector<uint8_t> *, std::string *why) {
    *why = "gzip-compressed metafile, and this build has no zlib";
    return ZEPH_RENDER_ERR_UNSUPPORTED;
}

#endif
