// RGB images for golden tests: PNG in and out (libpng), and the comparison
// measure of the project's reference comparisons: a pixel mismatches when no
// pixel of the other image's 3x3 neighbourhood is within `threshold` in every
// channel, looked for in both directions (forgives one-pixel shifts and small
// colour drift).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace wmftest {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // top row first, 3 bytes a pixel
    const uint8_t *at(int x, int y) const { return rgb.data() + 3 * (size_t(y) * width + x); }
};

bool ReadPng(const std::string &path, RgbImage *out);
bool WritePng(const std::string &path, const RgbImage &image);

struct Comparison {
    double exact = 0;     // fraction of identical pixels
    double mismatch = 1;  // fraction of pixels without a counterpart
    RgbImage diff;        // mismatched pixels red over a faded expected image
};

Comparison CompareImages(const RgbImage &actual, const RgbImage &expected, int threshold = 64);

}  // namespace wmftest
