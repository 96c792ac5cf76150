// Header probes.  Both read through the host's file services on a handle the
// caller owns, in a fixed order of reads and seeks that fltLoad later relies
// on (it seeks to StartPosition itself).  Arithmetic on file values is done
// the way a 32-bit build of the original computes it: differences and
// products wrap modulo 2^32, written out here with unsigned types.
#include "read/probe.h"

#include <cmath>
#include <cstdint>

#include "emf_format.h"
#include "le_cursor.h"
#include "wmf_format.h"
#include "zephcore.h"
#include "zephwin.h"

namespace {

using zeph::LeCursor;

constexpr int32_t kEmfHeaderSize = FMT_EMF_HEADER_BYTES;
constexpr int32_t kPlaceableSize = FMT_WMF_PLACEABLE_BYTES;
constexpr int32_t kMetaHeaderSize = FMT_WMF_HEADER_BYTES;
constexpr int32_t kRecordHeadSize = FMT_WMF_RECORD_HEAD_BYTES;
constexpr int kMaxRecordHeads = 10;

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
    LeCursor c(bytes, sizeof bytes);
    *out = c.i16le();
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

    LeCursor c(header, sizeof header);
    c.seek(4);
    uint32_t nSize = c.u32le();
    c.seek(EmfHeaderAt::rclFrame);
    int32_t frameLeft = c.i32le();
    int32_t frameTop = c.i32le();
    int32_t frameRight = c.i32le();
    int32_t frameBottom = c.i32le();
    c.seek(EmfHeaderAt::nVersion);
    uint32_t nVersion = c.u32le();
    uint32_t nBytes = c.u32le();
    c.seek(EmfHeaderAt::szlDevice);
    int32_t deviceCx = c.i32le();
    int32_t deviceCy = c.i32le();
    int32_t millimetresCx = c.i32le();
    int32_t millimetresCy = c.i32le();

    // Nothing but the version is tested: iType and dSignature may say anything.
    if (nVersion != FMT_EMF_VERSION) return FLT_ERR_FORMAT;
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
    LeCursor pc(placeable, static_cast<size_t>(got));
    bool isPlaceable = got == kPlaceableSize && pc.u32le() == FMT_WMF_PLACEABLE_KEY;
    // Without a placeable header the METAHEADER starts at 0: go back by what
    // was read (a file shorter than 22 bytes is then read again from 0).
    if (!isPlaceable) HostFileSeek(file, -got, HOST_SEEK_CUR);
    probe->StartPosition = HostFileSeek(file, 0, HOST_SEEK_CUR);

    uint8_t meta[kMetaHeaderSize];
    got = HostFileRead(file, meta, kMetaHeaderSize);
    if (got < 0) return FLT_ERR_READ;
    if (got != kMetaHeaderSize) return FLT_ERR_FORMAT;
    LeCursor mc(meta, sizeof meta);
    mc.u16le();  // mtType
    uint16_t mtHeaderSize = mc.u16le();
    uint16_t mtVersion = mc.u16le();
    uint32_t mtSize = mc.u32le();
    if (mtVersion != FMT_WMF_VERSION_3 && mtVersion != FMT_WMF_VERSION_1) return FLT_ERR_FORMAT;
    if (mtHeaderSize != FMT_WMF_HEADER_WORDS) return FLT_ERR_FORMAT;

    probe->Flags = 0;
    probe->ExtentX = 0;
    probe->ExtentY = 0;
    probe->Width = 0;
    probe->Height = 0;
    probe->FileSize = mtSize * 2u;

    if (isPlaceable) {
        LeCursor c(placeable, sizeof placeable);
        c.seek(WmfPlaceableAt::BoundingBox);
        int32_t left = c.i16le();
        int32_t top = c.i16le();
        int32_t right = c.i16le();
        int32_t bottom = c.i16le();
        uint16_t inch = c.u16le();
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
        LeCursor hc(head, sizeof head);
        uint32_t rdSize = hc.u32le();
        uint16_t rdFunction = hc.u16le();
        if (rdFunction == FMT_META_EOF) break;
        if (rdSize == 0) break;

        int32_t first, second;
        if (rdFunction == FMT_META_SETWINDOWEXT && !isPlaceable) {
            // A placeable header's bounding box wins over the window extent.
            if (!ReadParameter(file, &first)) return FLT_ERR_FORMAT;
            probe->ExtentY = AbsSize(first);
            if (!ReadParameter(file, &second)) return FLT_ERR_FORMAT;
            probe->ExtentX = AbsSize(second);
            SkipRest(file, rdSize, kRecordHeadSize + 4);
        } else if (rdFunction == FMT_META_SETVIEWPORTEXT) {
            if (!ReadParameter(file, &first)) return FLT_ERR_FORMAT;
            probe->Height = AbsSize(first);
            if (!ReadParameter(file, &second)) return FLT_ERR_FORMAT;
            probe->Width = AbsSize(second);
            SkipRest(file, rdSize, kRecordHeadSize + 4);
            probe->Flags |= WMF_FLAG_VIEWPORT_EXT;
        } else if (rdFunction == FMT_META_SETMAPMODE) {
            int32_t mode;
            if (!ReadParameter(file, &mode)) return FLT_ERR_FORMAT;
            if (mode == MM_TEXT) {
                probe->Flags |= WMF_FLAG_MM_TEXT;
            } else if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) {
                probe->Flags |= WMF_FLAG_OTHER_MAPMODE;
            }
            SkipRest(file, rdSize, kRecordHeadSize + 2);
        } else {
            // Every other record is skipped by its size, even a seek of 0 or
            // one that goes backwards.
            HostFileSeek(file, static_cast<int32_t>(rdSize * 2u - kRecordHeadSize), HOST_SEEK_CUR);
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
