// The WMF player's fuzz target: one input played through the recording
// drawing API.  Aborts (so the fuzzer and the replay test both notice) when an
// object the metafile made is still alive after playback.
#pragma once
#include <cstddef>
#include <cstdint>

namespace wmftest {
void RunWmfPlayerFuzzInput(const uint8_t *data, size_t size);
}
