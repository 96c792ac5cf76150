// PNG writing, one row at a time from the top row down, so that a picture
// goes to the file straight from the bitmap it was drawn in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Where the encoded bytes go; false when they cannot be taken.
using PngSink = bool (*)(void *context, const uint8_t *bytes, size_t size);

class PngWriter {
public:
    PngWriter() = default;
    PngWriter(const PngWriter &) = delete;
    PngWriter &operator=(const PngWriter &) = delete;
    ~PngWriter();

    // channels 3 (RGB) or 4 (RGBA), 8 bits each; bgr: the rows hold blue,
    // green, red (and alpha) instead.  The file stays the caller's.
    bool Begin(std::FILE *file, int32_t width, int32_t height, int32_t channels, bool bgr, std::string *why);
    bool Begin(PngSink sink, void *context, int32_t width, int32_t height, int32_t channels, bool bgr,
               std::string *why);
    bool Row(const uint8_t *row);
    bool Finish(std::string *why);

    struct State;

private:
    State *state_ = nullptr;
};
