// Bounded views of metafile records, shared by the WMF and EMF players.
//
// A player walks a metafile as a sequence of records.  Each record is split
// off through `TakeRecord`, which checks the declared size against what is
// left, and is then decoded through a `RecordView` that can only see the
// record's own bytes: reads past its end yield zero and set `overrun`, so a
// decoder can read every field it wants and then ask whether the record was
// long enough, without touching the next record or the end of the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "le_cursor.h"
#include "util/limits.h"

namespace zeph {

// Random-access little-endian reads inside one record.  Offsets are byte
// offsets from the start of the record (its header included), as the record
// layouts of both formats are documented.
struct RecordView {
    ByteView bytes;
    mutable bool overrun = false;

    RecordView() = default;
    explicit RecordView(ByteView view) : bytes(view) {}

    size_t size() const { return bytes.size; }
    // True when `length` bytes from `offset` lie inside the record.
    bool has(uint64_t offset, uint64_t length) const {
        return offset <= bytes.size && length <= bytes.size - offset;
    }

    uint8_t u8(uint64_t offset) const {
        if (offset >= bytes.size) {
            overrun = true;
            return 0;
        }
        return bytes.data[offset];
    }
    uint16_t u16(uint64_t offset) const {
        if (!has(offset, 2)) {
            overrun = true;
            return 0;
        }
        return LoadU16Le(bytes.data + offset);
    }
    int16_t i16(uint64_t offset) const { return static_cast<int16_t>(u16(offset)); }
    uint32_t u32(uint64_t offset) const {
        if (!has(offset, 4)) {
            overrun = true;
            return 0;
        }
        return LoadU32Le(bytes.data + offset);
    }
    int32_t i32(uint64_t offset) const { return static_cast<int32_t>(u32(offset)); }
    float f32(uint64_t offset) const {
        uint32_t bits = u32(offset);
        float value;
        static_assert(sizeof value == sizeof bits);
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // The bytes from `offset` for `length` bytes, cut to what the record holds
    // (sets `overrun` when it had to cut).
    ByteView sub(uint64_t offset, uint64_t length) const {
        if (!has(offset, length)) overrun = true;
        return SubView(bytes, offset, length);
    }
    // The bytes from `offset` to the end of the record.
    ByteView tail(uint64_t offset) const {
        if (offset > bytes.size) {
            overrun = true;
            return ByteView{bytes.data ? bytes.data + bytes.size : nullptr, 0};
        }
        return ByteView{bytes.data + offset, bytes.size - static_cast<size_t>(offset)};
    }
    // A sequential cursor over the record from `offset`.
    LeCursor cursor(uint64_t offset) const { return LeCursor(tail(offset)); }
};

// Splits one record of `declaredBytes` off `file` at `pos`.  False when the
// record would run past the end of the file (or `declaredBytes` is below
// `headerBytes`, the smallest record the format has); the caller decides
// whether that ends the walk.
inline bool TakeRecord(ByteView file, uint64_t pos, uint64_t declaredBytes, uint64_t headerBytes,
                       RecordView *out) {
    if (declaredBytes < headerBytes) return false;
    if (pos > file.size || declaredBytes > file.size - pos) return false;
    *out = RecordView(ByteView{file.data + pos, static_cast<size_t>(declaredBytes)});
    return true;
}

// Count of `elementBytes`-sized elements starting at `offset` that the record
// really holds, at most `declared`.  Decoders use it to clamp a count field
// before they allocate.
inline uint64_t ElementsThatFit(const RecordView &record, uint64_t offset, uint64_t elementBytes,
                                uint64_t declared) {
    if (elementBytes == 0 || offset > record.size()) return 0;
    uint64_t fit = (record.size() - offset) / elementBytes;
    return declared < fit ? declared : fit;
}

// True when `count` elements of `elementBytes` from `offset` lie inside the
// record (the product checked in 64 bits).
inline bool ElementsFit(const RecordView &record, uint64_t offset, uint64_t count,
                        uint64_t elementBytes) {
    uint64_t bytes;
    if (!CheckedMul(count, elementBytes, &bytes)) return false;
    return record.has(offset, bytes);
}

}  // namespace zeph
