// libFuzzer entry of one target (built with -DZEPH_FUZZ=ON and clang):
// ZEPH_FUZZ_ENTRY names the target's function.
#include <cstddef>
#include <cstdint>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    hostile_test::ZEPH_FUZZ_ENTRY(data, size);
    return 0;
}
