// The host kernel's own fields of a HostBitmap.  They live in the reserved
// bytes from offset 0x4C, which the module never touches, and are moved in
// and out with memcpy: the record is byte-packed and may sit at any address.
#pragma once
#include <cstdint>
#include <cstring>

#include "zephwmf.h"

namespace zephhost {

// Marks a record that HostBitmapInit described.
constexpr uint32_t kBitmapMagic = 0x4D42485Au;  // "ZHBM"

// Budgets: the largest bitmap the kernel will give storage to.
constexpr int32_t kMaxBitmapDimension = 1 << 20;
constexpr uint64_t kMaxBitmapBytes = uint64_t{1} << 30;

struct HostBitmapPrivate {
    uint32_t magic;
    int32_t locks;
    uint8_t *pixels;     // row 0 (the bottom row) first; null without storage
    void *storage;       // what owns the pixels, for the storage functions
    uint64_t byteCount;  // BytesPerLine * Height of the storage
    bool dibSection;     // storage is an HBITMAP (a DIB section), not heap memory
};

static_assert(sizeof(HostBitmapPrivate) <= sizeof(HostBitmap::HostReserved4),
              "private fields fit in the reserved bytes");

inline HostBitmapPrivate LoadPrivate(const HostBitmap *bitmap) {
    HostBitmapPrivate p;
    std::memcpy(&p, bitmap->HostReserved4, sizeof p);
    return p;
}

inline void StorePrivate(HostBitmap *bitmap, const HostBitmapPrivate &p) {
    std::memcpy(bitmap->HostReserved4, &p, sizeof p);
}

// True when the record was described by HostBitmapInit.
inline bool IsDescribed(const HostBitmap *bitmap) {
    return bitmap && LoadPrivate(bitmap).magic == kBitmapMagic;
}

}  // namespace zephhost
