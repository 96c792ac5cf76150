/*
 * Reads and writes RGB pictures through libpng's simplified API, measures how far a render is from
 * its golden picture, and turns that measurement into a verdict. CompareImages fills a Comparison,
 * which Judge then weighs against an Allowance. The two functions at the end make spoiled copies
 * of a picture; put through the same pair, they show whether an allowance is tight enough.
 */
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
    // PNG_IMAGE_SIZE takes the bytes per pixel from image.format, so the format must be set first.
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

// The largest channel difference, not the sum: (10,20,30) against (12,90,30) gives 70.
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
    c.sameSize = true;
    c.diff = expected;
    size_t bad = 0, total = size_t(actual.width) * actual.height;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            uint8_t *d = c.diff.at(x, y);
            if (Distance(actual.at(x, y), expected.at(x, y)) == 0) {
                // Fades towards white without overflow: 0 becomes 192 and 255 becomes 192 + 63 =
                // 255.
                for (int k = 0; k < 3; ++k) d[k] = uint8_t(192 + d[k] / 4);
                continue;
            }
            ++c.differing;
            // Both directions are needed. Where a thin black line is absent from the render, the
            // white pixel there still finds white neighbours in the golden picture; only the
            // search from the golden picture's black pixel fails.
            bool miss = Unmatched(actual, expected, x, y, threshold) || Unmatched(expected, actual, x, y, threshold);
            bad += miss;
            d[0] = 255;
            d[1] = miss ? 0 : 160;
            d[2] = 0;
        }
    }
    c.exact = double(total - c.differing) / double(total);
    c.mismatch = double(bad) / double(total);
    return c;
}

std::string Judge(const Comparison &c, const Allowance &allowed) {
    char text[200];
    if (!c.sameSize) return "the pictures differ in size";
    if (!allowed.antiAliased) {
        if (c.differing <= allowed.pixels) return "";
        std::snprintf(text, sizeof text, "%zu pixels differ, %zu allowed (exact %.6f, mismatch %.6f)", c.differing,
                      allowed.pixels, c.exact, c.mismatch);
        return text;
    }
    if (c.exact >= allowed.minExact && c.mismatch <= allowed.mismatch) return "";
    std::snprintf(text, sizeof text, "exact %.6f (at least %.6f), mismatch %.6f (at most %.6f), %zu pixels differ",
                  c.exact, allowed.minExact, c.mismatch, allowed.mismatch, c.differing);
    return text;
}

RgbImage ShiftedOneColumn(const RgbImage &image) {
    RgbImage out = image;
    // Reads from the untouched input, so the first column is not smeared across the row.
    for (int y = 0; y < image.height; ++y)
        for (int x = 1; x < image.width; ++x)
            for (int k = 0; k < 3; ++k) out.at(x, y)[k] = image.at(x - 1, y)[k];
    return out;
}

RgbImage Drifted(const RgbImage &image, int levels) {
    RgbImage out = image;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t *p = out.at(x, y);
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) continue;
            // With 4 levels, 100 becomes 104 and 200 becomes 196; moving towards the middle keeps
            // such small steps from wrapping.
            for (int k = 0; k < 3; ++k) p[k] = uint8_t(p[k] < 128 ? p[k] + levels : p[k] - levels);
        }
    return out;
}

}  // namespace wmftest
