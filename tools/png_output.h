// PNG writing, one row at a time from the top row down, so that a picture
// goes to the file straight from the bitmap it was drawn in.
//
// Rows are gathered into bands of about a megabyte; each band is filtered
// (Up) and deflated on its own (zlib's run-length strategy, ended with a
// sync flush), on as many threads as the writer is given, and the bands are
// written in order as one zlib stream whose checksum is combined from
// theirs.  Up with run-length deflate is the fastest setting that keeps
// flat drawings near the size of zlib's default: see
// bench/convert/png_encode_bench.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Where the encoded bytes go; false when they cannot be taken.
using PngSink = bool (*)(void *context, const uint8_t *bytes, size_t size);

class PngWriter {
public:
    // threads: bands deflated at once (1: on the calling thread alone).
    explicit PngWriter(unsigned threads = 1) : threads_(threads < 1 ? 1 : threads) {}
    PngWriter(const PngWriter &) = delete;
    PngWriter &operator=(const PngWriter &) = delete;
    ~PngWriter();

    // channels 3 (RGB) or 4 (RGBA), 8 bits each; bgr: the rows hold blue,
    // green, red (and alpha) instead.  The file stays the caller's.
    //
    // bottomUp: the rows come bottom row first, as a bottom-up bitmap
    // delivers them.  Each band's top row is then stored unfiltered (the row
    // above it comes later), and the deflated bands are held until Finish
    // writes them top band first: the writer holds the compressed picture
    // instead of its pixels.
    bool Begin(std::FILE *file, int32_t width, int32_t height, int32_t channels, bool bgr, std::string *why,
               bool bottomUp = false);
    bool Begin(PngSink sink, void *context, int32_t width, int32_t height, int32_t channels, bool bgr,
               std::string *why, bool bottomUp = false);
    // Takes the next row (width * channels bytes), top row first unless
    // bottomUp; the caller may reuse it.
    bool Row(const uint8_t *row);
    bool Finish(std::string *why);

    struct State;

private:
    unsigned threads_;
    State *state_ = nullptr;
};
