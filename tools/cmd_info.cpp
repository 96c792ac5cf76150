// zephwmf info FILE... [--dpi N] [--json]
//
// Opens each file with the host's file services and asks the module what it
// is.  One line per file, readable or as a JSON object.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "cli_common.h"
#include "zephcore.h"
#include "zephwmf.h"

namespace {

const char kUsage[] =
    "usage: zephwmf info FILE... [--dpi N] [--json]\n"
    "  --dpi N   resolution to ask for, in dots per inch (default 0: the file's own)\n"
    "  --json    one JSON object per file and line\n"
    "Exit status 0 when every file was identified, 1 otherwise.\n";

// Puts the comma in front, so something must already stand in the object: "width" with 640 appends
// ,"width":640. The key goes in unescaped, which suits the plain literals passed here. The long
// long parameter takes both the signed fields and the unsigned image size without changing their
// value.
void AppendField(std::string *out, const char *key, long long value) {
    out->append(",\"").append(key).append("\":").append(std::to_string(value));
}

// The constant's name, or "result N" for a value without one.
std::string ResultName(int32_t result) {
    const char *name = FltResultName(result);
    // The two arms share the type std::string, so a null name is never turned into a string; a
    // nameless 7 becomes "result 7".
    return name ? name : "result " + std::to_string(result);
}

const char *FormatName(int32_t format) {
    switch (format) {
        case FLT_FORMAT_WMF: return "WMF";
        case FLT_FORMAT_EMF: return "EMF";
        default: return "?";
    }
}

// Builds the object in memory and writes it with a single call. After a failed result the object
// ends at result_name, so a reader has to look at result before expecting sizes.
void PrintJson(const char *file, int32_t result, const FltInfoRequest &request, const FltImageInfo &info) {
    std::string line = "{\"file\":";
    AppendJsonString(&line, file);
    AppendField(&line, "result", result);
    line.append(",\"result_name\":");
    AppendJsonString(&line, ResultName(result));
    if (result == FLT_SUCCESS) {
        AppendField(&line, "format", info.Format);
        AppendField(&line, "width", info.Width);
        AppendField(&line, "height", info.Height);
        AppendField(&line, "bits_per_pixel", info.BitsPerPixel);
        AppendField(&line, "image_size", info.ImageSize);
        AppendField(&line, "x_resolution", info.XResolution);
        AppendField(&line, "y_resolution", info.YResolution);
        // Taken from the request as it stands after fltInfo, not from info like the fields above.
        AppendField(&line, "resolution", request.Resolution);
    }
    line.append("}\n");
    std::fputs(line.c_str(), stdout);
}

// A file that opened but was not identified still gets its line on stdout; only files that cannot
// be opened are reported on stderr alone.
void PrintText(const char *file, int32_t result, const FltInfoRequest &request, const FltImageInfo &info) {
    if (result != FLT_SUCCESS) {
        std::printf("%s: not identified: %s\n", file, ResultText(result).c_str());
        return;
    }
    std::printf("%s: %s %d x %d pixels, %d bits per pixel, %u bytes, %d x %d dpi, resolution %d\n", file,
                FormatName(info.Format), info.Width, info.Height, info.BitsPerPixel, info.ImageSize,
                info.XResolution, info.YResolution, request.Resolution);
}

}  // namespace

// Arguments are parsed to the end before a file is opened, so an option also applies to files
// named ahead of it, and the last --dpi wins. Returns 2 for a bad command line, before any output
// about files.
int CmdInfo(int argc, char **argv) {
    int32_t resolution = 0;
    bool json = false;
    bool optionsEnd = false;
    std::vector<const char *> files;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (!optionsEnd && std::strcmp(arg, "--") == 0) {
            // From here on arguments are file names, so "-- --json" asks about a file called
            // --json.
            optionsEnd = true;
        } else if (!optionsEnd && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!optionsEnd && std::strcmp(arg, "--json") == 0) {
            json = true;
        } else if (!optionsEnd && std::strcmp(arg, "--dpi") == 0) {
            long long value = 0;
            // The test for a following argument comes first, so argv is not read past its end. The
            // range keeps the cast to int32_t below lossless.
            if (i + 1 >= argc || !ParseWhole(argv[i + 1], 0, INT32_MAX, &value)) {
                std::fprintf(stderr, "zephwmf info: --dpi needs a whole number from 0 to %d\n", INT32_MAX);
                return 2;
            }
            resolution = static_cast<int32_t>(value);
            ++i;
        } else if (!optionsEnd && arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "zephwmf info: unknown option '%s'\n%s", arg, kUsage);
            return 2;
        } else {
            // A lone "-" also ends up here, because an option needs a second character.
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    bool allIdentified = true;
    for (const char *file : files) {
        int32_t handle = HostFileOpen(file, HOST_O_BINARY | HOST_O_RDONLY, HOST_S_IREAD);
        if (handle < 0) {
            // Pushes out the lines already printed, so the error appears after them when both
            // streams go to the same place.
            std::fflush(stdout);
            std::fprintf(stderr, "zephwmf info: cannot open %s: %s\n", file, std::strerror(errno));
            allIdentified = false;
            // One unreadable file does not stop the run; it only turns the final status into 1.
            continue;
        }
        FltImageInfo info;
        // Zeroed for every file, so nothing from the previous one can show up in this one's line.
        std::memset(&info, 0, sizeof info);
        FltInfoRequest request;
        std::memset(&request, 0, sizeof request);
        request.FileHandle = handle;
        request.Info = &info;
        request.Resolution = resolution;
        int32_t result = fltInfo(&request);
        // Closed before the result is looked at, so failed files do not pile up open handles.
        HostFileClose(handle);
        if (result != FLT_SUCCESS) allIdentified = false;
        if (json) {
            PrintJson(file, result, request, info);
        } else {
            PrintText(file, result, request, info);
        }
    }
    return allIdentified ? 0 : 1;
}
