// libFuzzer entry for the WMF player (built with -DZEPH_FUZZ=ON and clang).
#include <cstddef>
#include <cstdint>
#include "wmf_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wmftest::RunWmfPlayerFuzzInput(data, size);
    return 0;
}
