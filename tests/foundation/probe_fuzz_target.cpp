/*
 * Runs the same bytes through fltInfo once per resolution and checks the outcome against rules
 * that hold whatever the input. Each round has its own in-memory file, record and request, so
 * nothing carries over to the next. The file is in place only during the call, and its log then
 * shows how much was read. A success must carry consistent fields, and a failure must leave the
 * caller's record and resolution alone. A broken rule aborts, which a fuzzer sees as a crash.
 */
#include "probe_fuzz_target.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../common/fake_host_files.h"
#include "zephwmf.h"

namespace foundation_test {
namespace {

[[noreturn]] void Broken(const char *what) {
    std::fprintf(stderr, "probe fuzz: %s\n", what);
    std::abort();
}

// Rows of 24-bit pixels padded to 4 bytes: a width of 5 gives (120 + 31) >> 3 = 18, cut to 16.
// Unsigned, so extreme sizes wrap.
uint32_t ExpectedImageSize(const FltImageInfo &info) {
    uint32_t row = ((static_cast<uint32_t>(info.Width) * 24u + 31u) >> 3) & ~3u;
    return row * static_cast<uint32_t>(info.Height);
}

// The probes never read the whole file: at most 100 bytes for the EMF
// header, 22 + 18 for the WMF headers and ten heads of 6 bytes with at most
// 4 parameter bytes each.
constexpr int64_t kMaxBytesRead = 100 + 22 + 18 + 10 * (6 + 4);

}  // namespace

void RunProbeFuzzInput(const uint8_t *data, size_t size) {
    for (int32_t resolution : {0, 96, 300, -1, 0x7FFFFFFF}) {
        FakeFile file;
        file.bytes.assign(data, data + size);
        UseFakeFile(&file);
        FltImageInfo info;
        // A pattern instead of zeros, so that a stray write of 0 into a rejected record shows up
        // in the memcmp below.
        std::memset(&info, 0xA5, sizeof info);
        FltImageInfo before = info;
        FltInfoRequest request;
        std::memset(&request, 0, sizeof request);
        request.FileHandle = kFakeHandle;
        request.Info = &info;
        request.Resolution = resolution;
        int32_t result = fltInfo(&request);
        UseFakeFile(nullptr);

        int64_t bytesRead = 0;
        for (const std::string &line : file.log) {
            if (line.rfind("read ", 0) != 0) continue;
            // Log lines look like "read 22 = 18"; the number after the sign is what was got, and a
            // failed read's -1 is not counted.
            long long got = std::atoll(line.c_str() + line.find('=') + 1);
            if (got > 0) bytesRead += got;
        }
        if (bytesRead > kMaxBytesRead) Broken("read more than the headers and ten record heads");

        if (result == FLT_SUCCESS) {
            if (info.Format != FLT_FORMAT_EMF && info.Format != FLT_FORMAT_WMF) Broken("format");
            if (std::strcmp(info.Compression, "None") != 0) Broken("compression");
            if (info.BitsPerPixel != 24 || info.RowOrder != 2 || info.Order != 1) Broken("constant fields");
            if (info.ImageSize != ExpectedImageSize(info)) Broken("image size");
            if (info.Format == FLT_FORMAT_WMF) {
                if (info.Width < 0 || info.Height < 0) Broken("negative WMF size");
                if (request.Resolution != resolution) Broken("WMF changed the resolution");
            } else {
                if (info.XResolution == 0 || info.YResolution == 0) Broken("EMF resolution 0");
                // Only a given resolution must survive; 0 may be replaced by the EMF path.
                if (resolution != 0 && request.Resolution != resolution) Broken("EMF changed a given resolution");
            }
        } else {
            if (result != FLT_ERR_READ && result != FLT_ERR_FORMAT) Broken("result code");
            if (std::memcmp(&info, &before, sizeof info) != 0) Broken("rejected file touched the record");
            if (request.Resolution != resolution) Broken("rejected file changed the resolution");
        }
    }
}

}  // namespace foundation_test
