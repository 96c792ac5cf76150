// CreateEmfPalette: the EMF's own palette, realised while it plays, and the
// bits-per-pixel class that the palette's size stands for.
#include <cstddef>
#include <cstdint>

#include "read/load.h"
#include "zephcore.h"

namespace {

constexpr uint32_t kTrueColourEntries = 0x1000000u;

}  // namespace

int32_t EmfPaletteClass(uint32_t n) {
    switch (n) {
        case 2: return 1;
        case 4: return 2;
        case 16: return 4;
        case 256: return 8;
        case kTrueColourEntries: return 24;
        default: return 32;  // 0, the error value, and every other count
    }
}

HPALETTE CreateEmfPalette(HENHMETAFILE emf, FltLoadRequest *request) {
    const uint32_t n = GetEnhMetaFilePaletteEntries(emf, 0, nullptr);
    HPALETTE palette = nullptr;
    if (n >= 1 && n <= 255) {
        // LOGPALETTE: palVersion, palNumEntries, then n PALETTEENTRY values.
        const size_t bytes = offsetof(LOGPALETTE, palPalEntry) + size_t{n} * sizeof(PALETTEENTRY);
        auto *logical = static_cast<LOGPALETTE *>(HostAlloc(static_cast<int32_t>(bytes)));
        if (!logical) {
            OutputDebugStringA("Unable to allocate memory for LOGPALETTE\r\n");
            return nullptr;
        }
        logical->palVersion = 0x300;
        logical->palNumEntries = static_cast<WORD>(n);
        if (GetEnhMetaFilePaletteEntries(emf, n, logical->palPalEntry) == n)
            palette = CreatePalette(logical);
        else
            OutputDebugStringA("GetEnhMetaFilePaletteEntries failed\r\n");
        HostFree(logical);
    }
    request->Info->BitsPerPixel = EmfPaletteClass(n);
    return palette;
}
