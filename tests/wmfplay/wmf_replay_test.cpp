// The WMF player's fuzz target as an ordinary test: the kept inputs, the
// golden cases, then a seeded run of mutations of the golden cases.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>
#include "golden_cases.h"
#include "wmf_fuzz_target.h"

namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WmfReplay, KeptInputsAndGoldenCases) {
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(ZEPH_WMF_FUZZ_CORPUS)) {
        if (!entry.is_regular_file()) continue;
        std::vector<uint8_t> bytes = ReadFile(entry.path());
        wmftest::RunWmfPlayerFuzzInput(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GT(files, 0);
    for (const wmftest::GoldenCase &c : wmftest::GoldenCases())
        wmftest::RunWmfPlayerFuzzInput(c.file.data(), c.file.size());
}

// Mutations of well-formed metafiles reach the decoders' edges far more often
// than random bytes; the seed keeps the run the same every time.
TEST(WmfReplay, SeededMutationsOfTheGoldenCases) {
    std::vector<wmftest::GoldenCase> seeds = wmftest::GoldenCases();
    std::mt19937 random(20261222);
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint8_t> bytes = seeds[random() % seeds.size()].file;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            size_t at = random() % bytes.size();
            switch (random() % 5) {
                case 0: bytes[at] = static_cast<uint8_t>(random()); break;
                case 1: bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
                case 2: bytes.resize(random() % (bytes.size() + 1)); break;
                case 3: bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(random())); break;
                case 4:  // a size or count field turned extreme
                    if (at + 1 < bytes.size()) bytes[at] = bytes[at + 1] = (random() & 1) ? 0xFF : 0x00;
                    break;
            }
        }
        wmftest::RunWmfPlayerFuzzInput(bytes.data(), bytes.size());
    }
}

}  // namespace
