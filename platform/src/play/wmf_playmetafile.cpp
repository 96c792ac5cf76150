// PlayMetaFile over the bytes a metafile handle holds.
#include "metafile/handles.h"
#include "play/wmf_player.h"
#include "util/work_budget.h"

extern "C" ZWAPI BOOL WINAPI PlayMetaFile(HDC dc, HMETAFILE metafile) {
    zeph::MetafileBytes bytes;
    if (!dc || !zeph::GetWmfBytes(metafile, &bytes)) return FALSE;
    zeph::PlaybackWork work(zeph::SurfacePixelsOf(dc));
    return zeph::PlayWmfBytes(dc, bytes.data, bytes.size) ? TRUE : FALSE;
}
