// libFuzzer entry for fltLoad (built with -DZEPH_FUZZ=ON and clang).
#include <cstddef>
#include <cstdint>

#include "load_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    load_test::RunLoadFuzzInput(data, size);
    return 0;
}
