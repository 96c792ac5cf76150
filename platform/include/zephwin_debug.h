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

#ifdef __cplusplus
}
#endif
#endif /* !_WIN32 */

#endif /* ZEPHWIN_DEBUG_H */
