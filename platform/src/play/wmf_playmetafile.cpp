// PlayMetaFile over the bytes a metafile handle holds.
#include <new>

#include "metafile/handles.h"
#include "play/wmf_player.h"
#include "util/work_budget.h"

extern "C" ZWAPI BOOL WINAPI PlayMetaFile(HDC dc, HMETAFILE metafile) try {
    zeph::MetafileBytes bytes;
    if (!dc || !zeph::GetWmfBytes(metafile, &bytes)) return FALSE;
    zeph::PlaybackWork work(zeph::SurfacePixelsOf(dc));
    return zeph::PlayWmfBytes(dc, bytes.data, bytes.size) ? TRUE : FALSE;
} catch (const std::bad_alloc &) {
    return FALSE;  // out of memory: the call fails
}
