/*
 * Converts a list of files on a pool of threads and reports each result as it comes in. RunBatch
 * sorts the tasks by size, and its workers draw the next position from a shared atomic counter
 * until the list is used up. Each outcome goes to one Reporter, whose lock guards the counts, the
 * error lines, the JSON lines and the progress bar. The summary is printed without that lock, so
 * it has to come after the workers are joined.
 */
#include "batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "cli_common.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string JsonLine(const FileTask &task, const FileOutcome &o) {
    std::string line = "{\"input\":";
    AppendJsonString(&line, task.input);
    line += ",\"output\":";
    AppendJsonString(&line, task.output);
    line += o.ok ? ",\"status\":\"ok\"" : ",\"status\":\"error\"";
    line += ",\"width\":" + std::to_string(o.width) + ",\"height\":" + std::to_string(o.height);
    line += ",\"bytes\":" + std::to_string(o.bytes);
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", o.milliseconds);
    line += ",\"milliseconds\":" + std::string(ms);
    if (!o.ok) {
        line += ",\"code\":" + std::to_string(o.code) + ",\"code_name\":";
        // A failure whose code is still ZEPH_RENDER_OK gets an empty code_name, so an error line
        // never carries the name of success. A null name also becomes empty, since a std::string
        // cannot be built from null.
        const char *name = Zeph_RenderResultName(o.code);
        AppendJsonString(&line, o.code != ZEPH_RENDER_OK && name ? name : "");
        line += ",\"error\":";
        AppendJsonString(&line, o.error);
    }
    return line + "}\n";
}

std::string Duration(double seconds) {
    // Adding 0.5 rounds to the nearest second: 59.6 becomes 60 and prints as 1:00, and 3725 prints
    // as 1:02:05.
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

// Everything the threads share; one lock keeps the report lines whole.
class Reporter {
public:
    Reporter(size_t total, const BatchSettings &settings) : total_(total), settings_(settings) {}

    // Called from the worker threads. The lock is held through the printing as well as the
    // counting, so lines from two files cannot mix.
    void Finished(const FileTask &task, const FileOutcome &outcome) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++done_;
        if (!outcome.ok) {
            ++failed_;
            // The bar has no newline after it, so without this the error text would start behind
            // it on the same line.
            ClearBar();
            std::fprintf(stderr, "zephwmf convert: %s: %s\n", task.input.c_str(), outcome.error.c_str());
        }
        if (settings_.json) {
            std::fputs(JsonLine(task, outcome).c_str(), stdout);
            // Output to a pipe is buffered in blocks; flushing lets a reader see each file's line
            // as soon as the file is done.
            std::fflush(stdout);
        }
        const auto now = Clock::now();
        // Redraws at most about ten times a second, except that the last file draws whatever the
        // interval, so the bar reaches its full count.
        if (done_ == total_ || now - lastDrawn_ >= std::chrono::milliseconds(100)) DrawBar(now);
    }

    void Summary() {
        if (!settings_.progress) return;
        ClearBar();
        const double seconds = Elapsed(Clock::now());
        // The rate counts failed files too: 10 done with 2 failed in 4 s gives 8 converted and 2.5
        // files/s.
        std::fprintf(stderr, "%zu file%s converted, %zu failed, in %.1f s (%.1f files/s)\n", done_ - failed_,
                     done_ - failed_ == 1 ? "" : "s", failed_, seconds, seconds > 0 ? done_ / seconds : 0.0);
    }

private:
    double Elapsed(Clock::time_point now) const { return std::chrono::duration<double>(now - start_).count(); }

    void ClearBar() {
        if (settings_.progress && drawn_) std::fputs("\r\033[K", stderr);
        drawn_ = false;
    }

    void DrawBar(Clock::time_point now) {
        if (!settings_.progress) return;
        lastDrawn_ = now;
        const double seconds = Elapsed(now);
        const double rate = seconds > 0 ? done_ / seconds : 0;
        const int width = 24;
        // With 5 of 10 files done, 24 * 5 / 10 fills 12 of the 24 cells. An empty batch counts as
        // full, which avoids dividing by zero.
        const int filled = total_ ? static_cast<int>(width * done_ / total_) : width;
        std::string bar(static_cast<size_t>(filled), '#');
        bar.append(static_cast<size_t>(width - filled), '.');
        const std::string left = rate > 0 ? Duration((total_ - done_) / rate) : "?";
        // The closing escape erases to the end of the line, so a shorter text leaves no remains of
        // a longer one.
        std::fprintf(stderr, "\r[%s] %zu/%zu, %zu failed, %.1f files/s, %s left\033[K", bar.c_str(), done_, total_,
                     failed_, rate, left.c_str());
        std::fflush(stderr);
        drawn_ = true;
    }

    std::mutex mutex_;
    const size_t total_;
    const BatchSettings &settings_;
    size_t done_ = 0, failed_ = 0;
    bool drawn_ = false;
    // Must stay declared before lastDrawn_, which is initialised from it; members are initialised
    // in declaration order.
    const Clock::time_point start_ = Clock::now();
    Clock::time_point lastDrawn_ = start_;
};

}  // namespace

bool RunBatch(const std::vector<FileTask> &tasks, const ConvertSettings &convert, const BatchSettings &batch) {
    Reporter reporter(tasks.size(), batch);
    // The largest files first: a big file started last would keep one
    // thread busy after the others have finished.
    std::vector<std::pair<uintmax_t, size_t>> order;
    for (size_t i = 0; i < tasks.size(); ++i) {
        std::error_code ec;
        // Standard input and files whose size cannot be read count as 0 and so go last. The
        // conversion itself then reports any real error.
        const uintmax_t size = tasks[i].input == "-" ? 0 : std::filesystem::file_size(tasks[i].input, ec);
        order.emplace_back(ec ? 0 : size, i);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::atomic<size_t> next{0};
    std::atomic<bool> allOk{true};
    auto work = [&] {
        // The atomic increment gives each position to exactly one worker. The counter may run past
        // the end, once for each worker that finds nothing left.
        for (size_t k; (k = next++) < tasks.size();) {
            const size_t i = order[k].second;
            const FileOutcome outcome = ConvertFile(tasks[i], convert);
            if (!outcome.ok) allOk = false;
            reporter.Finished(tasks[i], outcome);
        }
    };
    unsigned threads = batch.jobs < 1 ? 1 : batch.jobs;
    // No more threads than files: 8 jobs for 3 files start 3. An empty list gives 0 and takes the
    // single-thread branch, where work returns at once.
    if (threads > tasks.size()) threads = static_cast<unsigned>(tasks.size());
    if (threads <= 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
        for (std::thread &t : pool) t.join();
    }
    reporter.Summary();
    return allOk;
}
