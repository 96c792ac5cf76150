// The module's exports: DllMain and fltInfo (fltLoad and fltSave have their
// own files).
#include <cstdint>

#include "read/probe.h"
#include "zephwin.h"
#include "zephwmf.h"

namespace {

// Bytes of the uncompressed picture: rows padded to 4 bytes times the row
// count, in unsigned 32-bit arithmetic that wraps as the host computes it.
uint32_t ImageSize(int32_t width, int32_t height, int32_t bitsPerPixel) {
    uint32_t rowBits = static_cast<uint32_t>(width) * static_cast<uint32_t>(bitsPerPixel) + 31u;
    uint32_t rowBytes = (rowBits >> 3) & ~3u;
    return rowBytes * static_cast<uint32_t>(height);
}

void FillCommon(FltImageInfo *info, int32_t format) {
    info->Format = format;
    info->RowOrder = ROW_ORDER_BOTTOM_UP;
    info->Order = 1;
    info->BitsPerPixel = 24;
    lstrcpyA(info->Compression, "None");
}

}  // namespace

extern "C" {

#if defined(_WIN32)
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif

FLT_EXPORT int32_t FLT_CALL fltInfo(FltInfoRequest *request) {
    // A host that passes no request or no record to fill gets a failure
    // rather than a crash.
    if (!request || !request->Info) return FLT_FAILURE;
    FltImageInfo *info = request->Info;

    EmfHeaderProbe emf;
    if (ProbeEmfHeader(request->FileHandle, &emf) == FLT_SUCCESS) {
        if (request->Resolution == 0) request->Resolution = emf.XResolution;
        int32_t resolution = request->Resolution;
        FillCommon(info, FLT_FORMAT_EMF);
        info->Width = MulDiv(emf.Width, resolution, emf.XResolution);
        info->Height = MulDiv(emf.Height, resolution, emf.YResolution);
        info->XResolution = emf.XResolution;
        info->YResolution = emf.YResolution;
        info->ImageSize = ImageSize(info->Width, info->Height, info->BitsPerPixel);
        return FLT_SUCCESS;
    }

    // Whatever the EMF probe said, a read error included, the WMF probe
    // decides; its result is the one reported.
    WmfHeaderProbe wmf;
    int32_t result = ProbeWmfHeader(request->FileHandle, request->Resolution, &wmf);
    if (result != FLT_SUCCESS) return result;
    FillCommon(info, FLT_FORMAT_WMF);
    info->Width = wmf.Width;
    info->Height = wmf.Height;
    info->XResolution = wmf.Inch;
    info->YResolution = wmf.Inch;
    info->ImageSize = ImageSize(info->Width, info->Height, info->BitsPerPixel);
    return FLT_SUCCESS;
}

}  // extern "C"
