// zephwmf save IN -o OUT.wmf|OUT.emf [--bpp 8|24] [--dpi N] [--format wmf|emf] [--threads N]
//
// Reads a PNG, hands it to the module as a host bitmap and lets the module
// write it as a placeable WMF or an EMF, through this host's conversion.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "cli_common.h"
#include "commands.h"
#include "convert.h"
#include "png_input.h"
#include "zephwmf.h"

namespace {

const char *USAGE =
    "usage: zephwmf save IN.png -o OUT.wmf|OUT.emf [--bpp 8|24] [--dpi N] [--format wmf|emf] [--threads N]\n"
    "  --bpp N      bits per pixel of the saved bitmap: 24 (default) or 8 (quantised palette)\n"
    "  --dpi N      resolution written into the file (WMF units per inch), default 96\n"
    "  --format F   wmf or emf; by default the output's extension decides\n"
    "  --threads N  threads the 8-bit quantiser may use, default the cores that are free\n";

// The format goes straight to fprintf, so it must be a literal with at most two %s; file names and
// messages belong in a and b. With a single %s, b is ignored. Returns 1 so that a caller can
// report and leave in one statement.
int Fail(const char *format, const char *a, const char *b = "") {
    std::fprintf(stderr, "zephwmf: ");
    std::fprintf(stderr, format, a, b);
    std::fprintf(stderr, "\n");
    return 1;
}

// Like Fail, but returns 2, which separates a wrong command line from a save that failed.
int Usage(const char *problem) {
    std::fprintf(stderr, "zephwmf: save: %s (see zephwmf save --help)\n", problem);
    return 2;
}

}  // namespace

// Settles the options and the output format first, then reads the PNG, prepares it as a bitmap and
// calls fltSave. A usage mistake therefore costs no decoding and leaves the output untouched.
int CmdSave(int argc, char **argv) {
    const char *input = nullptr;
    const char *output = nullptr;
    const char *formatName = nullptr;
    int32_t bits = 24;
    int32_t dpi = 96;
    // Stays 0 when --threads is not given; the option itself accepts 1 and up, so the two cases
    // cannot be confused.
    int32_t threads = 0;
    // argv[0] names the command.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Null when the option is the last argument.
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "-h" || arg == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (arg == "-o" || arg == "--output") {
            if (value == nullptr) return Usage("-o needs a file name");
            // The extra step of i skips the value, which would otherwise be taken for the input
            // picture.
            output = value, ++i;
        } else if (arg == "--bpp") {
            long long v = 0;
            // Any 32-bit number passes here. The check for 8 or 24 follows after the loop, so
            // "--bpp 16" ends with status 1, while "--bpp x" ends with 2.
            if (!ParseWhole(value, INT32_MIN, INT32_MAX, &v)) return Usage("--bpp needs a number");
            bits = static_cast<int32_t>(v);
            ++i;
        } else if (arg == "--dpi") {
            long long v = 0;
            // The upper bound matches the 16-bit units-per-inch field of a placeable WMF header.
            if (!ParseWhole(value, 1, 65535, &v)) return Usage("--dpi needs a whole number from 1 to 65535");
            dpi = static_cast<int32_t>(v);
            ++i;
        } else if (arg == "--threads") {
            long long v = 0;
            if (!ParseWhole(value, 1, 1024, &v)) return Usage("--threads needs a whole number from 1 to 1024");
            threads = static_cast<int32_t>(v);
            ++i;
        } else if (arg == "--format") {
            if (value == nullptr) return Usage("--format needs wmf or emf");
            formatName = value, ++i;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage(("unknown option " + arg).c_str());
        } else if (input == nullptr) {
            input = argv[i];
        } else {
            return Usage("one input picture only");
        }
    }
    if (input == nullptr) return Usage("no input picture");
    if (output == nullptr) return Usage("no output file (-o OUT.wmf or OUT.emf)");

    int32_t format;
    // A std::string cannot be built from a null pointer, hence the substitute; whether --format
    // was given is decided by formatName, not by this string.
    const std::string chosen = formatName ? formatName : "";
    // --format beats the extension: "-o a.wmf --format emf" writes an EMF into a.wmf. The name is
    // accepted in all lower or all upper case, so "Wmf" is refused.
    if (formatName != nullptr) {
        if (chosen == "wmf" || chosen == "WMF")
            format = FLT_FORMAT_WMF;
        else if (chosen == "emf" || chosen == "EMF")
            format = FLT_FORMAT_EMF;
        else
            return Usage(("unknown format " + chosen + ": wmf or emf").c_str());
    } else if (EndsWithNoCase(output, ".wmf")) {
        format = FLT_FORMAT_WMF;
    } else if (EndsWithNoCase(output, ".emf")) {
        format = FLT_FORMAT_EMF;
    } else {
        return Usage("cannot tell the format from the output's extension: use .wmf, .emf or --format");
    }
    if (bits != 8 && bits != 24) {
        const std::string depth = std::to_string(bits);
        return Fail("cannot save %s at %s bits per pixel: 8 or 24", output, depth.c_str());
    }

    SavePicture picture;
    std::string error;
    if (!ReadPngPicture(input, &picture, &error)) return Fail("cannot read %s: %s", input, error.c_str());
    // The request below is given neither the resolution nor the thread count; both travel in the
    // picture.
    picture.Resolution = dpi;
    picture.QuantiserThreads = threads;
    // Only the EMF writer asks for a DC of the source bitmap, which needs
    // kernel storage behind it.
    if (!PrepareSavePicture(&picture, format == FLT_FORMAT_EMF)) {
        // A failed preparation is released too, before the error is reported.
        ReleaseSavePicture(&picture);
        return Fail("cannot save %s: %s", output, "the kernel has no bitmap for the picture");
    }

    FltSaveRequest request;
    std::memset(&request, 0, sizeof request);
    request.FileName = output;
    // The request only points into picture, so picture has to stay alive and unreleased until
    // fltSave has returned.
    request.Bitmap = &picture.Source;
    request.BitsPerPixel = bits;
    request.Format = format;
    request.Flags = 0;
    // Has to come after the memset, which would wipe the callbacks again.
    SetSaveCallbacks(&request);
    const int32_t result = fltSave(&request);
    // Released before the result is tested, so success and failure share one release; the error
    // text needs only the result code and the output name.
    ReleaseSavePicture(&picture);
    if (result != FLT_SUCCESS) {
        return Fail("cannot save %s: %s", output, ResultText(result).c_str());
    }
    return 0;
}
