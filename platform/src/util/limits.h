// Budgets of the platform stand-in, in one place.  Hostile metafiles meet
// these before anything is allocated; the defaults are generous enough for
// every real picture seen so far.
#pragma once
#include <cstdint>

namespace zeph {

struct PlatformLimits {
    // Largest bitmap (DIB, DIB section, pattern) in pixels: 256 MiB as 32-bit pixels.
    static constexpr uint64_t kMaxBitmapPixels = uint64_t{1} << 26;
    // Largest width or height of a bitmap.
    static constexpr int32_t kMaxBitmapDimension = 1 << 20;
    // Most vertices and mesh elements in one gradient fill.
    static constexpr uint64_t kMaxGradientVertices = uint64_t{1} << 20;
    // Largest block of global memory (GlobalAlloc): 1 GiB.
    static constexpr uint64_t kMaxGlobalBytes = uint64_t{1} << 30;
};

// a * b into *out, false on overflow of 64 bits.
inline bool CheckedMul(uint64_t a, uint64_t b, uint64_t *out) {
    if (a != 0 && b > UINT64_MAX / a) return false;
    *out = a * b;
    return true;
}

// a + b into *out, false on overflow of 64 bits.
inline bool CheckedAdd(uint64_t a, uint64_t b, uint64_t *out) {
    if (b > UINT64_MAX - a) return false;
    *out = a + b;
    return true;
}

}  // namespace zeph
