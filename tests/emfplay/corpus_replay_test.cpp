// Plays every EMF of a corpus folder (ZEPH_EMF_CORPUS, files or a list of
// files one per line) through the player against the recording DC: each one
// must finish without a crash or a sanitizer report, and with a bounded
// amount of work: no more drawing calls than a few per record.  The time the
// whole corpus takes is printed as a figure.  Skipped when the variable is
// not set, so the normal run does not depend on the corpus.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "play/emf_player.h"
#include "../common/emf_recording_api.h"

namespace {

std::vector<std::filesystem::path> CorpusFiles(const char *where) {
    std::vector<std::filesystem::path> out;
    std::filesystem::path p(where);
    if (std::filesystem::is_directory(p)) {
        for (const auto &e : std::filesystem::recursive_directory_iterator(p))
            if (e.is_regular_file()) out.push_back(e.path());
    } else {
        std::ifstream list(p);
        for (std::string line; std::getline(list, line);)
            if (!line.empty()) out.push_back(line);
    }
    return out;
}

// Records of an EMF as its record sizes chain them (a size that is not a
// positive multiple of 4 ends the walk, as it ends playback).
size_t RecordCount(const std::vector<uint8_t> &b) {
    size_t at = 0, n = 0;
    while (b.size() - at >= 8) {
        uint32_t size = b[at + 4] | (b[at + 5] << 8) | (b[at + 6] << 16) | (uint32_t{b[at + 7]} << 24);
        if (size < 8 || size % 4 || size > b.size() - at) break;
        at += size;
        ++n;
    }
    return n;
}

// Most drawing-API calls one record makes (a state record, selection and
// restore around a drawing record, a bitmap record's DIB section).
constexpr size_t kMostCallsPerRecord = 16;

TEST(EmfCorpusReplay, EveryFileFinishesWithBoundedWork) {
    const char *where = std::getenv("ZEPH_EMF_CORPUS");
    if (!where) GTEST_SKIP() << "ZEPH_EMF_CORPUS not set";
    size_t played = 0;
    double total = 0, slowest = 0;
    std::string slowestFile;
    for (const auto &file : CorpusFiles(where)) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        rec::Reset();
        RECT rect{0, 0, 640, 480};
        auto start = std::chrono::steady_clock::now();
        if (zeph::PlayEmfBytes(rec::TestDc(), bytes.data(), bytes.size(), &rect)) played++;
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        if (seconds > slowest) slowest = seconds, slowestFile = file.string();
        EXPECT_LE(rec::calls.size(), kMostCallsPerRecord * (RecordCount(bytes) + 1)) << file;
    }
    std::printf("played %zu EMFs in %.2f s; slowest %.3f s (%s)\n", played, total, slowest,
                slowestFile.c_str());
}

}  // namespace
