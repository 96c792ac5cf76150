// Fuzz targets over the real module, host and platform: each runs one input
// and aborts on a broken promise (a result code outside the documented set,
// a leaked handle or object, rows out of order).  The libFuzzer builds
// (fuzz_main.cpp) and the replay tests call the same functions.
#pragma once
#include <cstddef>
#include <cstdint>

namespace hostile_test {

// fltInfo on the file, a raster fltLoad at a small size and a vector fltLoad.
void RunRenderFuzzInput(const uint8_t *data, size_t size);
// SetEnhMetaFileBits and PlayEnhMetaFile straight onto a small DIB section.
void RunEmfPlayerFuzzInput(const uint8_t *data, size_t size);
// fltSave of a small bitmap through a host whose callbacks answer from the input.
void RunSaveFuzzInput(const uint8_t *data, size_t size);

}  // namespace hostile_test
