/*
 * zephwin_debug.h - hooks of the platform stand-in that have no Windows
 * counterpart.  Only for tests and tools on systems other than Windows.
 */
#ifndef ZEPHWIN_DEBUG_H
#define ZEPHWIN_DEBUG_H

#if !defined(_WIN32)
#include "zephwin_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Receives every text sent to OutputDebugStringA, in the calling thread,
 * before the text would go to standard error.  A null sink removes it.
 * Standard error gets the text only when ZEPH_DEBUG_OUTPUT=1. */
typedef void (*ZephDebugOutputSink)(const char *text, void *context);
ZWAPI void ZephSetDebugOutputSink(ZephDebugOutputSink sink, void *context);

/* Number of metafile handles (HMETAFILE and HENHMETAFILE together) that
 * have been made and not yet deleted. */
ZWAPI size_t ZephLiveMetafileHandles(void);

/* Number of graphics objects (pens, brushes, regions, DCs, ..., stock
 * objects included) that have a handle. */
ZWAPI size_t ZephLiveGdiObjects(void);

/* Budgets of every later playback (PlayMetaFile, PlayEnhMetaFile); 0 turns
 * one off.  Work is counted in units of about a pixel painted: a playback
 * may do WorkPerPixel per pixel of the surface it draws on plus WorkBase,
 * after which its remaining records are skipped.  SavedStateBytes bounds
 * what SaveDC keeps for one DC.  MemoryBytes bounds what the large
 * allocations of one playback (regions, paths, decoded bitmaps, patterns,
 * glyph masks, scratch rows) hold at once: the call whose allocation would
 * pass it fails, and its record is skipped. */
typedef struct ZephPlaybackLimits {
    uint64_t WorkPerPixel;
    uint64_t WorkBase;
    uint64_t SavedStateBytes;
    uint64_t MemoryBytes;
} ZephPlaybackLimits;
ZWAPI void ZephGetPlaybackLimits(ZephPlaybackLimits *out);
ZWAPI void ZephSetPlaybackLimits(const ZephPlaybackLimits *limits);

#ifdef __cplusplus
}
#endif
#endif /* !_WIN32 */

#endif /* ZEPHWIN_DEBUG_H */
