// RenderEmf and RenderWmf: play the metafile into a white 24-bit working
// bitmap of the kernel's, through the DC the kernel gives for it.
#include <cstdint>

#include "read/load.h"
#include "zephcore.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// Window and viewport for the playback: the logical picture onto the
// bitmap's pixels, with no previous values asked for.
void SetUpMapping(HDC dc, int32_t originX, int32_t originY, int32_t extentX, int32_t extentY,
                  int32_t width, int32_t height) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, originX, originY, nullptr);
    SetWindowExtEx(dc, extentX, extentY, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetViewportExtEx(dc, width, height, nullptr);
    SetStretchBltMode(dc, COLORONCOLOR);
}

void WriteResolution(HostBitmap *bitmap, int32_t resolution) {
    bitmap->YResolution = resolution;
    bitmap->XResolution = resolution;
}

}  // namespace

int32_t RenderEmf(FltLoadRequest *request, HENHMETAFILE emf, HGLOBAL block,
                  const EmfHeaderProbe *probe) {
    // A working record that cannot be allocated is reported as a format
    // error, not FLT_FAILURE: hosts have always seen -9 for it.
    // FLT_ERR_FORMAT, as for an EMF.
    auto *working = static_cast<HostBitmap *>(HostAlloc(HOST_BITMAP_SIZE));
    if (!working) {
        GlobalFree(block);
        DeleteEnhMetaFile(emf);
        return FLT_ERR_FORMAT;
    }
    HPALETTE palette = CreateEmfPalette(emf, request);
    HostBitmap *bitmap = request->Bitmap;
    HostBitmapInit(working, bitmap->Width, bitmap->Height, 24);
    bitmap->Order = 1;
    working->Order = bitmap->Order;
    const int32_t allocated = HostBitmapAllocate(working, 1);
    if (allocated != 1) {
        HostFree(working);
        GlobalFree(block);
        DeleteEnhMetaFile(emf);
        if (palette) DeleteObject(palette);
        return allocated;
    }
    WriteResolution(bitmap, request->Resolution != 0 ? request->Resolution : probe->XResolution);
    HostBitmapFill(working, kWhite);
    HDC dc = static_cast<HDC>(HostBitmapGetDC(working));
    if (!dc) {
        HostBitmapFree(working);
        HostFree(working);
        GlobalFree(block);
        DeleteEnhMetaFile(emf);
        if (palette) DeleteObject(palette);
        return FLT_FAILURE;
    }
    const int32_t width = working->Width, height = working->Height;
    SetUpMapping(dc, 0, 0, width, height, width, height);
    HPALETTE replaced = nullptr;
    if (palette) {
        replaced = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    // The picture's frame is stretched over the whole bitmap.
    const RECT frame = {0, 0, width, height};
    PlayEnhMetaFile(dc, emf, &frame);
    if (palette) {
        SelectPalette(dc, replaced, FALSE);
        DeleteObject(palette);
    }
    DeleteEnhMetaFile(emf);
    GlobalFree(block);
    HostBitmapReleaseDC(dc);
    return DeliverRows(request, working);
}

int32_t RenderWmf(FltLoadRequest *request, HMETAFILE wmf, HGLOBAL block,
                  const WmfHeaderProbe *probe) {
    auto *working = static_cast<HostBitmap *>(HostAlloc(HOST_BITMAP_SIZE));
    if (!working) {
        GlobalFree(block);
        DeleteMetaFile(wmf);
        return FLT_ERR_FORMAT;
    }
    HostBitmap *bitmap = request->Bitmap;
    HostBitmapInit(working, probe->Width, probe->Height, 24);
    bitmap->Order = 1;
    working->Order = bitmap->Order;
    const int32_t allocated = HostBitmapAllocate(working, 1);
    if (allocated != 1) {
        HostFree(working);
        GlobalFree(block);
        DeleteMetaFile(wmf);
        return allocated;
    }
    // A placeable file whose own records set the scale (a mapping mode of
    // fixed units, or a viewport extent) keeps the resolution of its header.
    const bool ownScale = (probe->Flags & WMF_FLAG_PLACEABLE) &&
                          (probe->Flags & (WMF_FLAG_OTHER_MAPMODE | WMF_FLAG_VIEWPORT_EXT));
    WriteResolution(bitmap, (request->Resolution == 0 || ownScale) ? probe->Inch : request->Resolution);
    HostBitmapFill(working, kWhite);
    HDC dc = static_cast<HDC>(HostBitmapGetDC(working));
    if (!dc) {
        HostBitmapFree(working);
        HostFree(working);
        GlobalFree(block);
        DeleteMetaFile(wmf);
        return FLT_FAILURE;
    }
    SetUpMapping(dc, probe->OriginX, probe->OriginY, probe->ExtentX, probe->ExtentY, probe->Width,
                 probe->Height);
    PlayMetaFile(dc, wmf);
    DeleteMetaFile(wmf);
    GlobalFree(block);
    HostBitmapReleaseDC(dc);
    return DeliverRows(request, working);
}
