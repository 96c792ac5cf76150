// The load fuzz target over the kept inputs (fuzz_corpus/) and over seeded
// mutations of small metafiles made here.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "load_fixtures.h"
#include "load_fuzz_target.h"

namespace load_test {
namespace {

// The inputs for SeededMutations. All of them draw on one generator, so a seed added in the middle
// or a changed draw count alters every mutation that follows it.
std::vector<std::vector<uint8_t>> Seeds() {
    Bytes placeable;
    placeable.add(Placeable(0, 0, 1440, 720, 1440))
        .add(Wmf({Record(FMT_META_SETMAPMODE, {1}), Record(FMT_META_SETVIEWPORTEXT, {30, 40}), Record(FMT_META_SETBKMODE, {1}), Eof()}));
    return {Emf(200), Emf(120, 2540, 1400, EmfDevice{960, 40, 254, 14}),
            Wmf({Record(FMT_META_SETWINDOWEXT, {-100, 200}), Record(FMT_META_SETMAPMODE, {1}), Record(FMT_META_SETMAPMODE, {1}), Eof()}),
            placeable.v, Wmf({Record(FMT_META_SETMAPMODE, {6}), Eof()})};
}

TEST(LoadReplay, KeptInputs) {
    const std::string folder = ZEPH_LOAD_FUZZ_CORPUS;
    DIR *d = opendir(folder.c_str());
    ASSERT_NE(d, nullptr) << folder;
    int n = 0;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name == "README.md") continue;
        std::ifstream f(folder + "/" + name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        RunLoadFuzzInput(bytes.data(), bytes.size());
        ++n;
    }
    closedir(d);
    // Without this count an empty folder would pass although nothing had been run.
    EXPECT_GT(n, 0);
}

TEST(LoadReplay, SeededMutations) {
    // The fixed seed gives the same sequence in every run, so a failing input can be reproduced.
    std::mt19937 random(0x10ad);
    for (const auto &seed : Seeds()) {
        RunLoadFuzzInput(seed.data(), seed.size());
        for (int round = 0; round < 400; ++round) {
            // Each round starts from the untouched seed, so an input is at most six changes away
            // from it.
            std::vector<uint8_t> bytes = seed;
            const int changes = 1 + static_cast<int>(random() % 6);
            for (int i = 0; i < changes; ++i) {
                switch (random() % 4) {
                    // The modulus is size + 1, so a 100-byte input is cut to 0..100 bytes and is
                    // not lengthened here.
                    case 0: bytes.resize(random() % (bytes.size() + 1)); break;
                    case 1: bytes.push_back(static_cast<uint8_t>(random())); break;
                    // Values 2 and 3 both land here, so overwriting a byte is twice as likely as
                    // cutting or appending.
                    default:
                        // An earlier cut may have left no bytes, and a modulus of zero is
                        // undefined.
                        if (!bytes.empty()) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
                }
            }
            RunLoadFuzzInput(bytes.data(), bytes.size());
        }
    }
}

}  // namespace
}  // namespace load_test
