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

constexpr uint32_t EMR_HEADER_TYPE = 1;
constexpr uint32_t EMR_EOF_TYPE = 14;
constexpr uint32_t EMR_SETWINDOWEXTEX_TYPE = 9;
constexpr uint32_t EMR_SETWINDOWORGEX_TYPE = 10;
constexpr uint32_t EMR_SETVIEWPORTEXTEX_TYPE = 11;
constexpr uint32_t EMR_SETVIEWPORTORGEX_TYPE = 12;
constexpr uint32_t EMR_SETMAPMODE_TYPE = 17;
constexpr uint32_t EMR_STRETCHDIBITS_TYPE = 81;

constexpr uint32_t EMF_HEADER_SIZE = 100;
constexpr uint32_t EMF_SIGNATURE = 0x464D4520u;  // " EMF"
constexpr uint32_t EMF_VERSION = 0x10000u;
constexpr uint32_t STRETCHDIBITS_HEAD_SIZE = 80;
constexpr uint32_t EOF_PALETTE_ENTRIES = 256;
constexpr uint32_t EOF_SIZE_WITH_PALETTE = 16 + 4 * EOF_PALETTE_ENTRIES + 4;  // 1044
constexpr uint32_t EOF_SIZE_PLAIN = 20;
constexpr uint32_t MM_ANISOTROPIC_MODE = 8;
constexpr uint32_t SRCCOPY_ROP = 0x00CC0020u;

// Offsets inside the header image of the fields that the rewrite changes.
constexpr uint32_t NBYTES_AT = 48;
constexpr uint32_t NRECORDS_AT = 52;
constexpr uint32_t NPALENTRIES_AT = 68;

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
    const uint32_t infoSize = 40 + 4 * colors;
    const uint32_t rowBytes = static_cast<uint32_t>(image->BytesPerLine) *
                              static_cast<uint32_t>(height);
    // Hundredths of a millimetre per device pixel, truncated before the
    // multiplication, as the frame of such files has always been computed.
    const int32_t pixelX = Div32(Mul32(device.HorzSize, 100), device.HorzRes);
    const int32_t pixelY = Div32(Mul32(device.VertSize, 100), device.VertRes);

    uint8_t headerBytes[EMF_HEADER_SIZE];
    RecordBuffer header = MakeRecordBuffer(headerBytes, sizeof headerBytes);
    PutU32(&header, EMR_HEADER_TYPE);
    PutU32(&header, EMF_HEADER_SIZE);
    PutU32(&header, 0);  // rclBounds: the whole picture, right and bottom inclusive of W, H
    PutU32(&header, 0);
    PutU32(&header, static_cast<uint32_t>(width));
    PutU32(&header, static_cast<uint32_t>(height));
    PutU32(&header, 0);  // rclFrame
    PutU32(&header, 0);
    PutU32(&header, static_cast<uint32_t>(Mul32(pixelX, width)));
    PutU32(&header, static_cast<uint32_t>(Mul32(pixelY, height)));
    PutU32(&header, EMF_SIGNATURE);
    PutU32(&header, EMF_VERSION);
    PutU32(&header, EMF_HEADER_SIZE);  // nBytes so far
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
    uint32_t totalBytes = EMF_HEADER_SIZE;
    uint32_t totalRecords = 1;

    // A host that cannot say where the header goes, or cannot return there
    // at the end, would have the final header written over the picture or
    // behind it while the save reports success; both count as failed writes.
    const int32_t headerPosition = HostFileSeek(file, 0, HOST_SEEK_CUR);
    if (headerPosition < 0) return FLT_ERR_WRITE;
    if (!WriteBytes(file, headerBytes, EMF_HEADER_SIZE)) return FLT_ERR_WRITE;

    // Mapping: viewport and window alike, so one logical unit is one pixel.
    struct MappingRecord {
        uint32_t Type;
        uint32_t Size;
        uint32_t First;
        uint32_t Second;
    };
    const MappingRecord mapping[] = {
        {EMR_SETMAPMODE_TYPE, 12, MM_ANISOTROPIC_MODE, 0},
        {EMR_SETVIEWPORTORGEX_TYPE, 16, 0, 0},
        {EMR_SETVIEWPORTEXTEX_TYPE, 16, static_cast<uint32_t>(width), static_cast<uint32_t>(height)},
        {EMR_SETWINDOWORGEX_TYPE, 16, 0, 0},
        {EMR_SETWINDOWEXTEX_TYPE, 16, static_cast<uint32_t>(width), static_cast<uint32_t>(height)},
    };
    for (const MappingRecord &m : mapping) {
        RecordBuffer record = MakeRecordBuffer(scratch, SAVE_SCRATCH_SIZE);
        PutU32(&record, m.Type);
        PutU32(&record, m.Size);
        PutU32(&record, m.First);
        if (m.Size == 16) PutU32(&record, m.Second);
        if ((r = SendRecord(file, &record)) != FLT_SUCCESS) return r;
        totalBytes += m.Size;
        totalRecords += 1;
    }

    // EMR_STRETCHDIBITS: fixed part, bitmap information, then the rows.
    const uint32_t stretchSize = STRETCHDIBITS_HEAD_SIZE + infoSize + rowBytes;
    RecordBuffer record = MakeRecordBuffer(scratch, SAVE_SCRATCH_SIZE);
    PutU32(&record, EMR_STRETCHDIBITS_TYPE);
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
    PutU32(&record, STRETCHDIBITS_HEAD_SIZE);             // offBmiSrc
    PutU32(&record, infoSize);                            // cbBmiSrc
    PutU32(&record, STRETCHDIBITS_HEAD_SIZE + infoSize);  // offBitsSrc
    PutU32(&record, rowBytes);                            // cbBitsSrc
    PutU32(&record, 0);                                   // DIB_RGB_COLORS
    PutU32(&record, SRCCOPY_ROP);
    PutU32(&record, static_cast<uint32_t>(width));   // cxDest
    PutU32(&record, static_cast<uint32_t>(height));  // cyDest
    if ((r = SendRecord(file, &record)) != FLT_SUCCESS) return r;

    uint8_t *info = static_cast<uint8_t *>(HostAlloc(static_cast<int32_t>(infoSize)));
    if (info == nullptr) return FLT_FAILURE;
    RecordBuffer infoRecord = MakeRecordBuffer(info, infoSize);
    PutU32(&infoRecord, 40);  // biSize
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
        PutU32(&record, EMR_EOF_TYPE);
        PutU32(&record, EOF_SIZE_WITH_PALETTE);
        PutU32(&record, EOF_PALETTE_ENTRIES);  // nPalEntries
        PutU32(&record, 16);                   // offPalEntries
        if ((r = SendRecord(file, &record)) != FLT_SUCCESS) return r;
        record = MakeRecordBuffer(scratch, SAVE_SCRATCH_SIZE);
        for (uint32_t i = 0; i < EOF_PALETTE_ENTRIES; ++i) {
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
        SetU32At(&header, NPALENTRIES_AT, EOF_PALETTE_ENTRIES);
    } else {
        PutU32(&record, EMR_EOF_TYPE);
        PutU32(&record, EOF_SIZE_PLAIN);
        PutU32(&record, 0);  // nPalEntries
        PutU32(&record, 0);  // offPalEntries
        PutU32(&record, EOF_SIZE_PLAIN);  // nSizeLast
        if ((r = SendRecord(file, &record)) != FLT_SUCCESS) return r;
        totalBytes += EOF_SIZE_PLAIN;
    }
    totalRecords += 1;

    SetU32At(&header, NBYTES_AT, totalBytes);
    SetU32At(&header, NRECORDS_AT, totalRecords);
    if (!RecordOk(&header)) return FLT_FAILURE;
    if (HostFileSeek(file, headerPosition, HOST_SEEK_SET) != headerPosition) return FLT_ERR_WRITE;
    if (!WriteBytes(file, headerBytes, EMF_HEADER_SIZE)) return FLT_ERR_WRITE;
    return FLT_SUCCESS;
}
