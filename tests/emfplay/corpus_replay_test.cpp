// Plays every EMF of a corpus folder (ZEPH_EMF_CORPUS, files or a list of
// files one per line) through the player against the recording DC: each one
// must finish without a crash or a sanitizer report.  Skipped when the
// variable is not set, so the normal run does not depend on the corpus.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "play/emf_player.h"
#include "recording_api.h"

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

TEST(EmfCorpusReplay, EveryFileFinishes) {
    const char *where = std::getenv("ZEPH_EMF_CORPUS");
    if (!where) GTEST_SKIP() << "ZEPH_EMF_CORPUS not set";
    size_t played = 0;
    for (const auto &file : CorpusFiles(where)) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        rec::Reset();
        RECT rect{0, 0, 640, 480};
        auto start = std::chrono::steady_clock::now();
        if (zeph::PlayEmfBytes(rec::TestDc(), bytes.data(), bytes.size(), &rect)) played++;
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 30.0) << file;
    }
    std::printf("played %zu EMFs\n", played);
}

}  // namespace
