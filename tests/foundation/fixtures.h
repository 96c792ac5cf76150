// Metafile headers and records as bytes, for the probe and fltInfo tests.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "temp_file.h"
#include "wmf_format.h"

namespace foundation_test {

struct EmfHeaderFields {
    int32_t frameLeft = 0, frameTop = 0, frameRight = 2540, frameBottom = 2540;
    int32_t deviceCx = 1280, deviceCy = 1024;
    int32_t millimetresCx = 320, millimetresCy = 256;
    uint32_t nSize = 100;
    uint32_t nVersion = 0x00010000;
    uint32_t nBytes = 100;
    uint32_t iType = 1;
    uint32_t dSignature = 0x464D4520;  // " EMF"
};

// The first 100 bytes of an EMF: ENHMETAHEADER up to bOpenGL.
inline std::vector<uint8_t> EmfHeader(const EmfHeaderFields &s) {
    Bytes b;
    b.u32(s.iType).u32(s.nSize);
    b.i32(0).i32(0).i32(100).i32(100);  // rclBounds
    b.i32(s.frameLeft).i32(s.frameTop).i32(s.frameRight).i32(s.frameBottom);
    b.u32(s.dSignature).u32(s.nVersion).u32(s.nBytes);
    b.u32(1).u16(1).u16(0);           // nRecords, nHandles, sReserved
    b.u32(0).u32(0).u32(0);           // nDescription, offDescription, nPalEntries
    b.i32(s.deviceCx).i32(s.deviceCy).i32(s.millimetresCx).i32(s.millimetresCy);
    b.u32(0).u32(0).u32(0);           // cbPixelFormat, offPixelFormat, bOpenGL
    return b.v;
}

// The 22-byte placeable header.
inline std::vector<uint8_t> Placeable(int16_t left, int16_t top, int16_t right, int16_t bottom,
                                      uint16_t inch, uint32_t key = 0x9AC6CDD7u) {
    Bytes b;
    b.u32(key).u16(0).i16(left).i16(top).i16(right).i16(bottom).u16(inch).u32(0).u16(0);
    return b.v;
}

// The 18-byte METAHEADER.
inline std::vector<uint8_t> MetaHeader(uint32_t mtSize = 12, uint16_t version = 0x0300,
                                       uint16_t headerSize = 9) {
    Bytes b;
    b.u16(1).u16(headerSize).u16(version).u32(mtSize).u16(0).u32(5).u16(0);
    return b.v;
}

// A WMF record with 16-bit parameters; rdSize counts words, head included,
// unless given.
inline std::vector<uint8_t> Record(uint16_t function, std::initializer_list<int32_t> params,
                                   int64_t rdSize = -1) {
    Bytes b;
    b.u32(rdSize >= 0 ? static_cast<uint32_t>(rdSize) : static_cast<uint32_t>(3 + params.size()));
    b.u16(function);
    for (int32_t p : params) b.i16(p);
    return b.v;
}

inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace foundation_test
