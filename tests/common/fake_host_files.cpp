/*
 * Serves reads and seeks from the one file a test installs with UseFakeFile. Both calls work on
 * its shared position and append their result to its log. With no file or another handle they
 * return -1 and log nothing.
 */
#include "fake_host_files.h"

#include <cstring>

#include "zephcore.h"

namespace foundation_test {
namespace {
FakeFile *gFile = nullptr;
}
void UseFakeFile(FakeFile *file) { gFile = file; }
}  // namespace foundation_test

using foundation_test::gFile;

extern "C" int32_t FLT_CALL HostFileRead(int32_t handle, void *buffer, int32_t count) {
    if (!gFile || handle != foundation_test::kFakeHandle) return -1;
    int32_t result;
    // The call index counts from 0 and advances on failed reads too, so failRead = 1 fails the
    // second read; the default -1 matches none.
    if (gFile->reads++ == gFile->failRead || count < 0) {
        result = -1;
    } else {
        int64_t left = static_cast<int64_t>(gFile->bytes.size()) - gFile->pos;
        // A seek may land past the end; the read then returns 0.
        if (left < 0) left = 0;
        result = static_cast<int32_t>(count < left ? count : left);
        if (result > 0) std::memcpy(buffer, gFile->bytes.data() + gFile->pos, static_cast<size_t>(result));
        gFile->pos += result;
    }
    gFile->log.push_back("read " + std::to_string(count) + " = " + std::to_string(result));
    return result;
}

extern "C" int32_t FLT_CALL HostFileSeek(int32_t handle, int32_t offset, int32_t origin) {
    if (!gFile || handle != foundation_test::kFakeHandle) return -1;
    int64_t target = (origin == HOST_SEEK_SET ? 0 : gFile->pos) + offset;
    int32_t result = -1;
    if ((origin == HOST_SEEK_SET || origin == HOST_SEEK_CUR) && target >= 0 && target <= INT32_MAX) {
        gFile->pos = target;
        result = static_cast<int32_t>(target);
    }
    gFile->log.push_back("seek " + std::to_string(offset) + " " + std::to_string(origin) + " = " +
                         std::to_string(result));
    return result;
}
