// PNG output through zlib alone, for the Windows build of zephwmf (the
// cross-compiler has zlib but no libpng): the signature, IHDR, the rows
// deflated into IDAT chunks as they come, IEND.
#include "png_output.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

// Speed over size, as the libpng build does: compression level 1.
constexpr int kCompressionLevel = 1;
constexpr size_t kChunkBytes = size_t{1} << 16;

void Put32(uint8_t *at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v >> 24);
    at[1] = static_cast<uint8_t>(v >> 16);
    at[2] = static_cast<uint8_t>(v >> 8);
    at[3] = static_cast<uint8_t>(v);
}

bool WriteChunk(std::FILE *f, const char type[4], const uint8_t *data, uint32_t size) {
    uint8_t head[8], tail[4];
    Put32(head, size);
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (size) crc = crc32(crc, data, size);
    Put32(tail, static_cast<uint32_t>(crc));
    return std::fwrite(head, 1, 8, f) == 8 && (size == 0 || std::fwrite(data, 1, size, f) == size) &&
           std::fwrite(tail, 1, 4, f) == 4;
}

}  // namespace

struct PngWriter::State {
    std::FILE *file = nullptr;
    z_stream z{};
    bool deflating = false;
    bool failed = false;
    int32_t width = 0, channels = 3;
    bool bgr = false;
    std::vector<uint8_t> row;  // filter byte, then the row in PNG channel order
    std::vector<uint8_t> out;

    // Deflates what is pending; with finish, to the end of the stream.
    bool Deflate(bool finish) {
        int status = Z_OK;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            status = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
            if (status == Z_STREAM_ERROR) return false;
            const uint32_t produced = static_cast<uint32_t>(out.size() - z.avail_out);
            if (produced && !WriteChunk(file, "IDAT", out.data(), produced)) return false;
        } while (finish ? status != Z_STREAM_END : z.avail_out == 0);
        return true;
    }
};

PngWriter::~PngWriter() {
    if (state_) {
        if (state_->deflating) deflateEnd(&state_->z);
        delete state_;
    }
}

bool PngWriter::Begin(std::FILE *file, int32_t width, int32_t height, int32_t channels, bool bgr,
                      std::string *why) {
    state_ = new State;
    State &s = *state_;
    s.file = file;
    s.width = width;
    s.channels = channels == 4 ? 4 : 3;
    s.bgr = bgr;
    s.row.assign(1 + static_cast<size_t>(s.channels) * static_cast<size_t>(width), 0);  // filter 0: none
    s.out.assign(kChunkBytes, 0);
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t header[13];
    Put32(header, static_cast<uint32_t>(width));
    Put32(header + 4, static_cast<uint32_t>(height));
    header[8] = 8;                          // bits per channel
    header[9] = s.channels == 4 ? 6 : 2;    // RGB with or without alpha
    header[10] = header[11] = header[12] = 0;  // deflate, adaptive filters, no interlace
    if (deflateInit(&s.z, kCompressionLevel) != Z_OK) {
        *why = "out of memory for the PNG writer";
        s.failed = true;
        return false;
    }
    s.deflating = true;
    if (std::fwrite(kSignature, 1, 8, file) != 8 || !WriteChunk(file, "IHDR", header, sizeof header)) {
        *why = "cannot write the PNG";
        s.failed = true;
        return false;
    }
    return true;
}

bool PngWriter::Row(const uint8_t *row) {
    if (!state_ || state_->failed) return false;
    State &s = *state_;
    const size_t n = static_cast<size_t>(s.channels);
    for (int32_t x = 0; x < s.width; ++x) {
        const uint8_t *in = row + n * static_cast<size_t>(x);
        uint8_t *to = s.row.data() + 1 + n * static_cast<size_t>(x);
        std::memcpy(to, in, n);
        if (s.bgr) {
            to[0] = in[2];
            to[2] = in[0];
        }
    }
    s.z.next_in = s.row.data();
    s.z.avail_in = static_cast<uInt>(s.row.size());
    if (!s.Deflate(false)) s.failed = true;
    return !s.failed;
}

bool PngWriter::Finish(std::string *why) {
    if (!state_ || state_->failed || !state_->Deflate(true) ||
        !WriteChunk(state_->file, "IEND", nullptr, 0)) {
        if (state_) state_->failed = true;
        *why = "cannot write the PNG";
        return false;
    }
    return true;
}
