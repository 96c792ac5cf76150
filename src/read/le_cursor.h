// A little-endian cursor over bytes that came from a file.  Values are put
// together with shifts, never by casting file bytes to a structure; a read
// past the end yields zero and marks the cursor as overrun, so a decoder can
// read a whole record and then ask whether it was long enough.
#pragma once
#include <cstddef>
#include <cstdint>

struct LeCursor {
    const uint8_t *data;
    size_t size;
    size_t pos;
    bool overrun;
};

inline LeCursor MakeLeCursor(const void *data, size_t size) {
    return LeCursor{static_cast<const uint8_t *>(data), data ? size : 0, 0, false};
}

inline uint8_t ReadU8(LeCursor *c) {
    if (c->pos >= c->size) {
        c->overrun = true;
        return 0;
    }
    return c->data[c->pos++];
}

inline uint16_t ReadU16Le(LeCursor *c) {
    uint32_t lo = ReadU8(c);
    uint32_t hi = ReadU8(c);
    return static_cast<uint16_t>(lo | (hi << 8));
}

inline int16_t ReadI16Le(LeCursor *c) { return static_cast<int16_t>(ReadU16Le(c)); }

inline uint32_t ReadU32Le(LeCursor *c) {
    uint32_t b0 = ReadU8(c), b1 = ReadU8(c), b2 = ReadU8(c), b3 = ReadU8(c);
    return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

inline int32_t ReadI32Le(LeCursor *c) { return static_cast<int32_t>(ReadU32Le(c)); }

// Moves to an absolute offset; beyond the end counts as an overrun.
inline void SeekCursor(LeCursor *c, size_t offset) {
    if (offset > c->size) {
        c->pos = c->size;
        c->overrun = true;
    } else {
        c->pos = offset;
    }
}
