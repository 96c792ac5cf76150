// png_encode_bench [--dpi N] [--repeat N] FILE...
//
// Renders each metafile once (768 dpi by default) and times encoding its
// pixels as a PNG with libpng and with libspng under several compression
// levels, strategies and row filters; the output goes to memory, so what is
// timed is the encoder alone.  Prints, per setting, the milliseconds per
// megapixel (median of the repeats, summed over the files) and the bytes
// written against the smallest setting's; "bands" is the command-line
// host's own writer (tools/png_output.h) on 1, 4 and 8 threads.
#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "png_output.h"
#include "zephrender.h"

namespace {

// Has no destructor of its own: the image stays allocated until main hands it to Zeph_FreeImage
// after the table is printed.
struct Picture {
    std::string name;
    ZephImage image{};
};

// One row of the result table. The encoder string picks the function that runs, and filter must
// hold a constant of that same library.
struct Setting {
    const char *encoder;  // "libpng" or "libspng"
    int level;
    int strategy;         // Z_DEFAULT_STRATEGY, Z_RLE, Z_FILTERED
    int filter;           // libpng PNG_FILTER_* or libspng SPNG_FILTER_CHOICE_*
    const char *label;
};

// libpng's write callback. The io pointer is the vector given to png_set_write_fn, so the encoded
// stream grows in memory.
void Append(png_structp png, png_bytep data, png_size_t size) {
    auto *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
// Does nothing, but has to be passed: given a null flush function, a libpng built with stdio falls
// back to one that treats the io pointer as a FILE.
void Flush(png_structp) {}

// Returns the encoded size, or 0 when libpng reports an error. out must come in empty, since its
// whole size is the result.
size_t EncodeLibpng(const ZephImage &image, const Setting &s, std::vector<uint8_t> *out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports a failure by jumping back here. The jump target
    // has to be set before the calls below, as any of them may fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_set_write_fn(png, out, Append, Flush);
    png_set_IHDR(png, info, image.Width, image.Height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Level, strategy and filter are set before the first write, so they hold for the whole image.
    // A single filter bit fixes the filter for the rows; PNG_ALL_FILTERS lets libpng choose one
    // per row.
    png_set_compression_level(png, s.level);
    png_set_compression_strategy(png, s.strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, s.filter);
    png_write_info(png, info);
    // Rows are reached by Stride but read as Width * 3 bytes, so padding at a row's end never
    // enters the PNG.
    for (int32_t y = 0; y < image.Height; ++y) png_write_row(png, image.Pixels + y * image.Stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out->size();
}

// libspng's stream callback, the counterpart of Append. Zero means success; another value would
// stop the encoder.
int SpngWrite(spng_ctx *, void *user, void *data, size_t size) {
    auto *out = static_cast<std::vector<uint8_t> *>(user);
    auto *bytes = static_cast<uint8_t *>(data);
    out->insert(out->end(), bytes, bytes + size);
    return 0;
}

size_t EncodeSpng(const ZephImage &image, const Setting &s, std::vector<uint8_t> *out) {
    spng_ctx *ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_png_stream(ctx, SpngWrite, out);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, s.level);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_STRATEGY, s.strategy);
    spng_set_option(ctx, SPNG_FILTER_CHOICE, s.filter);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(image.Width);
    ihdr.height = static_cast<uint32_t>(image.Height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx, &ihdr);
    // Progressive mode takes no image here, hence the null pointer and zero length, and waits for
    // rows. The finalize flag makes libspng write the end of the PNG after the last row.
    int r = spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    // The first nonzero result ends the loop. The last row normally gives SPNG_EOI, not 0, which
    // is why the return below accepts both.
    for (int32_t y = 0; r == 0 && y < image.Height; ++y)
        r = spng_encode_row(ctx, image.Pixels + y * image.Stride, image.Stride);
    spng_ctx_free(ctx);
    return r == 0 || r == SPNG_EOI ? out->size() : 0;
}

bool AppendBytes(void *context, const uint8_t *bytes, size_t size) {
    auto *out = static_cast<std::vector<uint8_t> *>(context);
    out->insert(out->end(), bytes, bytes + size);
    return true;
}

// The command-line host's own writer: Up, run-length deflate in bands on
// `level` threads (the setting's level field carries the thread count).
size_t EncodeBands(const ZephImage &image, const Setting &s, std::vector<uint8_t> *out) {
    // Created and finished inside the timed call, so the cost of setting the writer up counts as
    // well.
    PngWriter png(static_cast<unsigned>(s.level));
    std::string why;
    if (!png.Begin(AppendBytes, out, image.Width, image.Height, 3, false, &why)) return 0;
    for (int32_t y = 0; y < image.Height; ++y) png.Row(image.Pixels + y * image.Stride);
    // Finish has to succeed before the size means anything; a failure here or in Begin gives 0, as
    // in the other encoders.
    return png.Finish(&why) ? out->size() : 0;
}

// A file that can't be opened gives an empty vector, and it is left to the renderer to report.
std::vector<uint8_t> ReadFile(const char *path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

int main(int argc, char **argv) {
    double dpi = 768;
    int repeat = 3;
    std::vector<Picture> pictures;
    // Files are rendered as they are met, so --dpi affects only those after it: "a.emf --dpi 96
    // b.emf" renders a.emf at 768. --repeat is read later and may stand anywhere.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--dpi") && i + 1 < argc) {
            dpi = std::atof(argv[++i]);
        } else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
            // At least one repeat, because the median below indexes into the list of times.
            repeat = std::max(1, std::atoi(argv[++i]));
        } else {
            Picture p;
            p.name = argv[i];
            const std::vector<uint8_t> bytes = ReadFile(argv[i]);
            ZephRenderOptions o;
            Zeph_RenderOptionsInit(&o);
            o.Dpi = dpi;
            ZephRenderError error{};
            // A file that fails to render is reported and left out, and the rest are still timed.
            if (Zeph_Render(bytes.data(), bytes.size(), &o, &p.image, &error) != ZEPH_RENDER_OK) {
                std::fprintf(stderr, "%s: %s\n", argv[i], error.Message);
                continue;
            }
            pictures.push_back(p);
        }
    }
    if (pictures.empty()) {
        std::fprintf(stderr, "usage: png_encode_bench [--dpi N] [--repeat N] FILE...\n");
        return 2;
    }
    double megapixels = 0;
    // The conversion to double comes before the multiplication, so a large picture can't overflow
    // 32 bits.
    for (const Picture &p : pictures) megapixels += p.image.Width * double(p.image.Height) / 1e6;

    // The bands entries use level as the thread count; EncodeBands does not read their strategy or
    // filter.
    const Setting settings[] = {
        {"libpng", 1, Z_DEFAULT_STRATEGY, PNG_FILTER_SUB, "level 1, Sub"},
        {"libpng", 1, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE, "level 1, None"},
        {"libpng", 1, Z_DEFAULT_STRATEGY, PNG_FILTER_UP, "level 1, Up"},
        {"libpng", 1, Z_DEFAULT_STRATEGY, PNG_ALL_FILTERS, "level 1, adaptive"},
        {"libpng", 1, Z_RLE, PNG_FILTER_SUB, "RLE, Sub"},
        {"libpng", 1, Z_RLE, PNG_FILTER_UP, "RLE, Up"},
        {"libpng", 1, Z_RLE, PNG_FILTER_NONE, "RLE, None"},
        {"libpng", 2, Z_DEFAULT_STRATEGY, PNG_FILTER_SUB, "level 2, Sub"},
        {"libpng", 3, Z_DEFAULT_STRATEGY, PNG_FILTER_SUB, "level 3, Sub"},
        {"libpng", 6, Z_DEFAULT_STRATEGY, PNG_ALL_FILTERS, "level 6, adaptive (libpng's default)"},
        {"libspng", 1, Z_DEFAULT_STRATEGY, SPNG_FILTER_CHOICE_SUB, "level 1, Sub"},
        {"libspng", 1, Z_DEFAULT_STRATEGY, SPNG_FILTER_CHOICE_NONE, "level 1, None"},
        {"libspng", 1, Z_RLE, SPNG_FILTER_CHOICE_SUB, "RLE, Sub"},
        {"libspng", 1, Z_RLE, SPNG_FILTER_CHOICE_UP, "RLE, Up"},
        {"libspng", 6, Z_FILTERED, SPNG_FILTER_CHOICE_ALL, "level 6, adaptive (libspng's default)"},
        {"bands", 1, Z_RLE, 0, "RLE, Up, in bands on 1 thread"},
        {"bands", 4, Z_RLE, 0, "RLE, Up, in bands on 4 threads"},
        {"bands", 8, Z_RLE, 0, "RLE, Up, in bands on 8 threads"},
    };
    // Points into settings, which must therefore outlive rows.
    struct Row {
        const Setting *s;
        double ms;
        size_t bytes;
    };
    std::vector<Row> rows;
    for (const Setting &s : settings) {
        double ms = 0;
        size_t bytes = 0;
        for (const Picture &p : pictures) {
            std::vector<double> times;
            size_t size = 0;
            for (int r = 0; r < repeat; ++r) {
                // A fresh buffer for each repeat, so none gains from memory grown by the last. The
                // first mebibyte is reserved before the clock starts; growth beyond it is timed.
                std::vector<uint8_t> out;
                out.reserve(1 << 20);
                const auto start = std::chrono::steady_clock::now();
                size = std::strcmp(s.encoder, "libpng") == 0    ? EncodeLibpng(p.image, s, &out)
                       : std::strcmp(s.encoder, "libspng") == 0 ? EncodeSpng(p.image, s, &out)
                                                                : EncodeBands(p.image, s, &out);
                times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
            // The median is taken per picture and then summed. With 3 repeats it is the second
            // fastest; with 4, index 2 picks the third.
            std::sort(times.begin(), times.end());
            ms += times[times.size() / 2];
            // Adds the size from the last repeat only, so bytes does not grow with the repeat
            // count.
            bytes += size;
        }
        rows.push_back({&s, ms, bytes});
    }
    // The size column is relative to this: 3,000,000 bytes against a smallest of 2,000,000 prints
    // 1.50x.
    size_t smallest = rows[0].bytes;
    for (const Row &r : rows) smallest = std::min(smallest, r.bytes);
    std::printf("%zu pictures, %.1f megapixels at %g dpi\n", pictures.size(), megapixels, dpi);
    std::printf("%-8s %-38s %10s %12s %8s\n", "encoder", "setting", "ms/MP", "bytes", "size");
    for (const Row &r : rows)
        std::printf("%-8s %-38s %10.2f %12zu %7.2fx\n", r.s->encoder, r.s->label, r.ms / megapixels, r.bytes,
                    double(r.bytes) / smallest);
    for (Picture &p : pictures) Zeph_FreeImage(&p.image);
    return 0;
}
