// Device-independent bitmaps written as bytes for the bitmap tests.
#pragma once
#include <cstdint>
#include <vector>

namespace zeph::dibtest {

using Bytes = std::vector<uint8_t>;

// Appends integers to a byte vector low byte first, so tests can spell out bitmap headers the same
// way on any host.
inline void Put16(Bytes &b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void Put32(Bytes &b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// BITMAPINFOHEADER.
inline Bytes InfoHeader(int32_t w, int32_t h, uint16_t bpp, uint32_t comp = 0, uint32_t clrUsed = 0,
                        uint32_t sizeImage = 0) {
    Bytes b;
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(w));
    // A negative height keeps its two's complement bits, so -2 is written as FE FF FF FF.
    Put32(b, static_cast<uint32_t>(h));
    Put16(b, 1);
    Put16(b, bpp);
    Put32(b, comp);
    Put32(b, sizeImage);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, clrUsed);
    Put32(b, 0);
    return b;
}

}  // namespace zeph::dibtest
