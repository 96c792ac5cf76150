/*
 * Holds the process-wide playback budgets in one static object, which the C++ accessors and the C
 * entry points both reach, the latter copying field by field.
 */
#include "util/limits.h"

#include "zephwin_debug.h"

namespace zeph {

namespace {

// Built on first use with the defaults, so reading before any set is valid.
PlaybackLimits &Limits() {
    static PlaybackLimits limits;
    return limits;
}

}  // namespace

const PlaybackLimits &CurrentPlaybackLimits() { return Limits(); }

void SetPlaybackLimits(const PlaybackLimits &limits) { Limits() = limits; }

}  // namespace zeph

extern "C" {

ZWAPI void ZephGetPlaybackLimits(ZephPlaybackLimits *out) {
    if (!out) return;
    const zeph::PlaybackLimits &l = zeph::CurrentPlaybackLimits();
    out->WorkPerPixel = l.workPerPixel;
    out->WorkBase = l.workBase;
    out->SavedStateBytes = l.savedStateBytes;
    out->MemoryBytes = l.memoryBytes;
}

ZWAPI void ZephSetPlaybackLimits(const ZephPlaybackLimits *limits) {
    if (!limits) return;
    // Replaces all four budgets together, so changing one means reading the current set first.
    zeph::SetPlaybackLimits(zeph::PlaybackLimits{limits->WorkPerPixel, limits->WorkBase, limits->SavedStateBytes,
                                               limits->MemoryBytes});
}

}  // extern "C"
