#include "wmf_fuzz_target.h"

#include <cstdio>
#include <cstdlib>
#include "play/wmf_player.h"
#include "../common/wmf_recording_api.h"

namespace wmftest {

void RunWmfPlayerFuzzInput(const uint8_t *data, size_t size) {
    // A placeable header in front is skipped, as the load path does.
    size_t start = size >= 22 && data[0] == 0xD7 && data[1] == 0xCD && data[2] == 0xC6 && data[3] == 0x9A ? 22 : 0;
    rec::SetQuiet(true);
    HDC dc = rec::Reset();
    zeph::PlayWmfBytes(dc, data + start, size - start);
    if (rec::LiveObjects() != 0) {
        std::fprintf(stderr, "wmf player: %d objects left alive\n", rec::LiveObjects());
        std::abort();
    }
}

}  // namespace wmftest
