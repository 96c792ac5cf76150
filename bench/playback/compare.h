// Playback time against the reference renderer's: the pieces the WMF and EMF
// playback benchmarks share.
//
// Each file becomes a job for play_timer, one program built twice: against
// our platform (play_timer) and against the system's graphics interface
// (play_timer_win32.exe, run under Wine in the reference renderer's prefix).  Both
// get the same prepared bytes, bitmap size, window and viewport, and both
// time warm plays by the same rule, so the two figures of a file compare
// like with like.  Both programs run side by side and take the files one
// at a time, ours and then the reference's, so that a file's two figures
// are taken under the same load of the machine.  A job that crashes its
// side costs that one file (the program is started again after it) and is
// named in the report.
#pragma once
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "le_cursor.h"
#include "zephwin.h"
#include "playback/play_once.h"

namespace zephbench {

// One metafile as the player gets it, with the set-up of its playback.
struct PlayItem {
    std::string path;
    bool emf = false;
    std::vector<uint8_t> bytes;  // a WMF from its METAHEADER on, or the whole EMF
    int width = 0, height = 0;   // the bitmap
    int windowX = 0, windowY = 0, windowW = 0, windowH = 0;  // WMF only
    std::string skip;            // why the file is not played, when it is not
};

inline std::vector<uint8_t> ReadFileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian values of a file's bytes; 0 past the end.
inline uint16_t U16(const std::vector<uint8_t> &b, size_t at) {
    return at + 2 <= b.size() ? zeph::LoadU16Le(b.data() + at) : 0;
}
inline uint32_t U32(const std::vector<uint8_t> &b, size_t at) {
    return uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16;
}

// Bitmaps larger than this are skipped (and counted).
constexpr int64_t kMaxPixels = 50'000'000;

// Why a file whose bitmap works out at w x h is not played, or nullptr.
inline const char *BitmapSkipReason(int64_t w, int64_t h) {
    if (w <= 0 || h <= 0) return "empty bitmap";
    if (w * h > kMaxPixels) return "bitmap over 50 megapixels";
    return nullptr;
}

// The files named on the command line, folders searched for the extension
// (lower case, with its dot).  --reference DIR is taken out into *referenceDir.
inline std::vector<std::string> CollectFiles(int argc, char **argv, const std::string &extension,
                                             std::string *referenceDir) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reference") == 0 && i + 1 < argc) {
            *referenceDir = argv[++i];
        } else if (std::filesystem::is_directory(argv[i])) {
            for (const auto &e : std::filesystem::recursive_directory_iterator(argv[i])) {
                std::string ext = e.path().extension().string();
                std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
                if (e.is_regular_file() && ext == extension) files.push_back(e.path().string());
            }
        } else {
            files.push_back(argv[i]);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Our playback of one item, for Google Benchmark: play_timer's own timed
// play, through the API path the raster load takes.
inline void PlayBenchmark(benchmark::State &state, const PlayItem *p) {
    PlayJob j{};
    j.emf = p->emf;
    j.w = p->width;
    j.h = p->height;
    j.ox = p->windowX;
    j.oy = p->windowY;
    j.ex = p->windowW;
    j.ey = p->windowH;
    if (p->emf)
        j.enh = SetEnhMetaFileBits(UINT(p->bytes.size()), p->bytes.data());
    else
        j.wmf = SetMetaFileBitsEx(UINT(p->bytes.size()), p->bytes.data());
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = p->width;
    info.bmiHeader.biHeight = p->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || (!j.wmf && !j.enh)) {
        state.SkipWithError(bitmap ? "refused" : "no surface");
    } else {
        HGDIOBJ previous = SelectObject(dc, bitmap);
        size_t bytes = size_t((p->width * 3 + 3) & ~3) * p->height;
        for (auto _ : state) state.SetIterationTime(PlayOnce(dc, bits, bytes, &j) / 1000.0);
        SelectObject(dc, previous);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc);
    if (j.wmf) DeleteMetaFile(j.wmf);
    if (j.enh) DeleteEnhMetaFile(j.enh);
}

// One side's figures for one job.
struct Timing {
    bool ok = false;
    bool crashed = false;
    std::string error;
    int width = 0, height = 0;
    double firstMs = 0, medianMs = 0;
    int plays = 0;
};

// One side's play_timer as a coprocess: jobs go to it one at a time and its
// answer is read back, so that both sides time a file one after the other,
// under the same load of the machine.  A job that ends the program costs
// that job; the next job starts it again.
class PlayTimerProcess {
public:
    explicit PlayTimerProcess(std::string command) : command_(std::move(command)) {}
    ~PlayTimerProcess() { Stop(); }
    PlayTimerProcess(const PlayTimerProcess &) = delete;
    PlayTimerProcess &operator=(const PlayTimerProcess &) = delete;

    Timing Run(size_t index, const PlayItem &p, const std::string &file) {
        Timing t;
        if (broken_ || (!to_ && !Start())) {
            t.error = "not run";
            return t;
        }
        std::fprintf(to_, "%zu\t%s\t%s\t%d\t%d\t%d\t%d\t%d\t%d\n", index, p.emf ? "emf" : "wmf", file.c_str(),
                     p.width, p.height, p.windowX, p.windowY, p.windowW, p.windowH);
        std::fflush(to_);
        char line[1024];
        bool started = false;
        while (std::fgets(line, sizeof line, from_)) {
            long at;
            int w, h, plays, used = 0;
            double first, median;
            if (std::sscanf(line, "zplay start %ld", &at) == 1) {
                started = true;
            } else if (std::sscanf(line, "zplay ok %ld %d %d %lf %lf %d", &at, &w, &h, &first, &median, &plays) == 6 &&
                       at == long(index)) {
                t.ok = true;
                t.width = w;
                t.height = h;
                t.firstMs = first;
                t.medianMs = median;
                t.plays = plays;
                return t;
            } else if (std::sscanf(line, "zplay error %ld %n", &at, &used) == 1 && used > 0 && at == long(index)) {
                t.error = line + used;
                while (!t.error.empty() && (t.error.back() == '\n' || t.error.back() == '\r')) t.error.pop_back();
                return t;
            }
        }
        // The program ended: on this job, or before it took any (then it
        // does not run at all, and the jobs still to come are not run).
        Stop();
        if (!started) {
            broken_ = true;
            t.error = "not run";
            return t;
        }
        t.crashed = true;
        t.error = "crashed";
        return t;
    }

private:
    bool Start() {
        // The pipes close on exec: a side started later (and the Wine server
        // it may leave running) must not hold this side's ends, or this
        // side would never see the end of its input and never exit.
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return false;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return false;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 2);
            for (int fd : {in[0], in[1], out[0], out[1], null})
                if (fd > 2) close(fd);
            execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        if (pid_ < 0) {
            close(in[1]);
            close(out[0]);
            broken_ = true;
            return false;
        }
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
        return to_ && from_;
    }
    void Stop() {
        if (to_) std::fclose(to_);
        if (from_) std::fclose(from_);
        to_ = from_ = nullptr;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    std::string command_;
    pid_t pid_ = -1;
    FILE *to_ = nullptr, *from_ = nullptr;
    bool broken_ = false;
};

inline std::string ShellQuote(const std::string &s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string ExecutableDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    return std::filesystem::path(buf).parent_path().string();
}

inline double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t k = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    return v[k];
}

// Times every item on both sides and prints the comparison: counts of what
// was skipped and why, the files either side crashed on, the median and p90
// of our time over the reference's, and the files where the ratio is worst
// (ZEPH_BENCH_TSV, when set, names a file that receives every file's figures;
// ZEPH_BENCH_ROUNDS times each file that many times on both sides in turn).
inline int CompareWithReference(const std::string &referenceDir, const std::vector<PlayItem> &items,
                                size_t worstShown, int rounds) {
    namespace fs = std::filesystem;
    const std::string tmp = fs::temp_directory_path() / ("zeph_playback_" + std::to_string(getpid()));
    fs::create_directories(tmp);
    std::vector<size_t> jobs;
    std::map<std::string, int> skipped;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].skip.empty()) {
            ++skipped[items[i].skip];
            continue;
        }
        std::ofstream(tmp + "/" + std::to_string(i) + ".bin", std::ios::binary)
            .write(reinterpret_cast<const char *>(items[i].bytes.data()), std::streamsize(items[i].bytes.size()));
        jobs.push_back(i);
    }
    const std::string bin = ExecutableDir();
    // The reference renderer's own run sets up its Wine prefix (fonts, registry).
    std::string setup = ShellQuote(referenceDir + "/render-ref") + " --batch < /dev/null > /dev/null 2>&1";
    if (std::system(setup.c_str()) != 0) std::fprintf(stderr, "render-ref set-up reported a failure\n");
    std::string prefix;
    if (const char *w = std::getenv("WINEPREFIX")) {
        prefix = w;
    } else {
        const char *cache = std::getenv("ZEPH_REF_CACHE");
        const char *home = std::getenv("HOME");
        prefix = cache ? std::string(cache) + "/wine" : std::string(home ? home : "") + "/.cache/zeph-reference/wine";
    }
    std::fprintf(stderr, "timing %zu files, each with our platform and then the reference...\n", jobs.size());
    signal(SIGPIPE, SIG_IGN);  // a side that ended is seen at its next answer
    std::vector<Timing> ours(items.size()), ref(items.size());
    {
        PlayTimerProcess oursSide(ShellQuote(bin + "/play_timer") + " -");
        PlayTimerProcess refSide("WINEPREFIX=" + ShellQuote(prefix) + " WINEARCH=win32 WINEDEBUG=-all wine " +
                                 ShellQuote(bin + "/play_timer_win32.exe") + " -");
        // Each round times the file on both sides again; each side keeps its
        // lowest median (a busy machine only ever adds time).
        for (size_t i : jobs) {
            const std::string file = tmp + "/" + std::to_string(i) + ".bin";
            for (int round = 0; round < rounds; ++round) {
                const Timing o = oursSide.Run(i, items[i], file), r = refSide.Run(i, items[i], file);
                if (round == 0 || (o.ok && (!ours[i].ok || o.medianMs < ours[i].medianMs))) ours[i] = o;
                if (round == 0 || (r.ok && (!ref[i].ok || r.medianMs < ref[i].medianMs))) ref[i] = r;
                if (!ours[i].ok || !ref[i].ok) break;
            }
        }
    }
    fs::remove_all(tmp);

    struct Row {
        double ratio, ours, ref;
        size_t item;
    };
    std::vector<Row> rows;
    std::vector<std::string> oursCrashed, refCrashed;
    for (size_t i : jobs) {
        if (ours[i].crashed) oursCrashed.push_back(items[i].path);
        if (ref[i].crashed) refCrashed.push_back(items[i].path);
        if (!ours[i].ok || !ref[i].ok) {
            ++skipped[!ours[i].ok ? "ours: " + ours[i].error : "reference: " + ref[i].error];
            continue;
        }
        if (ours[i].width != ref[i].width || ours[i].height != ref[i].height) {
            ++skipped["bitmap sizes differ"];
            continue;
        }
        rows.push_back({ref[i].medianMs > 0 ? ours[i].medianMs / ref[i].medianMs : 0, ours[i].medianMs,
                        ref[i].medianMs, i});
    }
    std::printf("# playback, warm on both sides (median of up to 50 plays after one), same bitmap and set-up,"
                " each file on both sides in turn, lowest median of %d round%s\n",
                rounds, rounds == 1 ? "" : "s");
    std::printf("# %zu files, %zu timed on both sides\n", items.size(), rows.size());
    for (const auto &[why, n] : skipped) std::printf("# skipped %d: %s\n", n, why.c_str());
    for (const std::string &f : refCrashed) std::printf("# the reference crashed on %s\n", f.c_str());
    for (const std::string &f : oursCrashed) std::printf("# our player crashed on %s\n", f.c_str());
    auto summary = [&](const char *what, double minRef) {
        std::vector<double> r;
        double sumOurs = 0, sumRef = 0;
        int above = 0;
        for (const Row &row : rows) {
            if (row.ref < minRef) continue;
            r.push_back(row.ratio);
            sumOurs += row.ours;
            sumRef += row.ref;
            above += row.ratio > 1.0;
        }
        std::printf("# %s: %zu files, ratio ours/reference median %.3f p90 %.3f worst %.3f, %d above 1.0;"
                    " total %.1f ms against %.1f ms\n",
                    what, r.size(), Quantile(r, 0.5), Quantile(r, 0.9),
                    r.empty() ? 0.0 : *std::max_element(r.begin(), r.end()), above, sumOurs, sumRef);
    };
    summary("all files", 0);
    summary("reference >= 0.1 ms", 0.1);
    // Every file's figures, for comparing runs: ZEPH_BENCH_TSV names the file.
    if (const char *tsv = std::getenv("ZEPH_BENCH_TSV")) {
        std::ofstream f(tsv);
        f << "file\twidth\theight\tours_ms\tref_ms\tratio\tours_first_ms\tref_first_ms\n";
        for (const Row &row : rows)
            f << items[row.item].path << '\t' << items[row.item].width << '\t' << items[row.item].height << '\t'
              << row.ours << '\t' << row.ref << '\t' << row.ratio << '\t' << ours[row.item].firstMs << '\t'
              << ref[row.item].firstMs << '\n';
    }
    std::vector<Row> worst;
    for (const Row &row : rows)
        if (row.ref >= 0.1) worst.push_back(row);
    std::sort(worst.begin(), worst.end(), [](const Row &a, const Row &b) { return a.ratio > b.ratio; });
    if (worst.size() > worstShown) worst.resize(worstShown);
    std::printf("# worst ratios where the reference takes >= 0.1 ms:\n#   ratio   ours_ms    ref_ms  size  file\n");
    for (const Row &row : worst)
        std::printf("#  %6.3f %9.3f %9.3f  %dx%d  %s\n", row.ratio, row.ours, row.ref, items[row.item].width,
                    items[row.item].height, items[row.item].path.c_str());
    return 0;
}

// The shared main: the items become Google benchmarks, or with --reference
// DIR one comparison with the reference renderer in DIR.
inline int PlaybackMain(int argc, char **argv, const std::string &extension,
                        PlayItem (*prepare)(const std::string &path)) {
    benchmark::Initialize(&argc, argv);
    std::string referenceDir;
    size_t worstShown = 15;
    if (const char *w = std::getenv("ZEPH_BENCH_WORST")) worstShown = size_t(std::max(1, std::atoi(w)));
    static std::vector<PlayItem> items;
    for (const std::string &f : CollectFiles(argc, argv, extension, &referenceDir)) items.push_back(prepare(f));
    int rounds = 1;
    if (const char *r = std::getenv("ZEPH_BENCH_ROUNDS")) rounds = std::max(1, std::atoi(r));
    if (!referenceDir.empty()) return CompareWithReference(referenceDir, items, worstShown, rounds);
    for (const PlayItem &p : items) {
        if (!p.skip.empty()) continue;
        benchmark::RegisterBenchmark(p.path.c_str(), PlayBenchmark, &p)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace zephbench
