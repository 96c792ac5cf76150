// Budgets of the platform stand-in, in one place.  Hostile metafiles meet
// these before anything is allocated; the defaults are generous enough for
// every real picture seen so far.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zeph {

struct PlatformLimits {
    // Largest bitmap (DIB, DIB section, pattern) in pixels: 512 MiB as 32-bit
    // pixels.  Office pictures of 10800 x 7800 pixels at 96 dpi are real.
    static constexpr uint64_t kMaxBitmapPixels = uint64_t{1} << 27;
    // A DIB carried in a record with fewer bits than its header describes is
    // drawn over zeros, as the platform reads on past the record into what
    // follows (mostly zeros or small numbers), when the missing part is no
    // larger than the part present or than this allowance; beyond that only
    // the rows present are drawn.
    static constexpr uint64_t kDibPadAllowance = uint64_t{1} << 20;
    // Most bytes a player copies for one DIB out of a record (the bits padded
    // up to what the header describes).  The bits a record holds need no
    // copy; a hostile header claiming a large bitmap over a few bytes costs
    // no more than its rows present.
    static constexpr uint64_t kMaxDibCopyBytes = uint64_t{1} << 28;
    // Largest width or height of a bitmap.
    static constexpr int32_t kMaxBitmapDimension = 1 << 20;
    // Most vertices and mesh elements in one gradient fill.
    static constexpr uint64_t kMaxGradientVertices = uint64_t{1} << 20;
    // Largest block of global memory (GlobalAlloc): 1 GiB.
    static constexpr uint64_t kMaxGlobalBytes = uint64_t{1} << 30;
    // Device coordinates beyond this are clamped: the platform's coordinate
    // space is 27 bits wide, so transformed geometry stays in 32-bit arithmetic.
    static constexpr int32_t kMaxCoordinate = (1 << 27) - 1;
    // Largest drawing surface (DIB section, device bitmap) in bytes: the
    // pictures a host renders reach 10200 x 13200 pixels at 24 bits.
    static constexpr uint64_t kMaxSurfaceBytes = uint64_t{1} << 30;
    // Most points in one polygon, polyline or bezier call (after flattening).
    static constexpr uint64_t kMaxPoints = uint64_t{1} << 22;
    // Most polygons in one poly-polygon call.
    static constexpr uint64_t kMaxPolygons = uint64_t{1} << 20;
    // Most rectangles of one region.
    static constexpr uint64_t kMaxRegionRects = uint64_t{1} << 22;
    // Deepest SaveDC stack.
    static constexpr size_t kMaxSavedDcs = 4096;
    // Most live graphics objects (pens, brushes, regions, DCs, ...).
    static constexpr size_t kMaxGdiObjects = 1 << 20;
    // Most entries of a logical palette (the format's own field is 16 bits).
    static constexpr uint32_t kMaxPaletteEntries = 65535;
    // Most entries of a user pen style.
    static constexpr uint32_t kMaxStyleEntries = 16;
    // Most pixels one flood fill may visit.
    static constexpr uint64_t kMaxFloodPixels = uint64_t{1} << 26;
    // Defaults of the playback budgets below (PlaybackLimits).
    static constexpr uint64_t kWorkPerPixel = 64;
    static constexpr uint64_t kWorkBase = uint64_t{1} << 24;
    static constexpr uint64_t kSavedStateBytes = uint64_t{64} << 20;
    static constexpr uint64_t kMemoryBytes = uint64_t{192} << 20;
};

// Budgets of a playback that the host may change (ZephSetPlaybackLimits in
// zephwin_debug.h) before it plays; 0 turns one off.
struct PlaybackLimits {
    // Work one playback may do (see util/work_budget.h): this much per pixel
    // of the surface it draws on, plus a base for any surface.  A unit is
    // about a pixel painted; once it is spent the remaining records are
    // skipped.
    uint64_t workPerPixel = PlatformLimits::kWorkPerPixel;
    uint64_t workBase = PlatformLimits::kWorkBase;
    // Bytes the saved states of one DC may hold (clip and meta regions and
    // open paths included): SaveDC fails beyond it, as it does past
    // kMaxSavedDcs levels.
    uint64_t savedStateBytes = PlatformLimits::kSavedStateBytes;
    // Bytes the large containers of one playback may hold at once (see
    // util/memory_budget.h): regions, paths, edge tables, decoded DIBs,
    // patterns, bitmaps, glyph masks, scratch rows.  An allocation past it
    // fails, and with it the call that made it.  The surface drawn on is
    // not counted.
    uint64_t memoryBytes = PlatformLimits::kMemoryBytes;
};

// The budgets in force (process-wide).
const PlaybackLimits &CurrentPlaybackLimits();
void SetPlaybackLimits(const PlaybackLimits &limits);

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
