// One fuzz input through fltLoad, raster and vector, against the test host
// and platform.  Aborts on a wrong-but-quiet outcome (an unknown result, a
// resource still held, rows out of order or after a failure), not only on
// a crash.
#pragma once
#include <cstddef>
#include <cstdint>

namespace load_test {

void RunLoadFuzzInput(const uint8_t *data, size_t size);

}  // namespace load_test
