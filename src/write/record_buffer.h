// A bounded little-endian writer over a caller's buffer.  A value that would
// not fit is dropped and marks the buffer overflowed, so assembling a record
// can never write past the buffer; the writers check Ok() before sending.
#pragma once
#include <cstdint>

struct RecordBuffer {
    uint8_t *Data;
    uint32_t Capacity;
    uint32_t Size;
    bool Overflow;
};

inline RecordBuffer MakeRecordBuffer(uint8_t *data, uint32_t capacity) {
    return RecordBuffer{data, capacity, 0, false};
}

inline bool RecordRoom(RecordBuffer *buffer, uint32_t count) {
    if (buffer->Overflow || count > buffer->Capacity - buffer->Size) {
        buffer->Overflow = true;
        return false;
    }
    return true;
}

inline void PutU8(RecordBuffer *buffer, uint32_t value) {
    if (!RecordRoom(buffer, 1)) return;
    buffer->Data[buffer->Size++] = static_cast<uint8_t>(value);
}

// 16-bit fields take the low 16 bits of their value.
inline void PutU16(RecordBuffer *buffer, uint32_t value) {
    if (!RecordRoom(buffer, 2)) return;
    buffer->Data[buffer->Size++] = static_cast<uint8_t>(value);
    buffer->Data[buffer->Size++] = static_cast<uint8_t>(value >> 8);
}

inline void PutU32(RecordBuffer *buffer, uint32_t value) {
    if (!RecordRoom(buffer, 4)) return;
    buffer->Data[buffer->Size++] = static_cast<uint8_t>(value);
    buffer->Data[buffer->Size++] = static_cast<uint8_t>(value >> 8);
    buffer->Data[buffer->Size++] = static_cast<uint8_t>(value >> 16);
    buffer->Data[buffer->Size++] = static_cast<uint8_t>(value >> 24);
}

// Overwrites a 32-bit field already in the buffer (the header images carry
// running totals).
inline void SetU32At(RecordBuffer *buffer, uint32_t offset, uint32_t value) {
    if (offset > buffer->Size || buffer->Size - offset < 4) {
        buffer->Overflow = true;
        return;
    }
    uint8_t *p = buffer->Data + offset;
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

inline void SetU16At(RecordBuffer *buffer, uint32_t offset, uint32_t value) {
    if (offset > buffer->Size || buffer->Size - offset < 2) {
        buffer->Overflow = true;
        return;
    }
    buffer->Data[offset] = static_cast<uint8_t>(value);
    buffer->Data[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline bool RecordOk(const RecordBuffer *buffer) { return !buffer->Overflow; }
