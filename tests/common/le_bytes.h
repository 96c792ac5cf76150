// Little-endian bytes for test fixtures, written field by field:
//   LeBytes b; b.u32(1).u16(9).zeros(4);  then b.v holds them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zephtest {

struct LeBytes {
    std::vector<uint8_t> v;
    LeBytes &u8(uint32_t x) {
        v.push_back(static_cast<uint8_t>(x));
        return *this;
    }
    LeBytes &u16(uint32_t x) { return u8(x).u8(x >> 8); }
    LeBytes &i16(int32_t x) { return u16(static_cast<uint32_t>(x)); }
    LeBytes &u32(uint32_t x) { return u16(x).u16(x >> 16); }
    LeBytes &i32(int32_t x) { return u32(static_cast<uint32_t>(x)); }
    LeBytes &add(const std::vector<uint8_t> &b) {
        v.insert(v.end(), b.begin(), b.end());
        return *this;
    }
    LeBytes &zeros(size_t n) {
        v.insert(v.end(), n, 0);
        return *this;
    }
    size_t size() const { return v.size(); }
};

}  // namespace zephtest
