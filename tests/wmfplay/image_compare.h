// RGB images for golden tests: PNG in and out (libpng), the comparison of a
// render with its golden picture, and what a golden case allows to differ.
//
// The platform's drawing is aliased and deterministic, so a golden picture is
// matched pixel for pixel: an aliased case allows no differing pixel, or a
// stated small count with its reason.  Only anti-aliased output (grey glyph
// edges, smoothed bitmaps) may fall back on the tolerant measure of the
// project's reference comparisons (a pixel mismatches when no pixel of the
// other image's 3x3 neighbourhood is within `threshold` in every channel,
// looked for in both directions), and then only with a least share of
// identical pixels, so that a one-pixel shift or a colour drift still fails.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wmftest {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // top row first, 3 bytes a pixel
    const uint8_t *at(int x, int y) const { return rgb.data() + 3 * (size_t(y) * width + x); }
    uint8_t *at(int x, int y) { return rgb.data() + 3 * (size_t(y) * width + x); }
};

bool ReadPng(const std::string &path, RgbImage *out);
bool WritePng(const std::string &path, const RgbImage &image);

struct Comparison {
    bool sameSize = false;
    size_t differing = 0;  // pixels that are not identical
    double exact = 0;      // fraction of identical pixels
    double mismatch = 1;   // fraction of pixels without a counterpart (tolerant measure)
    RgbImage diff;         // differing pixels over a faded expected image: red where
                           // the tolerant measure misses them too, orange where not
};

Comparison CompareImages(const RgbImage &actual, const RgbImage &expected, int threshold = 64);

// What a golden case allows.  Aliased cases: `pixels` differing pixels (0
// unless `why` says which and why).  Anti-aliased cases: at least `minExact`
// identical and at most `mismatch` under the tolerant measure.
struct Allowance {
    bool antiAliased = false;
    size_t pixels = 0;
    double minExact = 1;
    double mismatch = 0;
    const char *why = "";
};

inline Allowance Identical() { return Allowance{}; }
inline Allowance Differing(size_t pixels, const char *why) { return Allowance{false, pixels, 1, 0, why}; }
inline Allowance AntiAliased(double minExact, double mismatch, const char *why) {
    return Allowance{true, 0, minExact, mismatch, why};
}

// Empty when the comparison is within the allowance, else what is off.
std::string Judge(const Comparison &c, const Allowance &allowed);

// The picture moved one column to the right (the first column repeated), and
// every channel of every pixel that is not white moved by `levels` (toward
// the middle): what every golden's allowance must reject.
RgbImage ShiftedOneColumn(const RgbImage &image);
RgbImage Drifted(const RgbImage &image, int levels);

}  // namespace wmftest
