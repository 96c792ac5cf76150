// PNG output through libpng.  Errors come back from libpng by longjmp; each
// call here sets its own landing point, so no jump crosses another frame.
#include "png_output.h"

#include <png.h>

#include <csetjmp>

// Speed over size: compression level 1 with the Sub filter on every row.
// Renders are flat drawings that pack tightly even so.
constexpr int kCompressionLevel = 1;

struct PngWriter::State {
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool failed = false;
    PngSink sink = nullptr;
    void *context = nullptr;
};

namespace {

bool WriteToFile(void *context, const uint8_t *bytes, size_t size) {
    return std::fwrite(bytes, 1, size, static_cast<std::FILE *>(context)) == size;
}

}  // namespace

extern "C" {

static void PngWrite(png_structp png, png_bytep bytes, png_size_t size) {
    auto *state = static_cast<PngWriter::State *>(png_get_io_ptr(png));
    if (!state->sink(state->context, bytes, size)) png_error(png, "cannot write");
}

static void PngFlush(png_structp) {}

}  // extern "C"

PngWriter::~PngWriter() {
    if (state_) {
        png_destroy_write_struct(&state_->png, &state_->info);
        delete state_;
    }
}

bool PngWriter::Begin(std::FILE *file, int32_t width, int32_t height, int32_t channels, bool bgr,
                      std::string *why) {
    return Begin(WriteToFile, file, width, height, channels, bgr, why);
}

bool PngWriter::Begin(PngSink sink, void *context, int32_t width, int32_t height, int32_t channels, bool bgr,
                      std::string *why) {
    state_ = new State;
    state_->sink = sink;
    state_->context = context;
    state_->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    state_->info = state_->png ? png_create_info_struct(state_->png) : nullptr;
    if (!state_->png || !state_->info) {
        *why = "out of memory for the PNG writer";
        return false;
    }
    if (setjmp(png_jmpbuf(state_->png))) {
        *why = "the PNG writer refuses the picture";
        state_->failed = true;
        return false;
    }
    png_set_write_fn(state_->png, state_, PngWrite, PngFlush);
    png_set_IHDR(state_->png, state_->info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(state_->png, kCompressionLevel);
    png_set_filter(state_->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(state_->png, state_->info);
    if (bgr) png_set_bgr(state_->png);
    return true;
}

bool PngWriter::Row(const uint8_t *row) {
    if (!state_ || state_->failed) return false;
    if (setjmp(png_jmpbuf(state_->png))) {
        state_->failed = true;
        return false;
    }
    png_write_row(state_->png, const_cast<png_bytep>(row));
    return true;
}

bool PngWriter::Finish(std::string *why) {
    if (!state_ || state_->failed) {
        *why = "cannot write the PNG";
        return false;
    }
    if (setjmp(png_jmpbuf(state_->png))) {
        state_->failed = true;
        *why = "cannot write the PNG";
        return false;
    }
    png_write_end(state_->png, state_->info);
    return true;
}
