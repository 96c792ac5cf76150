// The command-line host's side of a raster save: the picture to save, held
// by the host, and the three conversion callbacks that turn it into 24-bit
// rows or into 8-bit rows with a palette from libimagequant.
#pragma once
#include <cstdint>
#include <vector>
#include "zephwmf.h"

// A picture to save.  Source is the kernel bitmap that the module sees; it
// comes first so that the callbacks, which get only that bitmap, find the
// rest of the picture.  Pixels are the host's: top row first, 3 bytes per
// pixel in blue, green, red order, rows packed.
struct SavePicture {
    HostBitmap Source;
    std::vector<uint8_t> Pixels;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Resolution = 96;  // dots per inch, written as the WMF's units per inch
    bool HasStorage = false;  // Source has kernel pixel storage (for its DC)
    // Threads the 8-bit quantiser may use; 0: the cores that are free.
    int32_t QuantiserThreads = 0;
};

// Processors this process may run on that no other task is running on now
// (at least 1).
int32_t FreeCores();

// Describes Source for a width x height picture.  withStorage also gives it
// kernel storage, which a DC for the bitmap needs (the EMF writer asks for
// one); the pixels stay in Pixels either way.  False when the kernel refuses.
bool PrepareSavePicture(SavePicture *picture, bool withStorage);
void ReleaseSavePicture(SavePicture *picture);

// Fills the save request's callbacks; everything else of the request is the
// caller's.
void SetSaveCallbacks(FltSaveRequest *request);

extern "C" {
int32_t FLT_CALL BeginSave(HostBitmap *bitmap, HostBitmap **converted, int32_t bitsPerPixel,
                           uint32_t *flags, uint8_t **rowBuffer, int32_t one, uint32_t param1,
                           uint32_t param2, uint8_t **palette);
int32_t FLT_CALL GetSaveRow(HostBitmap *bitmap, HostBitmap *converted, uint8_t *rowBuffer,
                            int32_t row, int32_t count, uint32_t flags, uint32_t param1,
                            uint32_t param2, uint8_t *palette);
int32_t FLT_CALL EndSave(HostBitmap *bitmap, HostBitmap **converted, uint32_t *flags,
                         uint8_t **rowBuffer, uint8_t **palette);
}
