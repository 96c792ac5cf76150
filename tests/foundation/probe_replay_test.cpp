// The probe fuzz target as an ordinary test: the kept inputs and the bundled
// samples, then a seeded run of mutated headers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "fixtures.h"
#include "probe_fuzz_target.h"

namespace {

using namespace foundation_test;

std::vector<uint8_t> ReadFile(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ProbeReplay, KeptInputsAndSamples) {
    int files = 0;
    for (const char *dir : {ZEPH_PROBE_CORPUS_DIR, ZEPH_SAMPLES_DIR}) {
        for (const auto &entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            std::vector<uint8_t> bytes = ReadFile(entry.path());
            RunProbeFuzzInput(bytes.data(), bytes.size());
            ++files;
        }
    }
    EXPECT_GT(files, 0);
}

// Mutations of well-formed headers reach the interesting branches far more
// often than random bytes; the seed keeps the run the same every time.
TEST(ProbeReplay, SeededMutations) {
    std::vector<std::vector<uint8_t>> seeds = {
        EmfHeader(EmfHeaderFields{}),
        Cat({Placeable(0, 0, 1440, 720, 1440), MetaHeader(), Record(FMT_META_SETMAPMODE, {8}),
             Record(FMT_META_SETWINDOWEXT, {-480, 640}), Record(FMT_META_SETVIEWPORTEXT, {300, 400}), Record(FMT_META_EOF, {})}),
        Cat({MetaHeader(), Record(FMT_META_SETWINDOWEXT, {-480, 640}), Record(FMT_META_SETBKCOLOR, {1, 2}), Record(FMT_META_EOF, {})}),
    };
    std::mt19937 random(20261222);
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint8_t> bytes = seeds[random() % seeds.size()];
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 4) {
                case 0: bytes[random() % bytes.size()] = static_cast<uint8_t>(random()); break;
                case 1: bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
                case 2: bytes.resize(random() % (bytes.size() + 1)); break;
                case 3: bytes.insert(bytes.begin() + static_cast<long>(random() % (bytes.size() + 1)),
                                     static_cast<uint8_t>(random()));
                        break;
            }
            if (bytes.empty()) break;
        }
        RunProbeFuzzInput(bytes.data(), bytes.size());
    }
}

}  // namespace
