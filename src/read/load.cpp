// fltLoad: open and probe the file, read the metafile whole, make a GDI
// metafile handle of it and hand that to the raster renderer or, when the
// host passes no bitmap, to the vector engine.
#include <cstdint>

#include "read/load.h"
#include "read/probe.h"
#include "vector/vector_bridge.h"
#include "zephcore.h"
#include "zephwin.h"
#include "zephwmf.h"

namespace {

constexpr int32_t kOpenFlags = HOST_O_BINARY | HOST_O_RDONLY;  // 0x8000
constexpr int32_t kOpenPermission = HOST_S_IREAD;             // 0x100

int32_t LoadEmf(FltLoadRequest *request, int32_t file, const EmfHeaderProbe *probe) {
    MetafileBits bits;
    int32_t result = ReadMetafileBits(file, probe->StartPosition, probe->FileSize, METAFILE_EMF, &bits);
    if (result != FLT_SUCCESS) return result;
    HostFileClose(file);
    HENHMETAFILE emf = SetEnhMetaFileBits(bits.length, bits.bytes);
    GlobalUnlock(bits.block);
    if (!emf) {
        GlobalFree(bits.block);
        return FLT_ERR_FORMAT;
    }
    if (!request->Bitmap) {
        result = VectorLoadEmf(request, emf);
        DeleteEnhMetaFile(emf);
        GlobalFree(bits.block);
        return result;
    }
    return RenderEmf(request, emf, bits.block, probe);
}

int32_t LoadWmf(FltLoadRequest *request, int32_t file, const WmfHeaderProbe *probe) {
    MetafileBits bits;
    int32_t result = ReadMetafileBits(file, probe->StartPosition, probe->FileSize, METAFILE_WMF, &bits);
    if (result != FLT_SUCCESS) return result;
    HostFileClose(file);
    // Only when the probe saw MM_TEXT among the first records, placeable
    // header or not.
    if (probe->Flags & WMF_FLAG_MM_TEXT) PatchWmfMapModes(bits.bytes, bits.length);
    HMETAFILE wmf = SetMetaFileBitsEx(bits.length, bits.bytes);
    GlobalUnlock(bits.block);
    if (!wmf) {
        GlobalFree(bits.block);
        return FLT_ERR_FORMAT;
    }
    if (!request->Bitmap) {
        result = VectorLoadWmf(request, wmf);
        GlobalFree(bits.block);
        DeleteMetaFile(wmf);
        return result;
    }
    return RenderWmf(request, wmf, bits.block, probe);
}

}  // namespace

extern "C" FLT_EXPORT int32_t FLT_CALL fltLoad(FltLoadRequest *request) {
    // A host that passes no request gets a failure rather than a crash, as
    // from fltInfo and fltSave.
    if (!request) return FLT_FAILURE;
    // The file cannot be opened: the same result as a failed first read.
    const int32_t file = HostFileOpen(request->FileName, kOpenFlags, kOpenPermission);
    if (file < 0) return FLT_ERR_READ;

    EmfHeaderProbe emf;
    if (ProbeEmfHeader(file, &emf) == FLT_SUCCESS) return LoadEmf(request, file, &emf);

    // Whatever the EMF probe said, a read error included, the WMF probe
    // decides.
    WmfHeaderProbe wmf;
    const int32_t result = ProbeWmfHeader(file, request->Resolution, &wmf);
    if (result != FLT_SUCCESS) {
        HostFileClose(file);
        return result;
    }
    return LoadWmf(request, file, &wmf);
}
