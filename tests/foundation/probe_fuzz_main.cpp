// libFuzzer entry for fltInfo and the probes (built with -DZEPH_FUZZ=ON and clang).
#include <cstddef>
#include <cstdint>

#include "probe_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    foundation_test::RunProbeFuzzInput(data, size);
    return 0;
}
