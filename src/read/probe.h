// Header probes: decide from the first bytes of an open file whether it is
// an Enhanced Metafile or a Windows Metafile, and work out its geometry.
#pragma once
#include <cstdint>
#include "zephwmf.h"

#define WMF_FLAG_MM_TEXT 1u
#define WMF_FLAG_OTHER_MAPMODE 2u
#define WMF_FLAG_VIEWPORT_EXT 4u
#define WMF_FLAG_PLACEABLE 8u

struct EmfHeaderProbe {
    int32_t Width;
    int32_t Height;
    int32_t XResolution;
    int32_t YResolution;
    int32_t StartPosition;
    uint32_t FileSize;
};

struct WmfHeaderProbe {
    int32_t OriginX;
    int32_t OriginY;
    int32_t ExtentX;
    int32_t ExtentY;
    int32_t Width;
    int32_t Height;
    int32_t Inch;
    int32_t StartPosition;
    uint32_t FileSize;
    uint32_t Flags;
};

int32_t ProbeEmfHeader(int32_t file, EmfHeaderProbe *probe);
int32_t ProbeWmfHeader(int32_t file, int32_t resolution, WmfHeaderProbe *probe);
