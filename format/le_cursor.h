// Little-endian reads over untrusted bytes, for every reader of both formats.
// Values are assembled with shifts, never by casting file bytes to
// structures.  A read past the end yields zero and marks the cursor as
// overrun, so a decoder can finish its record and then ask whether the
// record was long enough.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zeph {

// The value of the bytes at `p` (which the caller has checked are there).
inline uint16_t LoadU16Le(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32Le(const uint8_t *p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

struct ByteView {
    const uint8_t *data = nullptr;
    size_t size = 0;
};

inline ByteView MakeByteView(const void *data, size_t size) {
    return ByteView{static_cast<const uint8_t *>(data), data ? size : 0};
}

// The part of `view` from `offset` for `length` bytes, cut to what exists.
inline ByteView SubView(ByteView view, uint64_t offset, uint64_t length) {
    if (offset >= view.size) return ByteView{view.data ? view.data + view.size : nullptr, 0};
    uint64_t left = view.size - offset;
    return ByteView{view.data + offset, static_cast<size_t>(length < left ? length : left)};
}

struct LeCursor {
    const uint8_t *data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool overrun = false;

    LeCursor() = default;
    explicit LeCursor(ByteView view) : data(view.data), size(view.size) {}
    LeCursor(const void *bytes, size_t length)
        : data(static_cast<const uint8_t *>(bytes)), size(bytes ? length : 0) {}

    size_t remaining() const { return pos < size ? size - pos : 0; }
    bool ok() const { return !overrun; }

    uint8_t u8() {
        if (pos >= size) {
            overrun = true;
            return 0;
        }
        return data[pos++];
    }
    uint16_t u16le() {
        if (remaining() < 2) {
            uint16_t lo = u8();
            uint16_t hi = u8();
            return static_cast<uint16_t>(lo | (hi << 8));
        }
        uint16_t v = LoadU16Le(data + pos);
        pos += 2;
        return v;
    }
    int16_t i16le() { return static_cast<int16_t>(u16le()); }
    uint32_t u32le() {
        if (remaining() < 4) {
            uint32_t lo = u16le();
            uint32_t hi = u16le();
            return lo | (hi << 16);
        }
        uint32_t v = LoadU32Le(data + pos);
        pos += 4;
        return v;
    }
    int32_t i32le() { return static_cast<int32_t>(u32le()); }

    bool skip(uint64_t n) {
        if (n > remaining()) {
            pos = size;
            overrun = true;
            return false;
        }
        pos += static_cast<size_t>(n);
        return true;
    }
    // Moves to an absolute offset; beyond the end counts as an overrun.
    bool seek(uint64_t offset) {
        if (offset > size) {
            pos = size;
            overrun = true;
            return false;
        }
        pos = static_cast<size_t>(offset);
        return true;
    }
    // A bounded view of the next `n` bytes (cut to what is left); the cursor moves past them.
    ByteView take(uint64_t n) {
        ByteView v = SubView(ByteView{data, size}, pos, n);
        skip(n);
        return v;
    }
};

}  // namespace zeph
