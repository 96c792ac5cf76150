/*
 * Turns one fuzz input into a complete bitmap save and aborts when the outcome breaks a rule. The
 * input is read as one stream: RunSaveFuzzInput takes the picture sizes, return codes, palette and
 * request from it, and the callbacks go on reading where it stopped. The callbacks find their host
 * through g_host, so it must be set before fltSave runs. They only count and record; the checks
 * come after the save has returned.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "zephwin_debug.h"
#include "zephwmf.h"

namespace hostile_test {
namespace {

// Aborting makes a wrong result count as a crash, so the fuzzer keeps the input that led to it.
[[noreturn]] void Broken(const char *what) {
    std::fprintf(stderr, "save fuzz: %s\n", what);
    std::abort();
}

// The input's bytes as the host's answers, zeros once they run out.
struct Answers {
    const uint8_t *data = nullptr;
    size_t size = 0, at = 0;
    // Running out of input is not an error: each later answer is 0, so even an empty input gives a
    // full set of answers.
    uint8_t u8() { return at < size ? data[at++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
    // The high half is widened to unsigned before the shift; as a signed int, a half of 0x8000 or
    // more would overflow.
    int32_t i32() { return static_cast<int32_t>(u16() | uint32_t{u16()} << 16); }
};

// A host that converts as the input says: sizes, depths, palettes and
// callback results all come from it.  Its buffers are as large as it says.
struct HostileHost {
    Answers answers;
    HostBitmap source{};
    HostBitmap converted{};
    std::vector<uint8_t> rows, palette;
    int32_t beginResult = 1;
    int32_t rowResults[4] = {1, 1, 1, 1};
    int rowCalls = 0, begins = 0, ends = 0;
    bool rowOutOfRange = false;
};

// Points at a local of RunSaveFuzzInput, so it is valid only while that function's save is
// running.
HostileHost *g_host = nullptr;

// Each pointer is null when its answer is a multiple of 8. Setup takes at least 1075 bytes, so for
// a shorter input these answers are all 0 and all three pointers come back null.
int32_t FLT_CALL Begin(HostBitmap *, HostBitmap **converted, int32_t, uint32_t *, uint8_t **rowBuffer, int32_t,
                       uint32_t, uint32_t, uint8_t **palette) {
    HostileHost &h = *g_host;
    ++h.begins;
    *converted = (h.answers.u8() & 7) == 0 ? nullptr : &h.converted;
    *rowBuffer = (h.answers.u8() & 7) == 0 ? nullptr : h.rows.data();
    *palette = (h.answers.u8() & 7) == 0 ? nullptr : h.palette.data();
    return h.beginResult;
}

int32_t FLT_CALL GetRow(HostBitmap *, HostBitmap *, uint8_t *buffer, int32_t row, int32_t count, uint32_t,
                        uint32_t, uint32_t, uint8_t *) {
    HostileHost &h = *g_host;
    // A bad row is only noted here and reported after the save, so the save still runs to its end.
    if (row < 0 || row >= h.source.Height || count != 1) h.rowOutOfRange = true;
    // Fills the whole of h.rows, not just one picture line, so the buffer passed in must be that
    // one.
    if (buffer) std::memset(buffer, h.answers.u8(), h.rows.size());
    // The four results repeat: the fifth call gets rowResults[0] again.
    return h.rowResults[h.rowCalls++ & 3];
}

int32_t FLT_CALL End(HostBitmap *, HostBitmap **, uint32_t *, uint8_t **, uint8_t **) {
    ++g_host->ends;
    return 1;
}

// Built once per process. The process id keeps fuzzers running side by side from writing to the
// same file.
const std::string &OutputPath() {
    static const std::string path = [] {
        const char *folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(folder) + "/zeph_save_fuzz_" + std::to_string(getpid());
    }();
    return path;
}

}  // namespace

void RunSaveFuzzInput(const uint8_t *data, size_t size) {
    HostileHost h;
    h.answers = Answers{data, size};
    g_host = &h;
    Answers &a = h.answers;
    const uint8_t shape = a.u8();
    h.source.Width = a.u16() % 300;
    h.source.Height = a.u16() % 300;
    h.source.RowOrder = (shape & 1) ? ROW_ORDER_BOTTOM_UP : 1;
    h.converted.Width = a.i32();
    h.converted.Height = a.i32();
    h.converted.BitsPerPixel = a.i32();
    h.converted.BytesPerLine = a.i32();
    h.converted.ColorCount = a.i32();
    h.converted.XResolution = a.i32();
    h.converted.YResolution = a.i32();
    h.beginResult = a.i32();
    for (int32_t &r : h.rowResults) r = (a.u8() & 3) == 0 ? a.i32() : 1;
    // The host's row buffer holds the BytesPerLine it reports (it may lie
    // about everything but the size of its own buffer).
    if (h.converted.BytesPerLine > 65536) h.converted.BytesPerLine %= 65537;
    const int32_t line = h.converted.BytesPerLine;
    // A negative or small line length still gets 16 bytes. A reported 65537 has become 0 above,
    // and so gets 16 too.
    h.rows.assign(line > 16 ? static_cast<size_t>(line) : 16, 0);
    h.palette.assign(8 + 4 * 256, 0);
    for (uint8_t &b : h.palette) b = a.u8();

    FltSaveRequest request;
    std::memset(&request, 0, sizeof request);
    request.FileName = OutputPath().c_str();
    request.Bitmap = &h.source;
    // Bit 0 of shape picks the row order, bit 1 the depth and bit 2 the format: shape 6 is an
    // 8-bit WMF save.
    request.BitsPerPixel = (shape & 2) ? 8 : 24;
    request.Format = (shape & 4) ? FLT_FORMAT_WMF : FLT_FORMAT_EMF;
    request.Flags = a.u16();
    request.BeginSave = Begin;
    request.GetSaveRow = GetRow;
    request.EndSave = End;
    // Counted before the save, so that the last check sees only objects this save left behind.
    const size_t objects = ZephLiveGdiObjects();
    const int32_t result = fltSave(&request);
    std::remove(OutputPath().c_str());
    g_host = nullptr;

    // Every answer of the host's that ends the save comes back unchanged.
    bool known = result == FLT_SUCCESS || result == FLT_FAILURE || result == FLT_ERR_WRITE ||
                 result == FLT_ERR_FORMAT || result == FLT_ERR_CREATE || result == h.beginResult;
    for (int32_t r : h.rowResults) known = known || result == r;
    if (!known) Broken("result neither a code nor a host answer");
    // EndSave is due even when BeginSave returns a failure or null pointers.
    if (h.begins != 1 || h.ends != 1) Broken("BeginSave and EndSave not called once each");
    if (h.rowOutOfRange) Broken("a row outside the source bitmap asked for");
    // The rows are counted against the converted height, not the source's, so a negative converted
    // height can never pass as a success.
    if (result == FLT_SUCCESS && h.rowCalls != h.converted.Height) Broken("rows missing after a successful save");
    if (ZephLiveGdiObjects() != objects) Broken("graphics object left");
}

}  // namespace hostile_test
