// One fuzz input through fltInfo at several resolutions, over the in-memory
// host file.  Aborts on a wrong-but-quiet outcome, not only on a crash.
#pragma once
#include <cstddef>
#include <cstdint>

namespace foundation_test {

void RunProbeFuzzInput(const uint8_t *data, size_t size);

}  // namespace foundation_test
