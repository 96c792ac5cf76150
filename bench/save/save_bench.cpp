// Raster save throughput.  A save streams the picture from the host's row
// buffer to the file, so it should run at about the speed of writing (or
// copying) a file of the same size; the baselines here give that speed.
//
// Files go to $ZEPH_BENCH_DIR, else /tmp.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "synthetic_host.h"

namespace {

std::string BenchPath(const char *leaf) {
    const char *dir = std::getenv("ZEPH_BENCH_DIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + leaf;
}

int64_t RowBytes(int64_t width, int64_t bits) { return (width * bits + 31) / 32 * 4; }

int64_t SavedFileBytes(int32_t format, int64_t width, int64_t height, int64_t bits) {
    const int64_t rows = RowBytes(width, bits) * height;
    if (format == FLT_FORMAT_WMF) return (bits == 8 ? 166 + 8 * 256 : 142) + rows;
    return (bits == 8 ? 296 + 4 * 256 + 1044 : 316) + rows;
}

void BM_SaveRaster(benchmark::State &state) {
    const int32_t format = static_cast<int32_t>(state.range(0));
    const int32_t width = static_cast<int32_t>(state.range(1));
    const int32_t height = static_cast<int32_t>(state.range(2));
    const int32_t bits = static_cast<int32_t>(state.range(3));
    const std::string path = BenchPath(format == FLT_FORMAT_WMF ? "save_bench.wmf" : "save_bench.emf");
    // The kernel's source bitmap is the host's, made once outside the timing.
    SyntheticPicture *picture = MakeSyntheticPicture(width, height, format == FLT_FORMAT_EMF);
    if (picture == nullptr) {
        state.SkipWithError("the kernel gave no bitmap");
        return;
    }
    for (auto _ : state) {
        const int32_t result = SaveSynthetic(picture, path.c_str(), format, bits);
        if (result != FLT_SUCCESS) {
            state.SkipWithError(("fltSave returned " + std::to_string(result)).c_str());
            break;
        }
    }
    FreeSyntheticPicture(picture);
    state.SetBytesProcessed(state.iterations() * SavedFileBytes(format, width, height, bits));
    unlink(path.c_str());
}

// Copying a file of the saved file's size, 64 KiB at a time.
void BM_CopyFile(benchmark::State &state) {
    const int64_t bytes = state.range(0);
    const std::string from = BenchPath("save_bench_copy.in"), to = BenchPath("save_bench_copy.out");
    std::vector<char> buffer(64 * 1024, 'x');
    {
        const int fd = open(from.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (int64_t left = bytes; left > 0;) {
            const ssize_t n = write(fd, buffer.data(), static_cast<size_t>(std::min<int64_t>(left, buffer.size())));
            if (n <= 0) break;
            left -= n;
        }
        close(fd);
    }
    for (auto _ : state) {
        const int in = open(from.c_str(), O_RDONLY);
        const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ssize_t n;
        while ((n = read(in, buffer.data(), buffer.size())) > 0)
            if (write(out, buffer.data(), static_cast<size_t>(n)) != n) break;
        close(out);
        close(in);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    unlink(from.c_str());
    unlink(to.c_str());
}

// Writing the same bytes from memory, one write per picture row.
void BM_WriteRows(benchmark::State &state) {
    const int64_t rowBytes = state.range(0), rows = state.range(1);
    const std::string to = BenchPath("save_bench_rows.out");
    std::vector<char> row(static_cast<size_t>(rowBytes), 'x');
    for (auto _ : state) {
        const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (int64_t i = 0; i < rows; ++i)
            if (write(out, row.data(), row.size()) != static_cast<ssize_t>(row.size())) break;
        close(out);
    }
    state.SetBytesProcessed(state.iterations() * rowBytes * rows);
    unlink(to.c_str());
}

constexpr int64_t SIDE = 8000;

}  // namespace

BENCHMARK(BM_SaveRaster)
    ->ArgNames({"format", "w", "h", "bpp"})
    ->Args({FLT_FORMAT_WMF, SIDE, SIDE, 24})
    ->Args({FLT_FORMAT_EMF, SIDE, SIDE, 24})
    ->Args({FLT_FORMAT_WMF, SIDE, SIDE, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_CopyFile)
    ->Arg(SavedFileBytes(FLT_FORMAT_WMF, SIDE, SIDE, 24))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_WriteRows)
    ->Args({RowBytes(SIDE, 24), SIDE})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

BENCHMARK_MAIN();
