// Raster save: the frame around the two writers and the row loop they share.
#pragma once
#include <cstdint>
#include "dib_format.h"
#include "emf_format.h"
#include "wmf_format.h"
#include "zephwmf.h"

// The writers assemble every record except the pixel rows here.
#define SAVE_SCRATCH_SIZE 2048

// Records of a raster WMF, in 16-bit words: head and parameters (of
// META_CREATEPALETTE without its entries; of META_STRETCHDIB with the
// BITMAPINFOHEADER but without colours and rows).
constexpr uint32_t WMF_SETMAPMODE_WORDS = FMT_WMF_RECORD_HEAD_WORDS + 1;
constexpr uint32_t WMF_SETWINDOW_WORDS = FMT_WMF_RECORD_HEAD_WORDS + 2;  // ORG and EXT alike
constexpr uint32_t WMF_CREATEPALETTE_FIXED_WORDS = FMT_WMF_RECORD_HEAD_WORDS + 2;
constexpr uint32_t WMF_SELECTPALETTE_WORDS = FMT_WMF_RECORD_HEAD_WORDS + 1;
constexpr uint32_t WMF_REALIZEPALETTE_WORDS = FMT_WMF_RECORD_HEAD_WORDS;
constexpr uint32_t WMF_STRETCHDIB_FIXED_WORDS =
    FMT_WMF_RECORD_HEAD_WORDS + 11 + FMT_DIB_INFO_HEADER_BYTES / 2;  // rop, usage, 8 coordinates
constexpr uint32_t WMF_EOF_WORDS = FMT_WMF_RECORD_HEAD_WORDS;

// Bytes of a raster file besides its colour tables and rows, palette records
// counted whether written or not: what the frame checks against the formats'
// 32-bit size fields before the first byte goes out.  A WMF carries each
// colour twice (palette record and bitmap), 4 bytes each time; an EMF once.
constexpr int64_t WMF_RASTER_FIXED_BYTES =
    FMT_WMF_PLACEABLE_BYTES + FMT_WMF_HEADER_BYTES +
    2 * (WMF_SETMAPMODE_WORDS + 2 * WMF_SETWINDOW_WORDS + WMF_CREATEPALETTE_FIXED_WORDS +
         WMF_SELECTPALETTE_WORDS + WMF_REALIZEPALETTE_WORDS + WMF_STRETCHDIB_FIXED_WORDS +
         WMF_EOF_WORDS);
constexpr int64_t EMF_RASTER_FIXED_BYTES =
    FMT_EMF_HEADER_BYTES + FMT_EMR_ONE_VALUE_BYTES + 4 * FMT_EMR_TWO_VALUES_BYTES +
    FMT_EMR_STRETCHDIBITS_FIXED_BYTES + FMT_DIB_INFO_HEADER_BYTES;  // before EMR_EOF
// The EMF's end-of-file record carries a palette in an 8-bit save only.
constexpr uint32_t EMF_EOF_PALETTE_ENTRIES = 256;
static_assert(WMF_RASTER_FIXED_BYTES == 166 && EMF_RASTER_FIXED_BYTES == 296);

// What one raster save works with.  Converted, RowBuffer and Palette belong
// to the host (BeginSave sets them, EndSave gets them back); Scratch belongs
// to the module.
struct SaveContext {
    FltSaveRequest *Request;
    int32_t File;
    HostBitmap *Converted;
    uint8_t *RowBuffer;
    uint8_t *Palette;
    uint8_t *Scratch;
};

// Streams every row of the converted image from the host's row buffer into
// the file at its current position, bottom row of the picture first.
// FLT_SUCCESS, FLT_ERR_WRITE, or GetSaveRow's own failure result.
int32_t WriteRasterRows(SaveContext *context);

// One host write of count bytes; false unless all of them were written.
bool WriteBytes(int32_t file, const void *data, int32_t count);

// Entry index of the converted palette block: blue, green, red, fourth byte.
inline const uint8_t *PaletteEntry(const uint8_t *palette, uint32_t index) {
    return palette + FLT_PALETTE_ENTRY_OFFSET + 4 * index;
}

// Each writes the whole file from the current position and releases nothing
// of the frame's.
int32_t WriteEmfRaster(SaveContext *context);
int32_t WriteWmfRaster(SaveContext *context);

// What the writers accept from the host's conversion, checked before the
// first byte is written.  FLT_SUCCESS, FLT_FAILURE for a conversion that
// breaks its contract (missing buffers, palette larger than 256 entries,
// rows shorter than the bitmap's pixels, more rows than the source has),
// FLT_ERR_FORMAT for an image the format cannot describe.
int32_t CheckConvertedImage(const SaveContext *context, int32_t format);
