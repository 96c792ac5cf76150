#include "image_compare.h"

#include <png.h>
#include <cstdio>
#include <cstdlib>

namespace wmftest {

bool ReadPng(const std::string &path, RgbImage *out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    out->width = int(image.width);
    out->height = int(image.height);
    out->rgb.assign(PNG_IMAGE_SIZE(image), 0);
    bool ok = png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

bool WritePng(const std::string &path, const RgbImage &img) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(img.width);
    image.height = png_uint_32(img.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, img.rgb.data(), 0, nullptr) != 0;
}

namespace {

int Distance(const uint8_t *a, const uint8_t *b) {
    int m = 0;
    for (int c = 0; c < 3; ++c) {
        int d = std::abs(int(a[c]) - int(b[c]));
        if (d > m) m = d;
    }
    return m;
}

bool Unmatched(const RgbImage &x, const RgbImage &y, int px, int py, int threshold) {
    for (int dy = -1; dy <= 1; ++dy) {
        int qy = py + dy;
        if (qy < 0 || qy >= y.height) continue;
        for (int dx = -1; dx <= 1; ++dx) {
            int qx = px + dx;
            if (qx < 0 || qx >= y.width) continue;
            if (Distance(x.at(px, py), y.at(qx, qy)) <= threshold) return false;
        }
    }
    return true;
}

}  // namespace

Comparison CompareImages(const RgbImage &actual, const RgbImage &expected, int threshold) {
    Comparison c;
    if (actual.width != expected.width || actual.height != expected.height || actual.width == 0) return c;
    c.diff = expected;
    size_t same = 0, bad = 0, total = size_t(actual.width) * actual.height;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (Distance(actual.at(x, y), expected.at(x, y)) == 0) ++same;
            bool miss = Unmatched(actual, expected, x, y, threshold) || Unmatched(expected, actual, x, y, threshold);
            uint8_t *d = c.diff.rgb.data() + 3 * (size_t(y) * actual.width + x);
            if (miss) {
                ++bad;
                d[0] = 255;
                d[1] = d[2] = 0;
            } else {
                for (int k = 0; k < 3; ++k) d[k] = uint8_t(192 + d[k] / 4);
            }
        }
    }
    c.exact = double(same) / double(total);
    c.mismatch = double(bad) / double(total);
    return c;
}

}  // namespace wmftest
