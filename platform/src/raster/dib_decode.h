// Device-independent bitmaps read from untrusted bytes: the header forms
// (BITMAPCOREHEADER, BITMAPINFOHEADER and its V2..V5 growths), every bit
// depth, RLE4/RLE8, bit fields, top-down rows, RGB and palette-index colour
// tables.  Everything is decoded to 32-bit pixels 0xAARRGGBB (blue in the
// lowest byte, as a 32-bit DIB stores them), row 0 at the top of the picture.
#pragma once
#include <cstdint>
#include <vector>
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

// The logical palette that DIB_PAL_COLORS indices select from, as 0x00RRGGBB.
struct DibPalette {
    const uint32_t *colors = nullptr;
    uint32_t count = 0;
    // Keep DIB_PAL_COLORS indices as they are (pixels then hold palette
    // indices, for brushes resolved against the palette of the DC that draws).
    bool keepIndices = false;
};

// The 20 colours of the platform's default palette.
DibPalette DefaultDibPalette();

struct DecodedDib {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;    // width * height, row 0 at the top
    // RLE sources only: 1 where the stream set the pixel.  Pixels that a
    // delta, end of line or end of bitmap skips leave the destination alone.
    std::vector<uint8_t> coverage;
    // 1-bit sources only: the bit of each pixel, so that a blit onto a colour
    // device can map 0 and 1 through the text and background colours.
    std::vector<uint8_t> indices;
    uint32_t monoColors[2] = {0, 0};  // the colour table's two entries
    bool hasAlpha = false;   // 32-bit source: the top byte holds its alpha
    bool shortBits = false;  // fewer pixel bytes than the rows need: the rest read as 0
};

// Decodes a DIB given as header-plus-colour-table bytes and pixel bytes.
DibStatus DecodeDib(ByteView info, ByteView bits, uint32_t usage, const DibPalette *palette,
                    DecodedDib *out);

// Decodes a packed DIB (header, colour table, then the pixels).
DibStatus DecodePackedDib(ByteView packed, uint32_t usage, const DibPalette *palette,
                          DecodedDib *out);

// Colour table of an already parsed DIB as 0x00RRGGBB, tableEntries long
// (missing entries read as black).
std::vector<uint32_t> ReadDibColorTable(ByteView info, const DibFormat &format,
                                        const DibPalette *palette);

}  // namespace zeph
