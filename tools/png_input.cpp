#include "png_input.h"
#include <cstring>
#include <png.h>

bool ReadPngPicture(const char *path, SavePicture *picture, std::string *error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        *error = image.message[0] ? image.message : "not a PNG image";
        return false;
    }
    const uint64_t pixels = static_cast<uint64_t>(image.width) * image.height;
    if (image.width == 0 || image.height == 0 || image.width > INT32_MAX / 4 ||
        image.height > INT32_MAX || pixels > PNG_INPUT_MAX_PIXELS) {
        png_image_free(&image);
        *error = "picture too large";
        return false;
    }
    // Read with alpha and lay the picture onto white, as a metafile's page
    // is, blending the stored (gamma-encoded) values as viewers do; libpng's
    // own background option blends in linear light, which comes out lighter.
    image.format = PNG_FORMAT_BGRA;
    try {
        picture->Pixels.assign(static_cast<size_t>(pixels) * 4, 0);
    } catch (const std::bad_alloc &) {
        png_image_free(&image);
        *error = "out of memory";
        return false;
    }
    uint8_t *data = picture->Pixels.data();
    if (!png_image_finish_read(&image, nullptr, data, static_cast<png_int_32>(image.width * 4),
                               nullptr)) {
        *error = image.message[0] ? image.message : "damaged PNG image";
        png_image_free(&image);
        picture->Pixels.clear();
        return false;
    }
    for (size_t i = 0; i < static_cast<size_t>(pixels); ++i) {
        const unsigned alpha = data[4 * i + 3];
        for (int k = 0; k < 3; ++k)
            data[3 * i + k] = static_cast<uint8_t>(
                (data[4 * i + k] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
    picture->Pixels.resize(static_cast<size_t>(pixels) * 3);
    picture->Pixels.shrink_to_fit();
    picture->Width = static_cast<int32_t>(image.width);
    picture->Height = static_cast<int32_t>(image.height);
    return true;
}
