// Identifying metafile bytes and working out the picture's own size.
//
// The geometry is the filter's: an EMF is measured by its frame (hundredths
// of a millimetre), a placeable WMF by its bounding box over its units per
// inch, a WMF without placeable header by the window extent its records set
// (640 x 480 when they set none) at 96 units per inch.  Unlike the filter's
// probe, which looks at the first ten records of a file, the whole record
// list is read here, as the platform plays it.
#include "picture.h"

#include <cmath>
#include <cstdlib>

#include "read/le_cursor.h"

namespace {

constexpr size_t kEmfHeaderMin = 88;  // ENHMETAHEADER up to szlMillimeters
constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kMetaHeaderSize = 18;
constexpr uint16_t kMetaSetMapMode = 0x0103;    // META_SETMAPMODE
constexpr uint16_t kMetaSetWindowExt = 0x020C;  // META_SETWINDOWEXT
constexpr uint16_t kMetaSetViewportOrg = 0x020D;    // META_SETVIEWPORTORG
constexpr uint16_t kMetaSetViewportExt = 0x020E;    // META_SETVIEWPORTEXT
constexpr uint16_t kMetaOffsetViewportOrg = 0x0211; // META_OFFSETVIEWPORTORG
constexpr uint16_t kModeText = 1;               // MM_TEXT
constexpr uint16_t kModeAnisotropic = 8;        // MM_ANISOTROPIC
constexpr double kHundredthsMmPerInch = 2540.0;

int32_t Damaged(std::string *why, const std::string &text) {
    *why = text;
    return ZEPH_RENDER_ERR_DAMAGED;
}

bool LooksLikeEmf(const uint8_t *data, size_t size) {
    if (size < kEmfHeaderMin) return false;
    LeCursor c = MakeLeCursor(data, size);
    const uint32_t type = ReadU32Le(&c);
    SeekCursor(&c, 40);
    return type == kEmrHeader && ReadU32Le(&c) == kEmfSignature;
}

bool LooksLikeMetaHeader(const uint8_t *data, size_t size) {
    if (size < kMetaHeaderSize) return false;
    LeCursor c = MakeLeCursor(data, size);
    ReadU16Le(&c);  // mtType: the platform decides
    const uint16_t headerSize = ReadU16Le(&c);
    const uint16_t version = ReadU16Le(&c);
    return headerSize == 9 && (version == 0x0300 || version == 0x0100);
}

int32_t ReadEmf(const uint8_t *data, size_t size, MetafilePicture *picture, std::string *why) {
    LeCursor c = MakeLeCursor(data, size);
    SeekCursor(&c, 8);
    const int64_t boundsLeft = ReadI32Le(&c), boundsTop = ReadI32Le(&c);
    const int64_t boundsRight = ReadI32Le(&c), boundsBottom = ReadI32Le(&c);
    const int64_t frameLeft = ReadI32Le(&c), frameTop = ReadI32Le(&c);
    const int64_t frameRight = ReadI32Le(&c), frameBottom = ReadI32Le(&c);
    SeekCursor(&c, 48);
    const uint32_t nBytes = ReadU32Le(&c);
    SeekCursor(&c, 72);
    const int64_t deviceCx = ReadI32Le(&c), deviceCy = ReadI32Le(&c);
    const int64_t millimetresCx = ReadI32Le(&c), millimetresCy = ReadI32Le(&c);

    if (nBytes > size)
        return Damaged(why, "the EMF header declares " + std::to_string(nBytes) + " bytes, the data has " +
                                std::to_string(size));
    picture->Format = ZEPH_RENDER_FORMAT_EMF;
    picture->Bits = data;
    picture->Length = nBytes;
    picture->WidthInches = std::llabs(frameRight - frameLeft) / kHundredthsMmPerInch;
    picture->HeightInches = std::llabs(frameBottom - frameTop) / kHundredthsMmPerInch;
    // A frame of no size: the bounds in device pixels over the reference
    // device's resolution, when it has one.
    if ((picture->WidthInches == 0 || picture->HeightInches == 0) && deviceCx > 0 && deviceCy > 0 &&
        millimetresCx > 0 && millimetresCy > 0) {
        picture->WidthInches = (std::llabs(boundsRight - boundsLeft) + 1) * millimetresCx / 25.4 / deviceCx;
        picture->HeightInches = (std::llabs(boundsBottom - boundsTop) + 1) * millimetresCy / 25.4 / deviceCy;
    }
    return ZEPH_RENDER_OK;
}

// Records that set state rather than draw; the window extent that counts
// is the last one set before the first record that draws.
bool SetsStateOnly(uint16_t rdFunction) {
    switch (rdFunction) {
        case 0x001E: case 0x0035: case 0x0037: case 0x00F7: case 0x0102: case 0x0103: case 0x0104:
        case 0x0105: case 0x0106: case 0x0107: case 0x0108: case 0x0127: case 0x012C: case 0x012D:
        case 0x012E: case 0x0142: case 0x0149: case 0x01F0: case 0x01F9: case 0x0201: case 0x0209:
        case 0x020A: case 0x020B: case 0x020C: case 0x020D: case 0x020E: case 0x020F: case 0x0211:
        case 0x0214: case 0x0220: case 0x0231: case 0x0234: case 0x02FA: case 0x02FB: case 0x02FC:
        case 0x0410: case 0x0412: case 0x0415: case 0x0416: case 0x0626: case 0x06FF:
            return true;
        default:
            return false;
    }
}

// One walk over the records after the METAHEADER: the window extent (when
// `wantExtent`), the records that place the viewport, and every MM_TEXT made
// anisotropic.
void WalkWmfRecords(MetafilePicture *picture, bool wantExtent) {
    uint8_t *bits = picture->Patched.data();
    const size_t length = picture->Patched.size();
    bool drawn = false, haveExtent = false;
    size_t at = kMetaHeaderSize;
    while (length - at >= 6) {
        LeCursor c = MakeLeCursor(bits + at, length - at);
        const uint32_t rdSize = ReadU32Le(&c);
        const uint16_t rdFunction = ReadU16Le(&c);
        if (rdFunction == 0 || rdSize < 3) break;  // META_EOF, or a size that goes nowhere
        const uint64_t bytes = uint64_t{rdSize} * 2;
        if (bytes > length - at) break;  // the last record reaches past the data
        if (rdFunction == kMetaSetMapMode && bytes >= 8 && ReadU16Le(&c) == kModeText) {
            bits[at + 6] = static_cast<uint8_t>(kModeAnisotropic);
            bits[at + 7] = 0;
        } else if (rdFunction == kMetaSetWindowExt && wantExtent && bytes >= 10 && !(drawn && haveExtent)) {
            const int32_t y = ReadI16Le(&c), x = ReadI16Le(&c);
            if (x != 0) {
                picture->ExtentX = std::abs(x);
                picture->ExtentY = std::abs(y);
                haveExtent = true;
            }
        } else if ((rdFunction == kMetaSetViewportExt || rdFunction == kMetaSetViewportOrg ||
                    rdFunction == kMetaOffsetViewportOrg) && bytes >= 10) {
            if (rdFunction == kMetaSetViewportExt && picture->ViewportX == 0) {
                const int32_t y = ReadI16Le(&c), x = ReadI16Le(&c);
                picture->ViewportX = std::abs(x);
                picture->ViewportY = std::abs(y);
            }
            picture->ViewportRecords.push_back(at);
        }
        if (!SetsStateOnly(rdFunction)) drawn = true;
        at += static_cast<size_t>(bytes);
    }
}

int32_t ReadWmf(const uint8_t *data, size_t size, MetafilePicture *picture, std::string *why) {
    LeCursor pc = MakeLeCursor(data, size);
    const bool placeable = size >= kPlaceableSize && ReadU32Le(&pc) == kPlaceableKey;
    const size_t start = placeable ? kPlaceableSize : 0;
    if (!LooksLikeMetaHeader(data + start, size - start))
        return Damaged(why, "a placeable header without a valid METAHEADER after it");
    LeCursor mc = MakeLeCursor(data + start, size - start);
    SeekCursor(&mc, 6);
    const uint64_t declared = uint64_t{ReadU32Le(&mc)} * 2;
    // A file shorter than its header says (writers get mtSize wrong in
    // several ways) plays what it has; a trailing zero word that mtSize
    // leaves out is taken in, as the filter does.
    const size_t available = size - start;
    uint64_t length = declared >= kMetaHeaderSize && declared <= available ? declared : available;
    if (length + 2 <= available && data[start + length] == 0 && data[start + length + 1] == 0) length += 2;
    length &= ~uint64_t{1};

    picture->Format = ZEPH_RENDER_FORMAT_WMF;
    picture->Patched.assign(data + start, data + start + length);
    picture->Bits = picture->Patched.data();
    picture->Length = picture->Patched.size();
    int32_t inch = 96;
    if (placeable) {
        LeCursor c = MakeLeCursor(data, size);
        SeekCursor(&c, 6);
        const int32_t left = ReadI16Le(&c), top = ReadI16Le(&c);
        const int32_t right = ReadI16Le(&c), bottom = ReadI16Le(&c);
        const int32_t units = ReadU16Le(&c);
        picture->OriginX = left;
        picture->OriginY = top;
        picture->ExtentX = right - left;
        picture->ExtentY = bottom - top;
        if (units > 0) inch = units;
    }
    WalkWmfRecords(picture, !placeable);
    if (picture->ExtentX == 0) {
        picture->ExtentX = 640;
        picture->ExtentY = 480;
    }
    picture->WidthInches = std::abs(picture->ExtentX) / static_cast<double>(inch);
    picture->HeightInches = std::abs(picture->ExtentY) / static_cast<double>(inch);
    // A file that sets its own viewport draws in pixels of that viewport:
    // its size is the viewport's, taken at 96 pixels per inch.
    if (picture->ViewportX > 0 && picture->ViewportY > 0) {
        picture->WidthInches = picture->ViewportX / 96.0;
        picture->HeightInches = picture->ViewportY / 96.0;
    }
    return ZEPH_RENDER_OK;
}

void PutI16(uint8_t *at, int32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> 8);
}

// Pixels for `inches` at `dotsPerInch`: up for a WMF, as the filter's
// integer arithmetic does, to the nearest for an EMF, as its MulDiv does;
// a small tolerance keeps 96.0000001 at 96.
double Pixels(int32_t format, double inches, double dotsPerInch) {
    const double exact = inches * dotsPerInch;
    return format == ZEPH_RENDER_FORMAT_WMF ? std::ceil(exact - 1e-6) : std::floor(exact + 0.5);
}

}  // namespace

int32_t ReadMetafilePicture(const uint8_t *data, size_t size, MetafilePicture *picture, std::string *why) {
    if (LooksLikeEmf(data, size)) return ReadEmf(data, size, picture, why);
    LeCursor c = MakeLeCursor(data, size);
    if ((size >= kPlaceableSize && ReadU32Le(&c) == kPlaceableKey) || LooksLikeMetaHeader(data, size))
        return ReadWmf(data, size, picture, why);
    *why = "not a WMF or EMF";
    return ZEPH_RENDER_ERR_FORMAT;
}

bool PictureSize(const MetafilePicture &picture, const ZephRenderOptions &options, int32_t *width,
                 int32_t *height, std::string *why) {
    if ((picture.WidthInches <= 0 || picture.HeightInches <= 0) && !(options.Width > 0 && options.Height > 0)) {
        *why = "the picture's frame has no size; give both a width and a height";
        return false;
    }
    const double dpi = (options.Dpi > 0 ? options.Dpi : 96.0) * (options.Scale > 0 ? options.Scale : 1.0);
    double w = Pixels(picture.Format, picture.WidthInches, dpi);
    double h = Pixels(picture.Format, picture.HeightInches, dpi);
    const double aspect = picture.WidthInches > 0 && picture.HeightInches > 0
                              ? picture.HeightInches / picture.WidthInches
                              : 1.0;
    if (options.Width > 0 && options.Height > 0) {
        w = options.Width;
        h = options.Height;
    } else if (options.Width > 0) {
        w = options.Width;
        h = std::floor(w * aspect + 0.5);
    } else if (options.Height > 0) {
        h = options.Height;
        w = std::floor(h / aspect + 0.5);
    }
    if (!(w < 2147483647.0 && h < 2147483647.0)) {  // also false for NaN
        *why = "the picture comes to more than 2^31 pixels on a side";
        return false;
    }
    *width = w < 1 ? 1 : static_cast<int32_t>(w);
    *height = h < 1 ? 1 : static_cast<int32_t>(h);
    return true;
}

bool ScaleWmfViewport(MetafilePicture *picture, int32_t width, int32_t height, std::string *why) {
    if (picture->ViewportRecords.empty() || picture->ViewportX <= 0 || picture->ViewportY <= 0) return true;
    const double sx = static_cast<double>(width) / picture->ViewportX;
    const double sy = static_cast<double>(height) / picture->ViewportY;
    if (sx == 1 && sy == 1) return true;
    for (size_t at : picture->ViewportRecords) {
        uint8_t *params = picture->Patched.data() + at + 6;
        LeCursor c = MakeLeCursor(params, 4);
        const double y = std::floor(ReadI16Le(&c) * sy + 0.5), x = std::floor(ReadI16Le(&c) * sx + 0.5);
        if (x < -32768 || x > 32767 || y < -32768 || y > 32767) {
            *why = "this WMF sets its own viewport, which cannot be scaled to " + std::to_string(width) + " x " +
                   std::to_string(height) + " pixels";
            return false;
        }
        PutI16(params, static_cast<int32_t>(y));
        PutI16(params + 2, static_cast<int32_t>(x));
    }
    return true;
}
