// WMF playback time, alone or against the reference renderer's.
//
//   wmfplay_bench [benchmark flags] FILE_OR_DIR...
//   wmfplay_bench --reference DIR FILE_OR_DIR...
//
// Each file is played as the raster load plays it at 96 dots per inch, into
// the bitmap the load works out for it (the reference renderer works it out
// the same way): a placeable file's box scaled by 96 over its units per
// inch, a viewport extent among the opening records taken as the bitmap, a
// plain file's window extent as pixels, 640 x 480 when there is none; MM_TEXT
// records made MM_ANISOTROPIC.  Without --reference each file is one Google
// benchmark; with it, both sides are timed warm and compared (see
// playback/compare.h); ZEPH_BENCH_WORST sets how many of the worst files are
// listed (15) and ZEPH_BENCH_TSV a file for every file's figures.
#include <cstdlib>
#include <string>
#include <vector>

#include "playback/compare.h"
#include "wmf_format.h"

namespace {

using zephbench::PlayItem;
using zephbench::U16;
using zephbench::U32;

constexpr int kResolution = 96;

PlayItem Prepare(const std::string &path) {
    PlayItem p;
    p.path = path;
    std::vector<uint8_t> b = zephbench::ReadFileBytes(path);
    size_t start = 0;
    int ox = 0, oy = 0, ex = 0, ey = 0, inch = 96, vw = 0, vh = 0;
    bool placeable = false, mmText = false, otherMode = false;
    if (b.size() >= 22 && U32(b, 0) == FMT_WMF_PLACEABLE_KEY) {
        start = 22;
        placeable = true;
        int16_t l = int16_t(U16(b, 6)), t = int16_t(U16(b, 8)), r = int16_t(U16(b, 10)), bo = int16_t(U16(b, 12));
        ox = l;
        oy = t;
        ex = r - l;
        ey = bo - t;
        inch = U16(b, 14);
    }
    if (b.size() < start + 18 || U16(b, start + 2) != 9) {
        p.skip = "no WMF header";
        return p;
    }
    size_t pos = start + 18;
    for (int i = 0; i < 10 && pos + 6 <= b.size(); ++i) {
        uint32_t words = U32(b, pos);
        uint16_t fn = U16(b, pos + 4);
        if (!words || !fn) break;
        if (fn == FMT_META_SETWINDOWEXT && !placeable) {
            ey = std::abs(int16_t(U16(b, pos + 6)));
            ex = std::abs(int16_t(U16(b, pos + 8)));
        } else if (fn == FMT_META_SETVIEWPORTEXT) {
            vh = std::abs(int16_t(U16(b, pos + 6)));
            vw = std::abs(int16_t(U16(b, pos + 8)));
        } else if (fn == FMT_META_SETMAPMODE) {
            int mode = int16_t(U16(b, pos + 6));
            if (mode == MM_TEXT) mmText = true;
            else if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) otherMode = true;
        }
        pos += size_t(words) * 2;
    }
    if (ex == 0) ex = 640, ey = 480;
    int64_t w = vw, h = vh;
    if (w == 0) {
        if (otherMode || inch == 0) {
            w = ex;
            h = ey;
        } else {
            w = (int64_t(ex) * kResolution + inch - 1) / inch;
            h = (int64_t(ey) * kResolution + inch - 1) / inch;
        }
    }
    w = std::llabs(w);
    h = std::llabs(h);
    if (const char *why = zephbench::BitmapSkipReason(w, h)) {
        p.skip = why;
        return p;
    }
    uint64_t length = uint64_t(U32(b, start + 6)) * 2;
    length = std::min<uint64_t>(length, b.size() - start);
    p.bytes.assign(b.begin() + std::ptrdiff_t(start), b.begin() + std::ptrdiff_t(start + length));
    if (mmText) {  // as the raster load does: MM_TEXT records become MM_ANISOTROPIC
        size_t at = 18;
        while (at + 8 <= p.bytes.size()) {
            uint32_t words = U32(p.bytes, at);
            uint16_t fn = U16(p.bytes, at + 4);
            if (!words || !fn) break;
            if (fn == FMT_META_SETMAPMODE && U16(p.bytes, at + 6) == MM_TEXT) {
                p.bytes[at + 6] = MM_ANISOTROPIC;
                p.bytes[at + 7] = 0;
            }
            if (words > (p.bytes.size() - at) / 2) break;
            at += size_t(words) * 2;
        }
    }
    p.width = int(w);
    p.height = int(h);
    p.windowX = ox;
    p.windowY = oy;
    p.windowW = ex;
    p.windowH = ey;
    return p;
}

}  // namespace

int main(int argc, char **argv) { return zephbench::PlaybackMain(argc, argv, ".wmf", Prepare); }
