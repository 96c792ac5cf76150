// Header probes.  Both read through the host's file services on a handle the
// caller owns, in a fixed order of reads and seeks that fltLoad later relies
// on (it seeks to StartPosition itself).  Arithmetic on file values is done
// the way a 32-bit build of the original computes it: differences and
// products wrap modulo 2^32, written out here with unsigned types.
#include "read/probe.h"

#include <cmath>
#include <cstdint>

#include "read/le_cursor.h"
#include "zephcore.h"
#include "zephwin.h"

namespace {

constexpr int32_t kEmfHeaderSize = 100;
constexpr uint32_t kEmfVersion = 0x00010000u;
constexpr int32_t kPlaceableSize = 22;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr int32_t kMetaHeaderSize = 18;
constexpr int32_t kRecordHeadSize = 6;
constexpr int kMaxRecordHeads = 10;

// Record functions the scan acts on (the system headers may define the
// META_ names as macros, so they are spelled out here).
constexpr uint16_t kMetaSetMapMode = 0x0103;      // META_SETMAPMODE
constexpr uint16_t kMetaSetWindowExt = 0x020C;    // META_SETWINDOWEXT
constexpr uint16_t kMetaSetViewportExt = 0x020E;  // META_SETVIEWPORTEXT

int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// |v|, with INT32_MIN (which has no positive counterpart) held at INT32_MAX
// so that a size is never negative.
int32_t AbsSize(int32_t v) {
    if (v == INT32_MIN) return INT32_MAX;
    return v < 0 ? -v : v;
}

// Dots per inch of a reference device: pixels / millimetres * 25.4 in double
// precision (divide first: 1280 / 254 * 25.4 is 127.99999999999999 and
// truncates to 127), truncated to 64 bits of which the low 32 are kept.  A
// millimetre size of 0 gives no finite number and counts as 0; 0 becomes 96.
int32_t DeviceResolution(int32_t pixels, int32_t millimetres) {
    double dpi = static_cast<double>(pixels) / static_cast<double>(millimetres) * 25.4;
    int32_t result = 0;
    // With a non-zero divisor |dpi| < 2^31 * 25.4, well inside 64 bits.
    if (std::isfinite(dpi)) result = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(dpi)));
    return result == 0 ? 96 : result;
}

// Reads one int16 parameter of a record; false unless exactly 2 bytes came.
bool ReadParameter(int32_t file, int32_t *out) {
    uint8_t bytes[2];
    if (HostFileRead(file, bytes, 2) != 2) return false;
    LeCursor c = MakeLeCursor(bytes, sizeof bytes);
    *out = ReadI16Le(&c);
    return true;
}

// Skips the rest of a record whose head and `consumed` parameter bytes have
// been read.  rdSize counts 16-bit words; the byte count wraps modulo 2^32,
// and the seek is made whatever it comes to, backwards included.
void SkipRest(int32_t file, uint32_t rdSize, uint32_t consumed) {
    uint32_t bytes = rdSize * 2u;
    if (bytes != consumed) HostFileSeek(file, static_cast<int32_t>(bytes - consumed), HOST_SEEK_CUR);
}

}  // namespace

int32_t ProbeEmfHeader(int32_t file, EmfHeaderProbe *probe) {
    HostFileSeek(file, 0, HOST_SEEK_SET);
    probe->StartPosition = HostFileSeek(file, 0, HOST_SEEK_CUR);

    uint8_t header[kEmfHeaderSize];
    int32_t got = HostFileRead(file, header, kEmfHeaderSize);
    if (got < 0) return FLT_ERR_READ;
    if (got != kEmfHeaderSize) return FLT_ERR_FORMAT;

    LeCursor c = MakeLeCursor(header, sizeof header);
    SeekCursor(&c, 4);
    uint32_t nSize = ReadU32Le(&c);
    SeekCursor(&c, 24);
    int32_t frameLeft = ReadI32Le(&c);
    int32_t frameTop = ReadI32Le(&c);
    int32_t frameRight = ReadI32Le(&c);
    int32_t frameBottom = ReadI32Le(&c);
    SeekCursor(&c, 44);
    uint32_t nVersion = ReadU32Le(&c);
    uint32_t nBytes = ReadU32Le(&c);
    SeekCursor(&c, 72);
    int32_t deviceCx = ReadI32Le(&c);
    int32_t deviceCy = ReadI32Le(&c);
    int32_t millimetresCx = ReadI32Le(&c);
    int32_t millimetresCy = ReadI32Le(&c);

    // Nothing but the version is tested: iType and dSignature may say anything.
    if (nVersion != kEmfVersion) return FLT_ERR_FORMAT;
    // The result of this seek is not looked at; the loader seeks again.
    if (nSize != static_cast<uint32_t>(kEmfHeaderSize))
        HostFileSeek(file, static_cast<int32_t>(nSize), HOST_SEEK_SET);

    probe->FileSize = nBytes;
    probe->XResolution = DeviceResolution(deviceCx, millimetresCx);
    probe->YResolution = DeviceResolution(deviceCy, millimetresCy);
    // A millimetre size of 0 makes MulDiv answer -1, so the size comes out as 1.
    probe->Width = MulDiv(WrapSub(frameRight, frameLeft), deviceCx, WrapMul(millimetresCx, 100));
    probe->Height = MulDiv(WrapSub(frameBottom, frameTop), deviceCy, WrapMul(millimetresCy, 100));
    probe->Width = AbsSize(probe->Width);
    probe->Height = AbsSize(probe->Height);
    return FLT_SUCCESS;
}

int32_t ProbeWmfHeader(int32_t file, int32_t resolution, WmfHeaderProbe *probe) {
    HostFileSeek(file, 0, HOST_SEEK_SET);
    uint8_t placeable[kPlaceableSize];
    int32_t got = HostFileRead(file, placeable, kPlaceableSize);
    if (got < 0) return FLT_ERR_READ;
    LeCursor pc = MakeLeCursor(placeable, static_cast<size_t>(got));
    bool isPlaceable = got == kPlaceableSize && ReadU32Le(&pc) == kPlaceableKey;
    // Without a placeable header the METAHEADER starts at 0: go back by what
    // was read (a file shorter than 22 bytes is then read again from 0).
    if (!isPlaceable) HostFileSeek(file, -got, HOST_SEEK_CUR);
    probe->StartPosition = HostFileSeek(file, 0, HOST_SEEK_CUR);

    uint8_t meta[kMetaHeaderSize];
    got = HostFileRead(file, meta, kMetaHeaderSize);
    if (got < 0) return FLT_ERR_READ;
    if (got != kMetaHeaderSize) return FLT_ERR_FORMAT;
    LeCursor mc = MakeLeCursor(meta, sizeof meta);
    ReadU16Le(&mc);  // mtType
    uint16_t mtHeaderSize = ReadU16Le(&mc);
    uint16_t mtVersion = ReadU16Le(&mc);
    uint32_t mtSize = ReadU32Le(&mc);
    if (mtVersion != 0x0300 && mtVersion != 0x0100) return FLT_ERR_FORMAT;
    if (mtHeaderSize != 9) return FLT_ERR_FORMAT;

    probe->Flags = 0;
    probe->ExtentX = 0;
    probe->ExtentY = 0;
    probe->Width = 0;
    probe->Height = 0;
    probe->FileSize = mtSize * 2u;

    if (isPlaceable) {
        LeCursor c = MakeLeCursor(placeable, sizeof placeable);
        SeekCursor(&c, 6);
        int32_t left = ReadI16Le(&c);
        int32_t top = ReadI16Le(&c);
        int32_t right = ReadI16Le(&c);
        int32_t bottom = ReadI16Le(&c);
        uint16_t inch = ReadU16Le(&c);
        probe->OriginX = left;
        probe->OriginY = top;
        probe->ExtentX = right - left;  // of sign-extended 16-bit values: cannot overflow
        probe->ExtentY = bottom - top;
        probe->Flags = WMF_FLAG_PLACEABLE;
        probe->Inch = inch;
    } else {
        probe->OriginX = 0;
        probe->OriginY = 0;
        probe->Inch = 96;
    }

    for (int i = 0; i < kMaxRecordHeads; ++i) {
        uint8_t head[kRecordHeadSize];
        got = HostFileRead(file, head, kRecordHeadSize);
        if (got == 0) break;  // end of file ends the scan quietly
        if (got != kRecordHeadSize) return FLT_ERR_FORMAT;
        LeCursor hc = MakeLeCursor(head, sizeof head);
        uint32_t rdSize = ReadU32Le(&hc);
        uint16_t rdFunction = ReadU16Le(&hc);
        if (rdFunction == 0) break;  // META_EOF
        if (rdSize == 0) break;

        int32_t first, second;
        if (rdFunction == kMetaSetWindowExt && !isPlaceable) {
            // A placeable header's bounding box wins over the window extent.
            if (!ReadParameter(file, &first)) return FLT_ERR_FORMAT;
            probe->ExtentY = AbsSize(first);
            if (!ReadParameter(file, &second)) return FLT_ERR_FORMAT;
            probe->ExtentX = AbsSize(second);
            SkipRest(file, rdSize, 10);
        } else if (rdFunction == kMetaSetViewportExt) {
            if (!ReadParameter(file, &first)) return FLT_ERR_FORMAT;
            probe->Height = AbsSize(first);
            if (!ReadParameter(file, &second)) return FLT_ERR_FORMAT;
            probe->Width = AbsSize(second);
            SkipRest(file, rdSize, 10);
            probe->Flags |= WMF_FLAG_VIEWPORT_EXT;
        } else if (rdFunction == kMetaSetMapMode) {
            int32_t mode;
            if (!ReadParameter(file, &mode)) return FLT_ERR_FORMAT;
            if (mode == MM_TEXT) {
                probe->Flags |= WMF_FLAG_MM_TEXT;
            } else if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) {
                probe->Flags |= WMF_FLAG_OTHER_MAPMODE;
            }
            SkipRest(file, rdSize, 8);
        } else {
            // Every other record is skipped by its size, even a seek of 0 or
            // one that goes backwards.
            HostFileSeek(file, static_cast<int32_t>(rdSize * 2u - 6u), HOST_SEEK_CUR);
        }
    }

    if (probe->ExtentX == 0) {  // only the width is tested
        probe->ExtentX = 640;
        probe->ExtentY = 480;
    }
    if (probe->Width == 0) {
        // An Inch of 0 cannot scale anything: such a file is taken at its
        // logical size, as if no resolution had been asked for.
        if ((probe->Flags & WMF_FLAG_OTHER_MAPMODE) || resolution == 0 || probe->Inch <= 0) {
            probe->Width = probe->ExtentX;
            probe->Height = probe->ExtentY;
        } else {
            int32_t round = probe->Inch - 1;
            probe->Width = WrapAdd(WrapMul(probe->ExtentX, resolution), round) / probe->Inch;
            probe->Height = WrapAdd(WrapMul(probe->ExtentY, resolution), round) / probe->Inch;
        }
    }
    probe->Width = AbsSize(probe->Width);
    probe->Height = AbsSize(probe->Height);
    return FLT_SUCCESS;
}
