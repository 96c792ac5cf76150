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

#include "emf_format.h"
#include "le_cursor.h"
#include "wmf_format.h"

namespace {

using zeph::LeCursor;

constexpr uint32_t kEmrHeader = 1;              // EMR_HEADER
constexpr uint16_t kModeText = 1;               // MM_TEXT
constexpr uint16_t kModeAnisotropic = 8;        // MM_ANISOTROPIC
constexpr double kHundredthsMmPerInch = 2540.0;

int32_t Damaged(std::string *why, const std::string &text) {
    *why = text;
    return ZEPH_RENDER_ERR_DAMAGED;
}

bool LooksLikeEmf(const uint8_t *data, size_t size) {
    if (size < FMT_EMF_HEADER_MIN_BYTES) return false;
    LeCursor c(data, size);
    const uint32_t type = c.u32le();
    c.seek(EmfHeaderAt::dSignature);
    return type == kEmrHeader && c.u32le() == FMT_EMF_SIGNATURE;
}

bool LooksLikeMetaHeader(const uint8_t *data, size_t size) {
    if (size < FMT_WMF_HEADER_BYTES) return false;
    LeCursor c(data, size);
    c.u16le();  // mtType: the platform decides
    const uint16_t headerSize = c.u16le();
    const uint16_t version = c.u16le();
    return headerSize == FMT_WMF_HEADER_WORDS && (version == FMT_WMF_VERSION_3 || version == FMT_WMF_VERSION_1);
}

int32_t ReadEmf(const uint8_t *data, size_t size, MetafilePicture *picture, std::string *why) {
    LeCursor c(data, size);
    c.seek(EmfHeaderAt::rclBounds);
    const int64_t boundsLeft = c.i32le(), boundsTop = c.i32le();
    const int64_t boundsRight = c.i32le(), boundsBottom = c.i32le();
    const int64_t frameLeft = c.i32le(), frameTop = c.i32le();
    const int64_t frameRight = c.i32le(), frameBottom = c.i32le();
    c.seek(EmfHeaderAt::nBytes);
    const uint32_t nBytes = c.u32le();
    c.seek(EmfHeaderAt::szlDevice);
    const int64_t deviceCx = c.i32le(), deviceCy = c.i32le();
    const int64_t millimetresCx = c.i32le(), millimetresCy = c.i32le();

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
        case FMT_META_SAVEDC: case FMT_META_REALIZEPALETTE: case FMT_META_SETPALENTRIES:
        case FMT_META_CREATEPALETTE: case FMT_META_SETBKMODE: case FMT_META_SETMAPMODE:
        case FMT_META_SETROP2: case FMT_META_SETRELABS: case FMT_META_SETPOLYFILLMODE:
        case FMT_META_SETSTRETCHBLTMODE: case FMT_META_SETTEXTCHAREXTRA: case FMT_META_RESTOREDC:
        case FMT_META_SELECTCLIPREGION: case FMT_META_SELECTOBJECT: case FMT_META_SETTEXTALIGN:
        case FMT_META_DIBCREATEPATTERNBRUSH: case FMT_META_SETLAYOUT: case FMT_META_DELETEOBJECT:
        case FMT_META_CREATEPATTERNBRUSH: case FMT_META_SETBKCOLOR: case FMT_META_SETTEXTCOLOR:
        case FMT_META_SETTEXTJUSTIFICATION: case FMT_META_SETWINDOWORG: case FMT_META_SETWINDOWEXT:
        case FMT_META_SETVIEWPORTORG: case FMT_META_SETVIEWPORTEXT: case FMT_META_OFFSETWINDOWORG:
        case FMT_META_OFFSETVIEWPORTORG: case FMT_META_MOVETO: case FMT_META_OFFSETCLIPRGN:
        case FMT_META_SETMAPPERFLAGS: case FMT_META_SELECTPALETTE: case FMT_META_CREATEPENINDIRECT:
        case FMT_META_CREATEFONTINDIRECT: case FMT_META_CREATEBRUSHINDIRECT: case FMT_META_SCALEWINDOWEXT:
        case FMT_META_SCALEVIEWPORTEXT: case FMT_META_EXCLUDECLIPRECT: case FMT_META_INTERSECTCLIPRECT:
        case FMT_META_ESCAPE: case FMT_META_CREATEREGION:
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
    size_t at = FMT_WMF_HEADER_BYTES;
    while (length - at >= 6) {
        LeCursor c(bits + at, length - at);
        const uint32_t rdSize = c.u32le();
        const uint16_t rdFunction = c.u16le();
        if (rdFunction == 0 || rdSize < 3) break;  // META_EOF, or a size that goes nowhere
        const uint64_t bytes = uint64_t{rdSize} * 2;
        if (bytes > length - at) break;  // the last record reaches past the data
        if (rdFunction == FMT_META_SETMAPMODE && bytes >= 8 && c.u16le() == kModeText) {
            bits[at + 6] = static_cast<uint8_t>(kModeAnisotropic);
            bits[at + 7] = 0;
        } else if (rdFunction == FMT_META_SETWINDOWEXT && wantExtent && bytes >= 10 && !(drawn && haveExtent)) {
            const int32_t y = c.i16le(), x = c.i16le();
            if (x != 0) {
                picture->ExtentX = std::abs(x);
                picture->ExtentY = std::abs(y);
                haveExtent = true;
            }
        } else if ((rdFunction == FMT_META_SETVIEWPORTEXT || rdFunction == FMT_META_SETVIEWPORTORG ||
                    rdFunction == FMT_META_OFFSETVIEWPORTORG) && bytes >= 10) {
            if (rdFunction == FMT_META_SETVIEWPORTEXT && picture->ViewportX == 0) {
                const int32_t y = c.i16le(), x = c.i16le();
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
    LeCursor pc(data, size);
    const bool placeable = size >= FMT_WMF_PLACEABLE_BYTES && pc.u32le() == FMT_WMF_PLACEABLE_KEY;
    const size_t start = placeable ? FMT_WMF_PLACEABLE_BYTES : 0;
    if (!LooksLikeMetaHeader(data + start, size - start))
        return Damaged(why, "a placeable header without a valid METAHEADER after it");
    LeCursor mc(data + start, size - start);
    mc.seek(WmfHeaderAt::mtSize);
    const uint64_t declared = uint64_t{mc.u32le()} * 2;
    // A file shorter than its header says (writers get mtSize wrong in
    // several ways) plays what it has; a trailing zero word that mtSize
    // leaves out is taken in, as the filter does.
    const size_t available = size - start;
    uint64_t length = declared >= FMT_WMF_HEADER_BYTES && declared <= available ? declared : available;
    if (length + 2 <= available && data[start + length] == 0 && data[start + length + 1] == 0) length += 2;
    length &= ~uint64_t{1};

    picture->Format = ZEPH_RENDER_FORMAT_WMF;
    picture->Patched.assign(data + start, data + start + length);
    picture->Bits = picture->Patched.data();
    picture->Length = picture->Patched.size();
    int32_t inch = 96;
    if (placeable) {
        LeCursor c(data, size);
        c.seek(WmfPlaceableAt::BoundingBox);
        const int32_t left = c.i16le(), top = c.i16le();
        const int32_t right = c.i16le(), bottom = c.i16le();
        const int32_t units = c.u16le();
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
    LeCursor c(data, size);
    if ((size >= FMT_WMF_PLACEABLE_BYTES && c.u32le() == FMT_WMF_PLACEABLE_KEY) || LooksLikeMetaHeader(data, size))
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
        LeCursor c(params, 4);
        const double y = std::floor(c.i16le() * sy + 0.5), x = std::floor(c.i16le() * sx + 0.5);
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
