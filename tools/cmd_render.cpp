// zephwmf render FILE -o OUT.png [--dpi N] [--size WxH] [--limit NAME=N]
// zephwmf render --vector FILE -o OUT
//
// A raster load as a host does it: fltInfo on the opened file, a host bitmap
// of the size it reports (or of --size, for an EMF), fltLoad with a row
// callback that hands every row to the PNG writer, and the picture written
// as a 24-bit PNG.  Rows arrive bottom row first; the writer keeps them
// deflated until the top row is in.
//
// With --vector the load goes to the vector engine instead, and the
// metafile that the engine's drawing then holds is written to OUT; an OUT
// ending in .svg or .pdf gets the engine's document of the drawing, a page
// of the size a raster load would have.
//
// The output is written to a temporary name beside OUT and renamed at the
// end, so a failed render leaves no partial file behind.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "png_output.h"
#include "system.h"
#include "cli_common.h"
#include "zephcore.h"
#include "zephvec.h"
#if !defined(_WIN32)
#include "zephwin_debug.h"
#endif
#include "zephwmf.h"

namespace {

const char kUsage[] =
    "usage: zephwmf render FILE -o OUT.png [--dpi N] [--size WxH] [--limit NAME=N]\n"
    "       zephwmf render --vector FILE -o OUT[.svg|.pdf]\n"
    "  -o OUT       the PNG to write (with --vector: the metafile the engine holds,\n"
    "               or for a name ending in .svg or .pdf that document of it)\n"
    "  --dpi N      resolution to render at, in dots per inch (default 0: the file's own)\n"
    "  --size WxH   bitmap size in pixels for an EMF (a WMF always gets the size its\n"
    "               header works out)\n"
    "  --vector     load into a drawing of the vector engine instead of a bitmap\n"
    "  --limit NAME=N  a budget of the playback (0 turns it off): work-per-pixel\n"
    "               (default 64) and work-base (default 16777216) bound its work, in\n"
    "               units of about a pixel painted; saved-state-bytes (default 67108864)\n"
    "               bounds what SaveDC keeps; memory-bytes (default 201326592) what\n"
    "               its regions, paths, bitmaps and scratch hold at once\n"
    "Exit status 0 on success, 1 when the file cannot be rendered, 2 on a usage error.\n";

// Largest picture the tool keeps in memory, in bytes of 24-bit rows.
constexpr uint64_t kMaxPictureBytes = uint64_t{1} << 30;

struct Options {
    const char *input = nullptr;
    const char *output = nullptr;
    int32_t resolution = 0;
    int32_t width = 0, height = 0;  // 0: the size fltInfo reports
    bool vector = false;
};

bool ParseSize(const char *text, int32_t *width, int32_t *height) {
    if (!text) return false;
    const char *x = std::strchr(text, 'x');
    if (!x) return false;
    std::string w(text, x);
    long long wv = 0, hv = 0;
    if (!ParseWhole(w.c_str(), 1, INT32_MAX, &wv) || !ParseWhole(x + 1, 1, INT32_MAX, &hv)) return false;
    *width = static_cast<int32_t>(wv);
    *height = static_cast<int32_t>(hv);
    return true;
}

// --limit NAME=N: sets that budget of the platform's playbacks.  The
// system's own playback (on Windows) has no such budgets.
bool ParseLimit(const char *text) {
#if defined(_WIN32)
    (void)text;
    return false;
#else
    const char *eq = std::strchr(text, '=');
    if (!eq) return false;
    const std::string name(text, eq);
    errno = 0;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(eq + 1, &end, 10);
    if (errno != 0 || end == eq + 1 || *end != '\0' || eq[1] == '-') return false;
    ZephPlaybackLimits limits;
    ZephGetPlaybackLimits(&limits);
    if (name == "work-per-pixel") limits.WorkPerPixel = value;
    else if (name == "work-base") limits.WorkBase = value;
    else if (name == "saved-state-bytes") limits.SavedStateBytes = value;
    else if (name == "memory-bytes") limits.MemoryBytes = value;
    else return false;
    ZephSetPlaybackLimits(&limits);
    return true;
#endif
}

// 0 to go on, otherwise the exit status.
int ParseOptions(int argc, char **argv, Options *o, bool *help) {
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const bool option = !optionsEnd && arg[0] == '-' && arg[1] != '\0';
        if (option && std::strcmp(arg, "--") == 0) {
            optionsEnd = true;
        } else if (option && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            *help = true;
            return 0;
        } else if (option && std::strcmp(arg, "--vector") == 0) {
            o->vector = true;
        } else if (option && std::strcmp(arg, "-o") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zephwmf render: -o needs a file name\n");
                return 2;
            }
            o->output = argv[++i];
        } else if (option && std::strcmp(arg, "--dpi") == 0) {
            long long v = 0;
            if (i + 1 >= argc || !ParseWhole(argv[i + 1], 0, INT32_MAX, &v)) {
                std::fprintf(stderr, "zephwmf render: --dpi needs a whole number from 0 to %d\n", INT32_MAX);
                return 2;
            }
            o->resolution = static_cast<int32_t>(v);
            ++i;
        } else if (option && std::strcmp(arg, "--limit") == 0) {
            if (i + 1 >= argc || !ParseLimit(argv[i + 1])) {
                std::fprintf(stderr, "zephwmf render: --limit needs NAME=N with NAME work-per-pixel, work-base, "
                                     "saved-state-bytes or memory-bytes\n");
                return 2;
            }
            ++i;
        } else if (option && std::strcmp(arg, "--size") == 0) {
            if (i + 1 >= argc || !ParseSize(argv[i + 1], &o->width, &o->height)) {
                std::fprintf(stderr, "zephwmf render: --size needs WIDTHxHEIGHT in pixels, e.g. 640x480\n");
                return 2;
            }
            ++i;
        } else if (option) {
            std::fprintf(stderr, "zephwmf render: unknown option '%s'\n%s", arg, kUsage);
            return 2;
        } else if (!o->input) {
            o->input = arg;
        } else {
            std::fprintf(stderr, "zephwmf render: one input file only ('%s' is a second)\n", arg);
            return 2;
        }
    }
    if (!o->input || !o->output) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return 0;
}

int Fail(const Options &o, const std::string &why) {
    std::fprintf(stderr, "zephwmf render: %s: %s\n", o.input, why.c_str());
    return 1;
}

// The rows go into the PNG writer as the load delivers them: row 0 (the
// bottom row) first, each once and in order, so no second copy of the
// picture is made beside the module's working bitmap.
struct Picture {
    int32_t height = 0;
    PngWriter *png = nullptr;
    int32_t deliveredCount = 0;
    bool outOfOrder = false;
    bool writeFailed = false;
};

int32_t FLT_CALL StoreRow(FltImageInfo *, HostBitmap *, uint8_t *row, int32_t, int32_t index,
                          int32_t count, uintptr_t data) {
    auto *picture = reinterpret_cast<Picture *>(data);
    if (index != picture->deliveredCount || index >= picture->height || count != 1 || !row) {
        picture->outOfOrder = true;
        return FLT_SUCCESS;
    }
    if (!picture->png->Row(row)) picture->writeFailed = true;
    ++picture->deliveredCount;
    return FLT_SUCCESS;
}

// A hidden name in OUT's folder (so the rename stays on one file system),
// short enough whatever OUT's own name is.
std::string TemporaryBeside(const char *path) {
    std::string p(path);
#if defined(_WIN32)
    size_t slash = p.find_last_of("/\\");
#else
    size_t slash = p.rfind('/');
#endif
    std::string folder = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    return folder + ".zephwmf-render-" + std::to_string(ProcessId());
}

bool WriteBytes(const char *path, const uint8_t *data, size_t size, std::string *why) {
    FILE *f = std::fopen(path, "wb");
    if (!f) {
        *why = std::string("cannot create ") + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0) ok = false;
    if (!ok) *why = std::string("cannot write ") + path;
    return ok;
}

// Writes through a temporary file and renames it into place.
template <typename Writer>
int Publish(const Options &o, Writer write) {
    std::string temporary = TemporaryBeside(o.output);
    std::string why;
    if (!write(temporary.c_str(), &why)) {
        std::remove(temporary.c_str());
        return Fail(o, why);
    }
    if (!RenameOver(temporary.c_str(), o.output)) {
        why = std::string("cannot rename into ") + o.output + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return Fail(o, why);
    }
    return 0;
}

// The picture's size in pixels as a raster load makes it: what fltInfo
// reports, or --size for an EMF.  0 to go on, else the exit status.
int PictureSize(const Options &o, FltImageInfo *picture, int32_t *width, int32_t *height) {
    int32_t file = HostFileOpen(o.input, HOST_O_BINARY | HOST_O_RDONLY, HOST_S_IREAD);
    if (file < 0) return Fail(o, std::string("cannot open: ") + std::strerror(errno));
    FltImageInfo &info = *picture;
    std::memset(&info, 0, sizeof info);
    FltInfoRequest infoRequest;
    std::memset(&infoRequest, 0, sizeof infoRequest);
    infoRequest.FileHandle = file;
    infoRequest.Info = &info;
    infoRequest.Resolution = o.resolution;
    int32_t result = fltInfo(&infoRequest);
    HostFileClose(file);
    if (result != FLT_SUCCESS) return Fail(o, "not identified: " + ResultText(result));

    // An EMF is stretched over whatever bitmap the host gives; a WMF gets
    // the size its header works out, which is what fltInfo reported.
    *width = info.Width;
    *height = info.Height;
    if (info.Format == FLT_FORMAT_EMF && o.width > 0) {
        *width = o.width;
        *height = o.height;
    } else if (o.width > 0) {
        std::fprintf(stderr, "zephwmf render: %s: a WMF has its own size; --size is ignored\n", o.input);
    }
    if (*width <= 0 || *height <= 0)
        return Fail(o, "the picture is " + std::to_string(*width) + " x " + std::to_string(*height) +
                           " pixels: nothing to render");
    const uint64_t pictureBytes = uint64_t{3} * static_cast<uint64_t>(*width) * static_cast<uint64_t>(*height);
    if (pictureBytes > kMaxPictureBytes)
        return Fail(o, "the picture is " + std::to_string(*width) + " x " + std::to_string(*height) +
                           " pixels, too large; try a lower --dpi");
    return 0;
}

// The document format an output name asks for, or 0 for the metafile itself.
#if defined(_WIN32)
// The Windows build's engine makes no pages: -1 for an SVG or PDF name.
int32_t DocumentFormat(const char *output) {
    return EndsWithNoCase(output, ".svg") || EndsWithNoCase(output, ".pdf") ? -1 : 0;
}
#else
int32_t DocumentFormat(const char *output) {
    if (EndsWithNoCase(output, ".svg")) return ZEPHVEC_DOC_SVG;
    if (EndsWithNoCase(output, ".pdf")) return ZEPHVEC_DOC_PDF;
    return 0;
}
#endif

int RenderVector(const Options &o) {
    const int32_t format = DocumentFormat(o.output);
    if (format < 0) return Fail(o, "SVG and PDF pages are not made by the Windows build");
    int32_t width = 0, height = 0;
    FltImageInfo sized;
    if (format) {
        int status = PictureSize(o, &sized, &width, &height);
        if (status != 0) return status;
    }
    uintptr_t drawing = Zeph_VecCreateDrawing();
    if (!drawing) return Fail(o, "out of memory for a drawing");
    FltImageInfo info;
    std::memset(&info, 0, sizeof info);
    FltLoadRequest request;
    std::memset(&request, 0, sizeof request);
    request.FileName = o.input;
    request.Bitmap = nullptr;
    request.Info = &info;
    request.Resolution = o.resolution;
    request.VectorHandle = drawing;
    int32_t result = fltLoad(&request);
    if (result != FLT_SUCCESS) {
        Zeph_VecFreeDrawing(drawing);
        return Fail(o, "vector load failed: " + ResultText(result));
    }
    const uint8_t *bytes = nullptr;
    uint32_t size = 0;
    if (format) {
        // The engine plays its drawing onto an SVG or PDF page of the size
        // a raster load would have.
#if defined(_WIN32)
        result = 0;
#else
        result = Zeph_VecDrawingDocument(drawing, format, width, height, &bytes, &size);
#endif
        if (result != 1) {
            Zeph_VecFreeDrawing(drawing);
            return Fail(o, "the vector engine made no document (" + std::to_string(result) + ")");
        }
    } else {
        Zeph_VecDrawingBytes(drawing, &bytes, &size);
    }
    int status = Publish(o, [&](const char *path, std::string *why) { return WriteBytes(path, bytes, size, why); });
    Zeph_VecFreeDrawing(drawing);
    return status;
}

int RenderRaster(const Options &o) {
    int32_t width = 0, height = 0;
    FltImageInfo info;
    int status = PictureSize(o, &info, &width, &height);
    if (status != 0) return status;

    // The load runs while the (temporary) output is open: its rows are
    // encoded as they come.
    return Publish(o, [&](const char *path, std::string *why) {
        FILE *f = std::fopen(path, "wb");
        if (!f) {
            *why = std::string("cannot create ") + path + ": " + std::strerror(errno);
            return false;
        }
        PngWriter png(std::max(1u, std::thread::hardware_concurrency()));
        Picture picture;
        picture.height = height;
        picture.png = &png;
        // The rows hold blue, green, red, bottom row first.
        bool ok = png.Begin(f, width, height, 3, true, why, true);
        if (ok) {
            HostBitmap bitmap;
            HostBitmapInit(&bitmap, width, height, 24);
            FltLoadRequest request;
            std::memset(&request, 0, sizeof request);
            request.FileName = o.input;
            request.Bitmap = &bitmap;
            request.RowCallback = StoreRow;
            request.CallbackData = reinterpret_cast<uintptr_t>(&picture);
            request.Info = &info;
            request.Resolution = o.resolution;
            const int32_t result = fltLoad(&request);
            if (result != FLT_SUCCESS) {
                *why = "load failed: " + ResultText(result);
                ok = false;
            } else if (picture.outOfOrder || picture.deliveredCount != height) {
                *why = "the load delivered " + std::to_string(picture.deliveredCount) + " of " +
                       std::to_string(height) + " rows in order";
                ok = false;
            } else if (picture.writeFailed) {
                *why = std::string("cannot write ") + path;
                ok = false;
            }
        }
        ok = ok && png.Finish(why);
        if (std::fclose(f) != 0 && ok) {
            *why = std::string("cannot write ") + path + ": " + std::strerror(errno);
            ok = false;
        }
        return ok;
    });
}

}  // namespace

int CmdRender(int argc, char **argv) {
    Options o;
    bool help = false;
    int status = ParseOptions(argc, argv, &o, &help);
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (status != 0) return status;
    return o.vector ? RenderVector(o) : RenderRaster(o);
}
