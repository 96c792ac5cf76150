// Raster save: the frame around the two writers and the row loop they share.
#pragma once
#include <cstdint>
#include "zephwmf.h"

// The writers assemble every record except the pixel rows here.
#define SAVE_SCRATCH_SIZE 2048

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
