/*
 * Plays the host's part in a save: fltSave gets a request holding a source bitmap and three
 * callbacks that supply made-up pixels. Begin describes the converted bitmap and lends out a row
 * buffer and a palette, and Row then fills one row using the line size Begin set. Their state
 * lives in SyntheticPicture, so a picture can be saved repeatedly but must outlive each save and
 * not serve two at once.
 */
#include "synthetic_host.h"
#include <cstring>
#include <vector>
#include "zephcore.h"

struct SyntheticPicture {
    HostBitmap Source;  // first: the callbacks get this pointer
    HostBitmap Converted;
    std::vector<uint8_t> Row;
    std::vector<uint8_t> Palette;
    // Records that HostBitmapAllocate was asked for, so that FreeSyntheticPicture calls
    // HostBitmapFree only then.
    bool Storage;
};

namespace {

int32_t FLT_CALL Begin(HostBitmap *bitmap, HostBitmap **converted, int32_t bits, uint32_t *,
                       uint8_t **rowBuffer, int32_t, uint32_t, uint32_t, uint8_t **palette) {
    SyntheticPicture *s = reinterpret_cast<SyntheticPicture *>(bitmap);
    std::memset(&s->Converted, 0, sizeof s->Converted);
    s->Converted.Width = bitmap->Width;
    s->Converted.Height = bitmap->Height;
    s->Converted.BitsPerPixel = bits;
    // Rows are padded to whole 32-bit words: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes. The 64-bit product keeps a large width from overflowing.
    s->Converted.BytesPerLine =
        static_cast<int32_t>((static_cast<int64_t>(bitmap->Width) * bits + 31) / 32 * 4);
    s->Converted.ColorCount = bits == 8 ? 256 : 0;
    s->Converted.XResolution = 96;
    s->Row.assign(static_cast<size_t>(s->Converted.BytesPerLine), 0);
    // A grey ramp: entry i holds i in its first three bytes, and the fourth stays zero.
    s->Palette.assign(FLT_PALETTE_ENTRY_OFFSET + 4 * 256, 0);
    for (int i = 0; i < 256; ++i)
        std::memset(&s->Palette[FLT_PALETTE_ENTRY_OFFSET + 4 * i], i, 3);
    *converted = &s->Converted;
    *rowBuffer = s->Row.data();
    *palette = s->Palette.data();
    return FLT_SUCCESS;
}

int32_t FLT_CALL Row(HostBitmap *, HostBitmap *converted, uint8_t *rowBuffer, int32_t row,
                     int32_t, uint32_t, uint32_t, uint32_t, uint8_t *) {
    // A cheap pattern that still changes from row to row.
    std::memset(rowBuffer, row & 0xFF, static_cast<size_t>(converted->BytesPerLine));
    return FLT_SUCCESS;
}

// Frees nothing: the buffers stay with the picture, and the next Begin can reuse their capacity.
int32_t FLT_CALL End(HostBitmap *, HostBitmap **, uint32_t *, uint8_t **, uint8_t **) {
    return 0;
}

}  // namespace

SyntheticPicture *MakeSyntheticPicture(int32_t width, int32_t height, bool withStorage) {
    SyntheticPicture *s = new SyntheticPicture();
    HostBitmapInit(&s->Source, width, height, 24);
    s->Storage = withStorage;
    if (withStorage && HostBitmapAllocate(&s->Source, 1) != FLT_SUCCESS) {
        delete s;
        return nullptr;
    }
    return s;
}

void FreeSyntheticPicture(SyntheticPicture *picture) {
    if (picture->Storage) HostBitmapFree(&picture->Source);
    delete picture;
}

int32_t SaveSynthetic(SyntheticPicture *s, const char *path, int32_t format, int32_t bits) {
    FltSaveRequest request;
    std::memset(&request, 0, sizeof request);
    request.FileName = path;
    request.Bitmap = &s->Source;
    request.BitsPerPixel = bits;
    request.Format = format;
    request.BeginSave = Begin;
    request.GetSaveRow = Row;
    request.EndSave = End;
    return fltSave(&request);
}

int32_t SaveSyntheticPicture(const char *path, int32_t format, int32_t width, int32_t height,
                             int32_t bits) {
    // The EMF writer asks the kernel for a DC of the source, which needs storage.
    SyntheticPicture *s = MakeSyntheticPicture(width, height, format == FLT_FORMAT_EMF);
    if (s == nullptr) return FLT_FAILURE;
    const int32_t result = SaveSynthetic(s, path, format, bits);
    FreeSyntheticPicture(s);
    return result;
}
