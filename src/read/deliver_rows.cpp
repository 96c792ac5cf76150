// DeliverRows: the working bitmap's rows to the host, one per callback, in
// the bitmap's own numbering from row 0 up; no flipping, no conversion.
#include <cstdint>

#include "read/load.h"
#include "zephcore.h"

// Passes the working bitmap to the host's callback through one buffer reused for each row. A
// result other than FLT_SUCCESS stops the delivery and is returned. The function takes ownership
// of `working` and releases its storage and record on every path, even when no buffer could be
// had, so the caller must not touch it afterwards.
int32_t DeliverRows(FltLoadRequest *request, HostBitmap *working) {
    FltImageInfo *info = request->Info;
    HostBitmap *bitmap = request->Bitmap;
    FltRowCallback callback = request->RowCallback;
    const uintptr_t callbackData = request->CallbackData;
    int32_t result = FLT_SUCCESS;

    const int32_t rowBytes = working->BytesPerLine;
    auto *buffer = static_cast<uint8_t *>(HostAlloc(rowBytes));
    if (!buffer) {
        result = FLT_FAILURE;
    } else {
        HostBitmapLock(working);
        const int32_t height = working->Height;
        for (int32_t row = 0; row < height; ++row) {
            HostBitmapGetRow(working, buffer, row, rowBytes);
            int32_t flags = ROW_FLAG_BASE;
            if (row == 0) flags |= ROW_FLAG_FIRST;
            // A bitmap one row high gets both flags.
            if (row == height - 1) flags |= ROW_FLAG_LAST;
            result = callback(info, bitmap, buffer, flags, row, 1, callbackData);
            if (result != FLT_SUCCESS) break;
        }
        HostBitmapUnlock(working);
        HostFree(buffer);
    }
    HostBitmapFree(working);
    HostFree(working);
    return result;
}
