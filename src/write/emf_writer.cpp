// EMF raster writer: an Enhanced Metafile whose picture is one
// EMR_STRETCHDIBITS of the converted image, drawn 1:1 into a W x H window
// under MM_ANISOTROPIC.  The header's frame comes from the reference device
// that the host's DC for the source bitmap describes.
//
// Streamed front to back: the header goes out first with provisional totals
// and again at the end with the real ones.
#include "write/record_buffer.h"
#include "write/save.h"
#include "zephcore.h"
#include "zephwin.h"

namespace {

constexpr uint32_t EOF_SIZE_WITH_PALETTE = EmfEofBytes(EMF_EOF_PALETTE_ENTRIES);
constexpr uint32_t MM_ANISOTROPIC_MODE = 8;
constexpr uint32_t SRCCOPY_ROP = 0x00CC0020u;

struct ReferenceDevice {
    int32_t HorzSize;  // millimetres
    int32_t VertSize;
    int32_t HorzRes;   // pixels
    int32_t VertRes;
};

// 32-bit arithmetic as the file's fields hold it: wrapping products, and a
// quotient that cannot trap on INT32_MIN / -1.
int32_t Mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t Div32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<int64_t>(a) / b);
}

int32_t SendRecord(int32_t file, const RecordBuffer *record) {
    if (!RecordOk(record)) return FLT_FAILURE;
    return WriteBytes(file, record->Data, static_cast<int32_t>(record->Size)) ? FLT_SUCCESS
                                                                              : FLT_ERR_WRITE;
}

}  // namespace

int32_t WriteEmfRaster(SaveContext *context) {
    int32_t r = CheckConvertedImage(context, FLT_FORMAT_EMF);
    if (r != FLT_SUCCESS) return r;

    const FltSaveRequest *request = context->Request;
    const HostBitmap *image = context->Converted;
    const int32_t file = context->File;
    uint8_t *scratch = context->Scratch;

    HostDC dc = HostBitmapGetDC(request->Bitmap);
    if (dc == nullptr) return FLT_FAILURE;
    ReferenceDevice device;
    device.HorzSize = GetDeviceCaps(static_cast<HDC>(dc), HORZSIZE);
    device.VertSize = GetDeviceCaps(static_cast<HDC>(dc), VERTSIZE);
    device.HorzRes = GetDeviceCaps(static_cast<HDC>(dc), HORZRES);
    device.VertRes = GetDeviceCaps(static_cast<HDC>(dc), VERTRES);
    HostBitmapReleaseDC(dc);
    if (device.HorzRes == 0 || device.VertRes == 0) return FLT_FAILURE;

    const int32_t width = image->Width;
    const int32_t height = image->Height;
    const uint32_t colors = static_cast<uint32_t>(image->ColorCount);
    const uint32_t infoSize = FMT_DIB_INFO_HEADER_BYTES + 4 * colors;
    const uint32_t rowBytes = static_cast<uint32_t>(image->BytesPerLine) *
                              static_cast<uint32_t>(height);
    // Hundredths of a millimetre per device pixel, truncated before the
    // multiplication, as the frame of such files has always been computed.
    const int32_t pixelX = Div32(Mul32(device.HorzSize, 100), device.HorzRes);
    const int32_t pixelY = Div32(Mul32(device.VertSize, 100), device.VertRes);

    uint8_t headerBytes[FMT_EMF_HEADER_BYTES];
    RecordBuffer header = MakeRecordBuffer(headerBytes, sizeof headerBytes);
    PutU32(&header, FMT_EMR_HEADER);
    PutU32(&header, FMT_EMF_HEADER_BYTES);
    PutU32(&header, 0);  // rclBounds: the whole picture, right and bottom inclusive of W, H
    PutU32(&header, 0);
    PutU32(&header, static_cast<uint32_t>(width));
    PutU32(&header, static_cast<uint32_t>(height));
    PutU32(&header, 0);  // rclFrame
    PutU32(&header, 0);
    PutU32(&header, static_cast<uint32_t>(Mul32(pixelX, width)));
    PutU32(&header, static_cast<uint32_t>(Mul32(pixelY, height)));
    PutU32(&header, FMT_EMF_SIGNATURE);
    PutU32(&header, FMT_EMF_VERSION);
    PutU32(&header, FMT_EMF_HEADER_BYTES);  // nBytes so far
    PutU32(&header, 1);                // nRecords so far
    PutU16(&header, 1);                // nHandles: the reserved entry zero alone
    PutU16(&header, 0);                // sReserved
    PutU32(&header, 0);                // nDescription
    PutU32(&header, 0);                // offDescription
    PutU32(&header, 0);                // nPalEntries
    PutU32(&header, static_cast<uint32_t>(device.HorzRes));   // szlDevice
    PutU32(&header, static_cast<uint32_t>(device.VertRes));
    PutU32(&header, static_cast<uint32_t>(device.HorzSize));  // szlMillimeters
    PutU32(&header, static_cast<uint32_t>(device.VertSize));
    PutU32(&header, 0);  // cbPixelFormat
    PutU32(&header, 0);  // offPixelFormat
    PutU32(&header, 0);  // bOpenGL
    if (!RecordOk(&header)) return FLT_FAILURE;
    uint32_t totalBytes = FMT_EMF_HEADER_BYTES;
    uint32_t totalRecords = 1;

    // A host that cannot say where the header goes, or cannot return there
    // at the end, would have the final header written over the picture or
    // behind it while the save reports success; both count as failed writes.
    const int32_t headerPosition = HostFileSeek(file, 0, HOST_SEEK_CUR);
    if (headerPosition < 0) return FLT_ERR_WRITE;
    if (!WriteBytes(file, headerBytes, FMT_EMF_HEADER_BYTES)) return FLT_ERR_WRITE;

    // Mapping: viewport and window alike, so one logical unit is one pixel.
    struct MappingRecord {
        uint32_t Type;
        uint32_t Size;
        uint32_t First;
        uint32_t Second;
    };
    const MappingRecord mapping[] = {
        {FMT_EMR_SETMAPMODE, FMT_EMR_ONE_VALUE_BYTES, MM_ANISOTROPIC_MODE, 0},
        {FMT_EMR_SETVIEWPORTORGEX, FMT_EMR_TWO_VALUES_BYTES, 0, 0},
        {FMT_EMR_SETVIEWPORTEXTEX, FMT_EMR_TWO_VALUES_BYTES, static_cast<uint32_t>(width), static_cast<uint32_t>(height)},
        {FMT_EMR_SETWINDOWORGEX, FMT_EMR_TWO_VALUES_BYTES, 0, 0},
        {FMT_EMR_SETWINDOWEXTEX, FMT_EMR_TWO_VALUES_BYTES, static_cast<uint32_t>(width), static_cast<uint32_t>(height)},
    };
    for (const MappingRecord &m : mapping) {
        RecordBuffer record = MakeRecordBuffer(scratch, SAVE_SCRATCH_SIZE);
        PutU32(&record, m.Type);
        PutU32(&record, m.Size);
        PutU32(&record, m.First);
        if (m.Size == FMT_EMR_TWO_VALUES_BYTES) PutU32(&record, m.Second);
        if ((r = SendRecord(file, &record)) != FLT_SUCCESS) return r;
        totalBytes += m.Size;
        totalRecords += 1;
    }

    // EMR_STRETCHDIBITS: fixed part, bitmap information, then the rows.
    const uint32_t stretchSize = FMT_EMR_STRETCHDIBITS_FIXED_BYTES + infoSize + rowBytes;
    RecordBuffer record = MakeRecordBuffer(scratch, SAVE_SCRATCH_SIZE);
    PutU32(&record, FMT_EMR_STRETCHDIBITS);
    PutU32(&record, stretchSize);
    PutU32(&record, 0);  // rclBounds
    PutU32(&record, 0);
    PutU32(&record, static_cast<uint32_t>(width));
    PutU32(&record, static_cast<uint32_t>(height));
    PutU32(&record, 0);  // xDest
    PutU32(&record, 0);  // yDest
    PutU32(&record, 0);  // xSrc
    PutU32(&record, 0);  // ySrc
    PutU32(&record, static_cast<uint32_t>(width));   // cxSrc
    PutU32(&record, static_cast<uint32_t>(height));  // cySrc
    PutU32(&record, FMT_EMR_STRETCHDIBITS_FIXED_BYTES);             // offBmiSrc
    PutU32(&record, infoSize);                                      // cbBmiSrc
    PutU32(&record, FMT_EMR_STRETCHDIBITS_FIXED_BYTES + infoSize);  // offBitsSrc
    PutU32(&record, rowBytes);                                      // cbBitsSrc
    PutU32(&record, 0);                                             // DIB_RGB_COLORS
    PutU32(&record, SRCCOPY_ROP);
    PutU32(&record, static_cast<uint32_t>(width));   // cxDest
    PutU32(&record, static_cast<uint32_t>(height));  // cyDest
    if ((r = SendRecord(file, &record)) != FLT_SUCCESS) return r;

    uint8_t *info = static_cast<uint8_t *>(HostAlloc(static_cast<int32_t>(infoSize)));
    if (info == nullptr) return FLT_FAILURE;
    RecordBuffer infoRecord = MakeRecordBuffer(info, infoSize);
    PutU32(&infoRecord, FMT_DIB_INFO_HEADER_BYTES);  // biSize
    PutU32(&infoRecord, static_cast<uint32_t>(width));
    PutU32(&infoRecord, static_cast<uint32_t>(height));  // positive: bottom-up rows
    PutU16(&infoRecord, 1);                              // biPlanes
    PutU16(&infoRecord, static_cast<uint32_t>(image->BitsPerPixel));
    PutU32(&infoRecord, 0);  // BI_RGB
    PutU32(&infoRecord, rowBytes);
    PutU32(&infoRecord, 0);  // biXPelsPerMeter
    PutU32(&infoRecord, 0);  // biYPelsPerMeter
    PutU32(&infoRecord, colors);  // biClrUsed
    PutU32(&infoRecord, colors);  // biClrImportant
    // The colour table takes the host's entries as they are, fourth byte too.
    for (uint32_t i = 0; i < colors; ++i) {
        const uint8_t *entry = PaletteEntry(context->Palette, i);
        for (int k = 0; k < 4; ++k) PutU8(&infoRecord, entry[k]);
    }
    r = SendRecord(file, &infoRecord);
    if (r == FLT_SUCCESS) r = WriteRasterRows(context);
    HostFree(info);
    if (r != FLT_SUCCESS) return r;
    totalBytes += stretchSize;
    totalRecords += 1;

    // EMR_EOF: its form follows the depth the host asked for, not the
    // converted image.
    record = MakeRecordBuffer(scratch, SAVE_SCRATCH_SIZE);
    if (request->BitsPerPixel == 8) {
        PutU32(&record, FMT_EMR_EOF);
        PutU32(&record, EOF_SIZE_WITH_PALETTE);
        PutU32(&record, EMF_EOF_PALETTE_ENTRIES);  // nPalEntries
        PutU32(&record, FMT_EMR_EOF_FIXED_BYTES);  // offPalEntries
        if ((r = SendRecord(file, &record)) != FLT_SUCCESS) return r;
        record = MakeRecordBuffer(scratch, SAVE_SCRATCH_SIZE);
        for (uint32_t i = 0; i < EMF_EOF_PALETTE_ENTRIES; ++i) {
            const uint8_t *entry = PaletteEntry(context->Palette, i);
            PutU8(&record, entry[2]);  // PALETTEENTRY: red, green, blue, flags
            PutU8(&record, entry[1]);
            PutU8(&record, entry[0]);
            PutU8(&record, 0);
        }
        if ((r = SendRecord(file, &record)) != FLT_SUCCESS) return r;
        record = MakeRecordBuffer(scratch, SAVE_SCRATCH_SIZE);
        PutU32(&record, EOF_SIZE_WITH_PALETTE);  // nSizeLast
        if ((r = SendRecord(file, &record)) != FLT_SUCCESS) return r;
        totalBytes += EOF_SIZE_WITH_PALETTE;
        SetU32At(&header, EmfHeaderAt::nPalEntries, EMF_EOF_PALETTE_ENTRIES);
    } else {
        PutU32(&record, FMT_EMR_EOF);
        PutU32(&record, FMT_EMR_EOF_PLAIN_BYTES);
        PutU32(&record, 0);  // nPalEntries
        PutU32(&record, 0);  // offPalEntries
        PutU32(&record, FMT_EMR_EOF_PLAIN_BYTES);  // nSizeLast
        if ((r = SendRecord(file, &record)) != FLT_SUCCESS) return r;
        totalBytes += FMT_EMR_EOF_PLAIN_BYTES;
    }
    totalRecords += 1;

    SetU32At(&header, EmfHeaderAt::nBytes, totalBytes);
    SetU32At(&header, EmfHeaderAt::nRecords, totalRecords);
    if (!RecordOk(&header)) return FLT_FAILURE;
    if (HostFileSeek(file, headerPosition, HOST_SEEK_SET) != headerPosition) return FLT_ERR_WRITE;
    if (!WriteBytes(file, headerBytes, FMT_EMF_HEADER_BYTES)) return FLT_ERR_WRITE;
    return FLT_SUCCESS;
}
