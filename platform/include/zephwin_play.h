/*
 * zephwin_play.h - drawing state of the platform stand-in that has no
 * Windows counterpart, set by its own metafile players.
 */
#ifndef ZEPHWIN_PLAY_H
#define ZEPHWIN_PLAY_H

#if !defined(_WIN32)
#include "zephwin_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The graphics mode the text record being drawn was made in.  An EMF plays
 * in GM_ADVANCED; while this is GM_COMPATIBLE, text drawn on `dc` is laid
 * out as compatible-mode text (upright under a mirroring transform, grey
 * levels picked at its size on the device).  0 (the default) and
 * GM_ADVANCED leave text to the DC's own graphics mode.  Returns the value
 * it replaces, 0 for a handle that is no DC. */
ZWAPI int WINAPI ZephSetTextRecordMode(HDC dc, int mode);

#ifdef __cplusplus
}
#endif
#endif /* !_WIN32 */

#endif /* ZEPHWIN_PLAY_H */
