// fltSave: the save frame around the raster writers, and the row loop they
// share.
#include <cstddef>
#include "write/save.h"
#include "vector/vector_bridge.h"
#include "zephcore.h"

namespace {

// Create or empty the file, read and write, no text translation.
constexpr int32_t SAVE_OPEN_FLAGS = HOST_O_BINARY | HOST_O_TRUNC | HOST_O_CREAT | HOST_O_RDWR;

// The request is byte-packed; Flags is handed to the host by address, so take
// that address from the record's bytes rather than from a packed member.
uint32_t *FlagsAddress(FltSaveRequest *request) {
    return reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(request) +
                                        offsetof(FltSaveRequest, Flags));
}

void EndConversion(SaveContext *context) {
    FltSaveRequest *request = context->Request;
    request->EndSave(request->Bitmap, &context->Converted, FlagsAddress(request),
                     &context->RowBuffer, &context->Palette);
}

bool IsDibBitCount(int32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

int32_t CheckConvertedImage(const SaveContext *context, int32_t format) {
    const HostBitmap *image = context->Converted;
    const FltSaveRequest *request = context->Request;
    if (image == nullptr) return FLT_FAILURE;
    const int64_t width = image->Width;
    const int64_t height = image->Height;
    const int64_t bytesPerLine = image->BytesPerLine;
    const int64_t colors = image->ColorCount;
    const int32_t bits = image->BitsPerPixel;
    if (width < 0 || height < 0 || bytesPerLine < 0) return FLT_FAILURE;
    // Colour tables and the WMF palette record are assembled in the scratch
    // buffer; 256 entries is what a DIB of 8 bits or fewer can use.
    if (colors < 0 || colors > 256) return FLT_FAILURE;
    if (!IsDibBitCount(bits)) return FLT_FAILURE;
    // The rows become the bits of a DIB, whose readers expect at least the
    // 4-byte aligned row length; longer host rows are written as they are.
    const int64_t dibStride = (width * bits + 31) / 32 * 4;
    if (bytesPerLine < dibStride) return FLT_FAILURE;
    // Rows are numbered by the source bitmap: more converted rows than the
    // source has would ask the host for rows that do not exist.
    if (height > request->Bitmap->Height) return FLT_FAILURE;
    if (height > 0 && context->RowBuffer == nullptr) return FLT_FAILURE;
    const bool readsPalette =
        colors > 0 || (format == FLT_FORMAT_EMF && request->BitsPerPixel == 8);
    if (readsPalette && context->Palette == nullptr) return FLT_FAILURE;

    const int64_t rowBytes = bytesPerLine * height;
    if (format == FLT_FORMAT_WMF) {
        // Record sizes count 16-bit words.
        if (bytesPerLine % 2 != 0) return FLT_FAILURE;
        // Coordinates are signed 16-bit, units per inch an unsigned 16-bit
        // count that players divide by.
        if (width > 32767 || height > 32767) return FLT_ERR_FORMAT;
        if (image->XResolution < 1 || image->XResolution > 65535) return FLT_ERR_FORMAT;
        if (WMF_RASTER_FIXED_BYTES + 8 * colors + rowBytes > INT64_C(0xFFFFFFFF)) return FLT_ERR_FORMAT;
    } else {
        // nBytes holds the whole file, whose end-of-file record carries a
        // palette only in an 8-bit save.
        const int64_t eofBytes = request->BitsPerPixel == 8 ? EmfEofBytes(EMF_EOF_PALETTE_ENTRIES)
                                                            : FMT_EMR_EOF_PLAIN_BYTES;
        if (EMF_RASTER_FIXED_BYTES + 4 * colors + rowBytes + eofBytes > INT64_C(0xFFFFFFFF))
            return FLT_ERR_FORMAT;
    }
    return FLT_SUCCESS;
}

bool WriteBytes(int32_t file, const void *data, int32_t count) {
    return HostFileWrite(file, data, count) == count;
}

int32_t WriteRasterRows(SaveContext *context) {
    FltSaveRequest *request = context->Request;
    HostBitmap *source = request->Bitmap;
    HostBitmap *image = context->Converted;
    const int32_t rows = image->Height;
    const int32_t bytesPerLine = image->BytesPerLine;
    const bool bottomUp = source->RowOrder == ROW_ORDER_BOTTOM_UP;
    const int64_t sourceHeight = source->Height;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t row = bottomUp ? i : static_cast<int32_t>(sourceHeight - 1 - i);
        const int32_t r = request->GetSaveRow(source, image, context->RowBuffer, row, 1,
                                              request->Flags, request->ConvertParam1,
                                              request->ConvertParam2, context->Palette);
        if (r != FLT_SUCCESS) return r;
        if (HostFileWrite(context->File, context->RowBuffer, bytesPerLine) != bytesPerLine)
            return FLT_ERR_WRITE;
    }
    return FLT_SUCCESS;
}

extern "C" FLT_EXPORT int32_t FLT_CALL fltSave(FltSaveRequest *request) {
    if (request == nullptr) return FLT_FAILURE;
    if (request->Bitmap == nullptr) return VectorSave(request);

    int32_t (*writer)(SaveContext *) = nullptr;
    if (request->Format == FLT_FORMAT_EMF)
        writer = WriteEmfRaster;
    else if (request->Format == FLT_FORMAT_WMF)
        writer = WriteWmfRaster;
    else
        return FLT_ERR_FORMAT;

    const int32_t bits = request->BitsPerPixel;
    if (bits != 8 && bits != 24) return FLT_ERR_BPP;
    if (request->BeginSave == nullptr || request->GetSaveRow == nullptr ||
        request->EndSave == nullptr)
        return FLT_FAILURE;
    if (bits == 24) request->Flags = request->Flags | FLT_SAVE_24BIT;

    const int32_t file = HostFileOpen(request->FileName, SAVE_OPEN_FLAGS, HOST_S_IWRITE);
    if (file < 0) return FLT_ERR_CREATE;

    SaveContext context{request, file, nullptr, nullptr, nullptr, nullptr};
    const int32_t begun = request->BeginSave(request->Bitmap, &context.Converted, bits,
                                             FlagsAddress(request), &context.RowBuffer, 1,
                                             request->ConvertParam1, request->ConvertParam2,
                                             &context.Palette);
    if (begun < 1) {
        EndConversion(&context);
        HostFileClose(file);
        return begun;
    }

    context.Scratch = static_cast<uint8_t *>(HostAlloc(SAVE_SCRATCH_SIZE));
    if (context.Scratch == nullptr) {
        EndConversion(&context);
        HostFileClose(file);
        return FLT_FAILURE;
    }

    const int32_t result = writer(&context);

    EndConversion(&context);
    HostFree(context.Scratch);
    HostFileClose(file);
    return result;
}
