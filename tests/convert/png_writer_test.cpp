// The command-line host's PNG writer: pictures of one band and of many (on
// one thread and on several), RGB and RGBA, rows given as BGR and bottom row
// first, read back with libpng pixel for pixel.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "png_output.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Output callback for Begin: context is the Bytes that collects the file. It adds to the end, so
// output handed over in several pieces stays in order, and true reports success.
bool Append(void *context, const uint8_t *bytes, size_t size) {
    static_cast<Bytes *>(context)->insert(static_cast<Bytes *>(context)->end(), bytes, bytes + size);
    return true;
}

// Output callback that takes nothing, for an output that fails from its first write.
bool Refuse(void *, const uint8_t *, size_t) { return false; }

// Flat areas with edges and a noisy stripe, as drawings have.
Bytes Picture(int width, int height, int channels) {
    Bytes p(static_cast<size_t>(width) * height * channels);
    // A fixed seed gives the same picture for the same size on each run.
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                // Stepped for every sample, also outside the stripe, so the noise at a place does
                // not depend on where stripes lie.
                noise = noise * 1103515245u + 12345u;
                const bool stripe = y % 97 < 5;
                // Rows 0 to 4, 97 to 101 and so on take the generator's top byte; elsewhere x =
                // 40, y = 50, c = 1 gives (1 + 2 + 1) % 3 = 1, so 120.
                p[(static_cast<size_t>(y) * width + x) * channels + c] =
                    static_cast<uint8_t>(stripe ? noise >> 24 : ((x / 37 + y / 23 + c) % 3) * 120);
            }
    return p;
}

// Returns an empty vector on failure and leaves width and height alone, so the caller's zeros then
// fail its size checks.
Bytes Decode(const Bytes &png, int channels, int *width, int *height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    // Must be set before PNG_IMAGE_SIZE, which computes the buffer size from it.
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return pixels;
}

TEST(PngWriter, WhatItWritesReadsBackExactly) {
    struct Case {
        int width, height, channels;
        bool bgr;
        unsigned threads;
        bool bottomUp;
    } cases[] = {
        {1, 1, 3, false, 1, false},     {320, 240, 3, false, 1, false}, {5000, 700, 3, false, 1, false},
        {5000, 700, 3, false, 4, false}, {3001, 517, 4, false, 3, false}, {777, 901, 3, true, 2, false},
        {777, 901, 4, true, 1, false},   {1, 1, 3, true, 1, true},        {5000, 701, 3, true, 1, true},
        {5000, 701, 3, true, 4, true},   {3001, 517, 4, false, 2, true},
    };
    for (const Case &c : cases) {
        const Bytes rgb = Picture(c.width, c.height, c.channels);
        Bytes given = rgb;
        // Swaps the first and third channel only, so alpha stays in place; rgb keeps the expected
        // order.
        if (c.bgr)
            for (size_t i = 0; i < given.size(); i += c.channels) std::swap(given[i], given[i + 2]);
        Bytes png;
        PngWriter writer(c.threads);
        std::string why;
        ASSERT_TRUE(writer.Begin(Append, &png, c.width, c.height, c.channels, c.bgr, &why, c.bottomUp)) << why;
        const size_t rowBytes = static_cast<size_t>(c.width) * c.channels;
        // Bottom up, a height of 701 hands over row 700 first and row 0 last, yet the decoded
        // picture must still be top row first.
        for (int i = 0; i < c.height; ++i)
            ASSERT_TRUE(writer.Row(given.data() + (c.bottomUp ? c.height - 1 - i : i) * rowBytes));
        ASSERT_TRUE(writer.Finish(&why)) << why;
        int width = 0, height = 0;
        const Bytes back = Decode(png, c.channels, &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_TRUE(back == rgb) << c.width << " x " << c.height << " x " << c.channels << " on " << c.threads
                                 << (c.bottomUp ? ", bottom up" : "");
    }
}

TEST(PngWriter, RefusedBytesAndMissingRowsFail) {
    PngWriter refused;
    std::string why;
    // The refusal must show in Begin itself, before any row is given.
    EXPECT_FALSE(refused.Begin(Refuse, nullptr, 10, 10, 3, false, &why));
    PngWriter shortOfRows;
    Bytes png;
    ASSERT_TRUE(shortOfRows.Begin(Append, &png, 4, 2, 3, false, &why));
    // One row of 4 pixels at 3 channels; the picture was announced with 2 rows, so Finish must
    // fail.
    const uint8_t row[12] = {};
    ASSERT_TRUE(shortOfRows.Row(row));
    EXPECT_FALSE(shortOfRows.Finish(&why));
    PngWriter badSize;
    EXPECT_FALSE(badSize.Begin(Append, &png, 0, 2, 3, false, &why));
}

}  // namespace
