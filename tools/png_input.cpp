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
    // A picture with transparency is read with its alpha and laid onto
    // white, as a metafile's page is, blending the stored (gamma-encoded)
    // values as viewers do; libpng's own background option blends in linear
    // light, which comes out lighter.  One without is read as it is.
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    const size_t channels = alpha ? 4 : 3;
    image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    try {
        picture->Pixels.assign(static_cast<size_t>(pixels) * channels, 0);
    } catch (const std::bad_alloc &) {
        png_image_free(&image);
        *error = "out of memory";
        return false;
    }
    uint8_t *data = picture->Pixels.data();
    if (!png_image_finish_read(&image, nullptr, data,
                               static_cast<png_int_32>(image.width * channels), nullptr)) {
        *error = image.message[0] ? image.message : "damaged PNG image";
        png_image_free(&image);
        picture->Pixels.clear();
        return false;
    }
    if (alpha) {
        for (size_t i = 0; i < static_cast<size_t>(pixels); ++i) {
            const unsigned a = data[4 * i + 3];
            for (int k = 0; k < 3; ++k)
                data[3 * i + k] =
                    static_cast<uint8_t>((data[4 * i + k] * a + 255 * (255 - a) + 127) / 255);
        }
        picture->Pixels.resize(static_cast<size_t>(pixels) * 3);
    }
    picture->Width = static_cast<int32_t>(image.width);
    picture->Height = static_cast<int32_t>(image.height);
    return true;
}
