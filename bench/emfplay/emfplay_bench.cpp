// EMF playback time, alone or against the reference renderer's.
//
//   emfplay_bench [benchmark flags] FILE_OR_DIR...
//   emfplay_bench --reference DIR FILE_OR_DIR...
//
// Each file is played as the raster load plays it at 96 dots per inch: its
// frame stretched over a bitmap of the frame's size in pixels of the
// recording device, scaled by 96 over the device's resolution (the size the
// load and the reference renderer work out).  Without --reference each file
// is one Google benchmark; with it, both sides are timed warm and compared
// (see playback/compare.h); ZEPH_BENCH_WORST sets how many of the worst files
// are listed (15) and ZEPH_BENCH_TSV a file for every file's figures.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "emf_format.h"
#include "playback/compare.h"

namespace {

using zephbench::PlayItem;
using zephbench::U32;

constexpr int kResolution = 96;

int I32(const std::vector<uint8_t> &b, size_t at) { return int(U32(b, at)); }

// Dots per inch of the recording device along one axis, 96 when it is unknown.
int DeviceResolution(int pixels, int millimetres) {
    if (millimetres == 0) return 96;
    double r = double(pixels) / millimetres * 25.4;
    if (!std::isfinite(r) || std::fabs(r) >= 2147483647.0) return 96;
    int whole = int(r);
    return whole ? whole : 96;
}

PlayItem Prepare(const std::string &path) {
    PlayItem p;
    p.path = path;
    p.emf = true;
    std::vector<uint8_t> b = zephbench::ReadFileBytes(path);
    if (b.size() < 100 || U32(b, 0) != 1 || U32(b, 40) != FMT_EMF_SIGNATURE) {
        p.skip = "no EMF header";
        return p;
    }
    int l = I32(b, 24), t = I32(b, 28), r = I32(b, 32), bo = I32(b, 36);
    int dx = I32(b, 72), dy = I32(b, 76), mx = I32(b, 80), my = I32(b, 84);
    int xres = DeviceResolution(dx, mx), yres = DeviceResolution(dy, my);
    int64_t mx100 = int64_t(mx) * 100, my100 = int64_t(my) * 100;
    if (mx100 != int(mx100) || my100 != int(my100)) {
        p.skip = "device size out of range";
        return p;
    }
    int pw = std::abs(MulDiv(r - l, dx, int(mx100))), ph = std::abs(MulDiv(bo - t, dy, int(my100)));
    int64_t w = MulDiv(pw, kResolution, xres), h = MulDiv(ph, kResolution, yres);
    if (const char *why = zephbench::BitmapSkipReason(w, h)) {
        p.skip = why;
        return p;
    }
    size_t length = std::min<size_t>(U32(b, 48), b.size());
    p.bytes.assign(b.begin(), b.begin() + std::ptrdiff_t(length));
    p.width = int(w);
    p.height = int(h);
    return p;
}

}  // namespace

int main(int argc, char **argv) { return zephbench::PlaybackMain(argc, argv, ".emf", Prepare); }
