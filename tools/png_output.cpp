// PNG output: chunks written here, pixel data deflated by zlib in bands.
#include "png_output.h"

#include <zlib.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr size_t kBandBytes = size_t{1} << 19;  // unfiltered bytes of a band, about
// More threads than this gain little (the rows come from one thread) and
// each holds a band or two in memory.
constexpr unsigned kMostThreads = 4;
constexpr int kLevel = 1;                      // with Z_RLE only the match search differs

// One band: its rows as given (plus the row before, for the Up filter), and
// once deflated its part of the stream and the checksum of what it packed.
struct Band {
    std::vector<uint8_t> rows;  // the row before (or zeros), then the band's rows
    size_t rowBytes = 0;
    size_t count = 0;
    bool last = false;        // the stream's last band
    bool firstPlain = false;  // the row above the first is not known: that row goes unfiltered
    std::vector<uint8_t> packed;
    uLong adler = 1;
    size_t filteredBytes = 0;
    bool ok = false;
    bool done = false;
};

void PutBe32(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Filters the band's rows with Up (bytes less the byte above), blue and red
// swapped first for rows given as BGR, and deflates them.
void PackBand(Band *band, int32_t channels, bool bgr) {
    const size_t n = band->rowBytes;
    const size_t step = static_cast<size_t>(channels);
    auto take = [&](const uint8_t *src, uint8_t *dst) {
        if (!bgr) {
            std::memcpy(dst, src, n);
            return;
        }
        for (size_t x = 0; x < n; x += step) {
            dst[x] = src[x + 2];
            dst[x + 1] = src[x + 1];
            dst[x + 2] = src[x];
            if (step == 4) dst[x + 3] = src[x + 3];
        }
    };
    std::vector<uint8_t> filtered(band->count * (n + 1));
    std::vector<uint8_t> above(n), current(n);
    take(band->rows.data(), above.data());
    for (size_t r = 0; r < band->count; ++r) {
        take(band->rows.data() + (r + 1) * n, current.data());
        uint8_t *out = filtered.data() + r * (n + 1);
        if (r == 0 && band->firstPlain) {
            out[0] = 0;  // None
            std::memcpy(out + 1, current.data(), n);
        } else {
            out[0] = 2;  // Up
            for (size_t x = 0; x < n; ++x) out[1 + x] = static_cast<uint8_t>(current[x] - above[x]);
        }
        std::swap(above, current);
    }
    band->filteredBytes = filtered.size();
    band->adler = adler32(adler32(0, nullptr, 0), filtered.data(), static_cast<uInt>(filtered.size()));
    z_stream z{};
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return;  // -15: raw deflate
    band->packed.resize(deflateBound(&z, static_cast<uLong>(filtered.size())) + 16);
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(filtered.size());
    z.next_out = band->packed.data();
    z.avail_out = static_cast<uInt>(band->packed.size());
    // A sync flush ends a band on a byte boundary with no final block, so
    // the next band's deflate data follows it directly.
    const int status = deflate(&z, band->last ? Z_FINISH : Z_SYNC_FLUSH);
    band->ok = band->last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
    band->packed.resize(z.total_out);
    band->packed.shrink_to_fit();  // bands may be held until the end: keep only what they packed
    deflateEnd(&z);
    std::vector<uint8_t>().swap(band->rows);
}

bool WriteToFile(void *context, const uint8_t *bytes, size_t size) {
    return std::fwrite(bytes, 1, size, static_cast<std::FILE *>(context)) == size;
}

}  // namespace

struct PngWriter::State {
    PngSink sink = nullptr;
    void *context = nullptr;
    int32_t width = 0, height = 0, channels = 3;
    bool bgr = false;
    bool bottomUp = false;  // rows come bottom row first: bands are held and written last to first
    std::vector<std::unique_ptr<Band>> held;
    size_t rowBytes = 0, rowsPerBand = 1;
    int32_t rowsTaken = 0;
    bool failed = false;
    uLong adler = 1;
    std::vector<uint8_t> previous;  // the last row taken, for the next band's Up filter
    std::unique_ptr<Band> filling;

    // Bands deflated on worker threads; written in order by the caller's thread.
    std::deque<std::unique_ptr<Band>> inFlight;
    std::deque<Band *> queue;
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable work, finished;
    bool stopping = false;

    bool Chunk(const char type[4], const uint8_t *data, size_t size) {
        if (failed) return false;
        uint8_t head[8];
        PutBe32(head, static_cast<uint32_t>(size));
        std::memcpy(head + 4, type, 4);
        uLong crc = crc32(crc32(0, nullptr, 0), head + 4, 4);
        if (size) crc = crc32(crc, data, static_cast<uInt>(size));
        uint8_t tail[4];
        PutBe32(tail, static_cast<uint32_t>(crc));
        failed = !sink(context, head, 8) || (size && !sink(context, data, size)) || !sink(context, tail, 4);
        return !failed;
    }

    void Work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            work.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty()) return;
            Band *band = queue.front();
            queue.pop_front();
            lock.unlock();
            PackBand(band, channels, bgr);
            lock.lock();
            band->done = true;
            finished.notify_all();
        }
    }

    // Writes the bands at the front that are done; with `all`, waits for every one.
    void Drain(bool all) {
        std::unique_lock<std::mutex> lock(mutex);
        while (!inFlight.empty()) {
            Band *band = inFlight.front().get();
            if (!band->done) {
                if (!all && inFlight.size() <= workers.size()) return;
                finished.wait(lock, [&] { return band->done; });
            }
            std::unique_ptr<Band> owned = std::move(inFlight.front());
            inFlight.pop_front();
            lock.unlock();
            Write(*owned);
            lock.lock();
        }
    }

    void Write(const Band &band) {
        if (!band.ok) failed = true;
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filteredBytes));
        Chunk("IDAT", band.packed.data(), band.packed.size());
    }

    void Submit(std::unique_ptr<Band> band) {
        if (bottomUp) {
            // Deflated now (here or on a worker), written by Finish.
            if (workers.empty()) {
                PackBand(band.get(), channels, bgr);
                band->done = true;
            } else {
                std::unique_lock<std::mutex> lock(mutex);
                // No more bands of rows waiting than there are threads to take them.
                finished.wait(lock, [&] { return queue.size() <= workers.size(); });
                queue.push_back(band.get());
            }
            work.notify_one();
            held.push_back(std::move(band));
            return;
        }
        if (workers.empty()) {
            PackBand(band.get(), channels, bgr);
            Write(*band);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(band.get());
            inFlight.push_back(std::move(band));
        }
        work.notify_one();
        Drain(false);
    }

    void NewBand() {
        filling = std::make_unique<Band>();
        filling->rowBytes = rowBytes;
        if (bottomUp) {
            // Rows go in from the band's end: the first taken is its bottom row.
            const size_t left = static_cast<size_t>(height - rowsTaken);
            filling->count = left < rowsPerBand ? left : rowsPerBand;
            filling->rows.assign((filling->count + 1) * rowBytes, 0);
            filling->firstPlain = true;
            filling->last = rowsTaken == 0;
            return;
        }
        filling->rows.reserve((rowsPerBand + 1) * rowBytes);
        filling->rows.assign(previous.begin(), previous.end());
    }

    void HeldRow(const uint8_t *row) {
        const size_t within = static_cast<size_t>(rowsTaken) % rowsPerBand;
        std::memcpy(filling->rows.data() + (filling->count - within) * rowBytes, row, rowBytes);
        ++rowsTaken;
        if (within + 1 == filling->count) {
            Submit(std::move(filling));
            if (rowsTaken < height) NewBand();
        }
    }

    // Writes the held bands, the picture's top band first.
    void WriteHeld() {
        std::unique_lock<std::mutex> lock(mutex);
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
            Band *band = it->get();
            finished.wait(lock, [&] { return band->done; });
            lock.unlock();
            Write(*band);
            it->reset();
            lock.lock();
        }
    }

    ~State() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        work.notify_all();
        for (std::thread &t : workers) t.join();
    }
};

PngWriter::~PngWriter() { delete state_; }

bool PngWriter::Begin(std::FILE *file, int32_t width, int32_t height, int32_t channels, bool bgr,
                      std::string *why, bool bottomUp) {
    return Begin(WriteToFile, file, width, height, channels, bgr, why, bottomUp);
}

bool PngWriter::Begin(PngSink sink, void *context, int32_t width, int32_t height, int32_t channels, bool bgr,
                      std::string *why, bool bottomUp) {
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(channels) + 1 > UINT32_MAX / 2) {
        *why = "the PNG writer refuses the picture's size";
        return false;
    }
    delete state_;
    state_ = new State;
    State &s = *state_;
    s.sink = sink;
    s.context = context;
    s.width = width;
    s.height = height;
    s.channels = channels;
    s.bgr = bgr;
    s.bottomUp = bottomUp;
    s.rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    s.rowsPerBand = kBandBytes / s.rowBytes > 0 ? kBandBytes / s.rowBytes : 1;
    s.previous.assign(s.rowBytes, 0);
    const uint64_t bands = (static_cast<uint64_t>(height) + s.rowsPerBand - 1) / s.rowsPerBand;
    unsigned threads = threads_ < kMostThreads ? threads_ : kMostThreads;
    if (bands < threads) threads = static_cast<unsigned>(bands);
    for (unsigned t = 0; threads > 1 && t < threads; ++t) s.workers.emplace_back([&s] { s.Work(); });

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t ihdr[13];
    PutBe32(ihdr, static_cast<uint32_t>(width));
    PutBe32(ihdr + 4, static_cast<uint32_t>(height));
    ihdr[8] = 8;                        // bits per channel
    ihdr[9] = channels == 4 ? 6 : 2;    // RGBA or RGB
    ihdr[10] = ihdr[11] = ihdr[12] = 0; // deflate, adaptive filtering, no interlace
    static const uint8_t zlibHeader[2] = {0x78, 0x01};  // deflate, 32K window, fastest
    if (!sink(context, signature, sizeof signature) || !s.Chunk("IHDR", ihdr, sizeof ihdr) ||
        !s.Chunk("IDAT", zlibHeader, sizeof zlibHeader)) {
        s.failed = true;
        *why = "cannot write the PNG";
        return false;
    }
    s.NewBand();
    return true;
}

bool PngWriter::Row(const uint8_t *row) {
    if (!state_ || state_->failed || state_->rowsTaken >= state_->height) return false;
    State &s = *state_;
    if (s.bottomUp) {
        s.HeldRow(row);
        return !s.failed;
    }
    s.filling->rows.insert(s.filling->rows.end(), row, row + s.rowBytes);
    ++s.filling->count;
    ++s.rowsTaken;
    if (s.filling->count == s.rowsPerBand || s.rowsTaken == s.height) {
        s.filling->last = s.rowsTaken == s.height;
        s.previous.assign(row, row + s.rowBytes);
        s.Submit(std::move(s.filling));
        if (s.rowsTaken < s.height) s.NewBand();
    }
    return !s.failed;
}

bool PngWriter::Finish(std::string *why) {
    if (!state_ || state_->failed || state_->rowsTaken != state_->height) {
        *why = "cannot write the PNG";
        return false;
    }
    State &s = *state_;
    if (s.bottomUp)
        s.WriteHeld();
    else
        s.Drain(true);
    uint8_t adler[4];
    PutBe32(adler, static_cast<uint32_t>(s.adler));
    if (!s.Chunk("IDAT", adler, sizeof adler) || !s.Chunk("IEND", nullptr, 0)) {
        *why = "cannot write the PNG";
        return false;
    }
    return true;
}
