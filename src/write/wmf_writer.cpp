// WMF raster writer: a placeable Windows Metafile whose picture is one
// META_STRETCHDIB of the converted image, mapped 1:1 onto a W x H window.
//
// The file is streamed front to back.  Every record but the pixel rows is
// assembled in the scratch buffer and sent with one write; the METAHEADER goes
// out first with provisional totals and again at the end with the real ones.
#include "write/record_buffer.h"
#include "write/save.h"
#include "zephcore.h"

namespace {

constexpr uint32_t MM_ANISOTROPIC_MODE = 8;
constexpr uint32_t SRCCOPY_ROP = 0x00CC0020u;

struct WmfTotals {
    uint32_t Size;       // mtSize, 16-bit words
    uint32_t NoObjects;  // mtNoObjects
    uint32_t MaxRecord;  // mtMaxRecord, words
};

void CountRecord(WmfTotals *totals, uint32_t words) {
    totals->Size += words;
    if (words > totals->MaxRecord) totals->MaxRecord = words;
}

RecordBuffer BeginRecord(uint8_t *scratch, uint32_t words, uint16_t function) {
    RecordBuffer record = MakeRecordBuffer(scratch, SAVE_SCRATCH_SIZE);
    PutU32(&record, words);
    PutU16(&record, function);
    return record;
}

// Sends a record assembled from the start of the scratch buffer and counts it
// once it is in the file.
int32_t SendRecord(int32_t file, RecordBuffer *record, WmfTotals *totals) {
    if (!RecordOk(record)) return FLT_FAILURE;
    if (!WriteBytes(file, record->Data, static_cast<int32_t>(record->Size))) return FLT_ERR_WRITE;
    CountRecord(totals, record->Size / 2);
    return FLT_SUCCESS;
}

}  // namespace

int32_t WriteWmfRaster(SaveContext *context) {
    int32_t r = CheckConvertedImage(context, FLT_FORMAT_WMF);
    if (r != FLT_SUCCESS) return r;

    const HostBitmap *image = context->Converted;
    const int32_t file = context->File;
    uint8_t *scratch = context->Scratch;
    const uint32_t width = static_cast<uint32_t>(image->Width);
    const uint32_t height = static_cast<uint32_t>(image->Height);
    const uint32_t bytesPerLine = static_cast<uint32_t>(image->BytesPerLine);
    const int32_t colors = image->ColorCount;
    const uint32_t resolution = static_cast<uint32_t>(image->XResolution);

    // Placeable header; complete on its first write.
    uint8_t placeableBytes[FMT_WMF_PLACEABLE_BYTES];
    RecordBuffer placeable = MakeRecordBuffer(placeableBytes, sizeof placeableBytes);
    PutU32(&placeable, FMT_WMF_PLACEABLE_KEY);
    PutU16(&placeable, 0);  // metafile handle
    PutU16(&placeable, 0);  // bounding box left, top, right, bottom
    PutU16(&placeable, 0);
    PutU16(&placeable, width);
    PutU16(&placeable, height);
    PutU16(&placeable, resolution);  // units per inch
    PutU32(&placeable, 0);           // reserved
    PutU16(&placeable, 0);           // checksum, filled below
    uint32_t checksum = 0;
    for (uint32_t at = 0; at < WmfPlaceableAt::Checksum; at += 2)
        checksum ^= placeableBytes[at] | (placeableBytes[at + 1] << 8);
    SetU16At(&placeable, WmfPlaceableAt::Checksum, checksum);
    if (!RecordOk(&placeable)) return FLT_FAILURE;
    if (!WriteBytes(file, placeableBytes, FMT_WMF_PLACEABLE_BYTES)) return FLT_ERR_WRITE;

    // As in the EMF writer: without a known METAHEADER position the final
    // totals could not be put in place, so a failed seek is a failed write.
    const int32_t headerPosition = HostFileSeek(file, 0, HOST_SEEK_CUR);
    if (headerPosition < 0) return FLT_ERR_WRITE;

    // METAHEADER image; it carries the running totals until the rewrite.
    uint8_t headerBytes[FMT_WMF_HEADER_BYTES];
    RecordBuffer header = MakeRecordBuffer(headerBytes, sizeof headerBytes);
    PutU16(&header, 1);       // mtType: on disk
    PutU16(&header, FMT_WMF_HEADER_WORDS);  // mtHeaderSize
    PutU16(&header, FMT_WMF_VERSION_3);     // mtVersion
    PutU32(&header, FMT_WMF_HEADER_WORDS);  // mtSize
    PutU16(&header, 0);       // mtNoObjects
    PutU32(&header, 0);       // mtMaxRecord
    PutU16(&header, 0);       // mtNoParameters
    if (!RecordOk(&header)) return FLT_FAILURE;
    if (!WriteBytes(file, headerBytes, FMT_WMF_HEADER_BYTES)) return FLT_ERR_WRITE;
    WmfTotals totals{FMT_WMF_HEADER_WORDS, 0, 0};

    RecordBuffer record = BeginRecord(scratch, WMF_SETMAPMODE_WORDS, FMT_META_SETMAPMODE);
    PutU16(&record, MM_ANISOTROPIC_MODE);
    if ((r = SendRecord(file, &record, &totals)) != FLT_SUCCESS) return r;

    record = BeginRecord(scratch, WMF_SETWINDOW_WORDS, FMT_META_SETWINDOWORG);
    PutU16(&record, 0);  // y
    PutU16(&record, 0);  // x
    if ((r = SendRecord(file, &record, &totals)) != FLT_SUCCESS) return r;

    record = BeginRecord(scratch, WMF_SETWINDOW_WORDS, FMT_META_SETWINDOWEXT);
    PutU16(&record, height);  // the height comes first
    PutU16(&record, width);
    if ((r = SendRecord(file, &record, &totals)) != FLT_SUCCESS) return r;

    // The palette group follows the image's colour count alone, whatever its
    // depth.
    if (colors != 0) {
        record = BeginRecord(scratch, WMF_CREATEPALETTE_FIXED_WORDS + 2 * static_cast<uint32_t>(colors),
                             FMT_META_CREATEPALETTE);
        PutU16(&record, 0x0300);  // palette version
        PutU16(&record, static_cast<uint32_t>(colors));
        for (int32_t i = 0; i < colors; ++i) {
            const uint8_t *entry = PaletteEntry(context->Palette, static_cast<uint32_t>(i));
            PutU8(&record, entry[2]);  // PALETTEENTRY: red, green, blue, flags
            PutU8(&record, entry[1]);
            PutU8(&record, entry[0]);
            PutU8(&record, 0);
        }
        if ((r = SendRecord(file, &record, &totals)) != FLT_SUCCESS) return r;
        totals.NoObjects += 1;

        record = BeginRecord(scratch, WMF_SELECTPALETTE_WORDS, FMT_META_SELECTPALETTE);
        PutU16(&record, 0);  // object index of the palette
        if ((r = SendRecord(file, &record, &totals)) != FLT_SUCCESS) return r;

        record = BeginRecord(scratch, WMF_REALIZEPALETTE_WORDS, FMT_META_REALIZEPALETTE);
        if ((r = SendRecord(file, &record, &totals)) != FLT_SUCCESS) return r;
    }

    // META_STRETCHDIB: head, BITMAPINFOHEADER and colour table from the
    // scratch buffer, then the rows straight from the host's row buffer.
    const uint32_t colorCount = static_cast<uint32_t>(colors);
    const uint32_t stretchWords = (bytesPerLine / 2) * height + 2 * colorCount + WMF_STRETCHDIB_FIXED_WORDS;
    record = BeginRecord(scratch, stretchWords, FMT_META_STRETCHDIB);
    PutU16(&record, SRCCOPY_ROP & 0xFFFF);  // raster operation, low word first
    PutU16(&record, SRCCOPY_ROP >> 16);
    PutU16(&record, 0);  // DIB_RGB_COLORS
    PutU16(&record, height);  // source height, width, y, x
    PutU16(&record, width);
    PutU16(&record, 0);
    PutU16(&record, 0);
    PutU16(&record, height);  // destination height, width, y, x
    PutU16(&record, width);
    PutU16(&record, 0);
    PutU16(&record, 0);
    PutU32(&record, FMT_DIB_INFO_HEADER_BYTES);  // biSize
    PutU32(&record, width & 0xFFFF);    // biWidth
    PutU32(&record, height & 0xFFFF);   // biHeight, positive: bottom-up rows
    PutU16(&record, 1);                 // biPlanes
    PutU16(&record, static_cast<uint32_t>(image->BitsPerPixel));
    PutU32(&record, 0);                       // BI_RGB
    PutU32(&record, bytesPerLine * height);   // biSizeImage
    PutU32(&record, 0);                       // biXPelsPerMeter
    PutU32(&record, 0);                       // biYPelsPerMeter
    PutU32(&record, colorCount & 0xFFFF);     // biClrUsed
    PutU32(&record, colorCount & 0xFFFF);     // biClrImportant
    for (int32_t i = 0; i < colors; ++i) {
        const uint8_t *entry = PaletteEntry(context->Palette, static_cast<uint32_t>(i));
        PutU8(&record, entry[0]);  // RGBQUAD: blue, green, red, reserved
        PutU8(&record, entry[1]);
        PutU8(&record, entry[2]);
        PutU8(&record, 0);
    }
    if (!RecordOk(&record)) return FLT_FAILURE;
    if (!WriteBytes(file, record.Data, static_cast<int32_t>(record.Size))) return FLT_ERR_WRITE;
    if ((r = WriteRasterRows(context)) != FLT_SUCCESS) return r;
    CountRecord(&totals, stretchWords);

    record = BeginRecord(scratch, WMF_EOF_WORDS, FMT_META_EOF);
    if ((r = SendRecord(file, &record, &totals)) != FLT_SUCCESS) return r;

    SetU32At(&header, WmfHeaderAt::mtSize, totals.Size);
    SetU16At(&header, WmfHeaderAt::mtNoObjects, totals.NoObjects);
    SetU32At(&header, WmfHeaderAt::mtMaxRecord, totals.MaxRecord);
    if (!RecordOk(&header)) return FLT_FAILURE;
    if (HostFileSeek(file, headerPosition, HOST_SEEK_SET) != headerPosition) return FLT_ERR_WRITE;
    if (!WriteBytes(file, headerBytes, FMT_WMF_HEADER_BYTES)) return FLT_ERR_WRITE;
    return FLT_SUCCESS;
}
