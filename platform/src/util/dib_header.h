// The header of a device-independent bitmap read from untrusted bytes: the
// one parser of BITMAPCOREHEADER, BITMAPINFOHEADER and its V2..V5 growths
// that the players' normaliser and the rasteriser's decoder share.
#pragma once
#include <cstdint>
#include "le_cursor.h"

namespace zeph {

enum class DibStatus {
    kOk,
    kBadHeader,    // sizes, depth or compression that no DIB has
    kUnsupported,  // a real form this platform does not draw (JPEG, PNG)
    kTooLarge,     // over the bitmap budget
    kTruncated,    // header, colour table or RLE stream ends early
};

const char *DibStatusName(DibStatus status);

// What a header says, with the sizes worked out in 64 bits.
struct DibFormat {
    uint32_t headerSize = 0;
    bool core = false;         // BITMAPCOREHEADER: 3-byte colour entries, no colour count
    int32_t width = 0;
    int32_t height = 0;        // always positive
    bool topDown = false;      // the header's height was negative
    uint16_t bitCount = 0;
    uint32_t compression = 0;  // BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS (BI_ALPHABITFIELDS read as bit fields)
    uint32_t sizeImage = 0;
    uint32_t colorUsage = 0;   // DIB_RGB_COLORS or DIB_PAL_COLORS
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    uint32_t tableEntries = 0;  // colour entries stored after the header (and masks)
    uint32_t entrySize = 0;     // 4 (RGBQUAD), 3 (RGBTRIPLE) or 2 (palette index)
    uint64_t masksOffset = 0;   // where masks stored after a 40-byte header start (0: none)
    uint64_t tableOffset = 0;   // where the colour table starts
    uint64_t infoBytes = 0;     // header, masks and colour table
    uint64_t stride = 0;        // bytes per row of uncompressed pixels
    uint64_t bitsBytes = 0;     // bytes of pixels the header asks for (RLE: biSizeImage)
    bool IsRle() const { return compression == 1 || compression == 2; }
};

// Reads the header at the start of `info`.  `usage` is DIB_RGB_COLORS or
// DIB_PAL_COLORS (any other value is read as DIB_RGB_COLORS).
DibStatus ParseDibHeader(ByteView info, uint32_t usage, DibFormat *out);

}  // namespace zeph
