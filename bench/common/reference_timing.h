// Timing playback against the reference renderer's on the same files: the
// pieces the per-format playback benchmarks share.  Each file becomes one
// benchmark named by its path; with --reference DIR, render-ref runs once over
// the files first and reports its own playback time for each, and the median
// ratio of our time to the reference's is printed at the end.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace zephbench {

// One file for the reference: its path and the bitmap size to render at,
// "WxH", or "-" for the size the reference works out itself.
struct ReferenceItem {
    std::string path;
    std::string size;
};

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

// Playback milliseconds the reference renderer reports, per path ("ok KIND W H MS").
inline std::map<std::string, double> ReferenceTimes(const std::string &dir,
                                                    const std::vector<ReferenceItem> &items) {
    std::map<std::string, double> times;
    std::string tmp = std::filesystem::temp_directory_path() / "zeph_bench_reference";
    std::filesystem::create_directories(tmp);
    std::string list = tmp + "/list.tsv";
    {
        std::ofstream out(list);
        for (size_t i = 0; i < items.size(); ++i)
            out << items[i].path << '\t' << tmp << '/' << i << ".png\t96\t" << items[i].size << '\n';
    }
    std::string command = "'" + dir + "/render-ref' --batch < '" + list + "' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return times;
    char line[512];
    size_t i = 0;
    while (i < items.size() && std::fgets(line, sizeof line, pipe)) {
        char kind[16];
        int w, h;
        double ms;
        if (std::strncmp(line, "ok ", 3) == 0 && std::sscanf(line, "ok %15s %d %d %lf", kind, &w, &h, &ms) == 4)
            times[items[i].path] = ms;
        if (std::strncmp(line, "ok ", 3) == 0 || std::strncmp(line, "error ", 6) == 0) ++i;
    }
    pclose(pipe);
    std::filesystem::remove_all(tmp);
    return times;
}

// Collects our time over the reference's for every benchmark the reference timed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(const std::map<std::string, double> *reference) : reference_(reference) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            auto it = reference_->find(run.benchmark_name());
            if (it != reference_->end() && it->second > 0 && run.iterations > 0)
                ratios_.push_back(run.GetAdjustedRealTime() / it->second);  // both in ms
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintMedianRatio() const {
        if (ratios_.empty()) return;
        std::vector<double> r = ratios_;
        std::sort(r.begin(), r.end());
        std::printf("# %zu files timed against the reference: median time ratio (ours / reference) %.3f\n",
                    r.size(), r[r.size() / 2]);
    }

private:
    const std::map<std::string, double> *reference_;
    std::vector<double> ratios_;
};

}  // namespace zephbench
