// fltLoad through the real host kernel and platform over seeded random
// damage to the samples and over every truncation of them: each load ends
// with a result code, and no metafile handle outlives it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "zephvec.h"
#include "zephwin_debug.h"
#include "zephwmf.h"

namespace {

// A file that cannot be opened reads as empty rather than failing here.
std::vector<uint8_t> ReadFile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// lastIndex starts at -1 so that the first row is expected to have index 0.
struct Counter {
    int32_t rows = 0;
    int32_t lastIndex = -1;
    bool inOrder = true;
};

int32_t FLT_CALL CountRow(FltImageInfo *, HostBitmap *, uint8_t *, int32_t, int32_t index, int32_t count,
                          uintptr_t data) {
    auto *c = reinterpret_cast<Counter *>(data);
    // Once false, inOrder stays false, so one check after the load covers all the rows.
    c->inOrder = c->inOrder && index == c->lastIndex + 1 && count == 1;
    c->lastIndex = index;
    ++c->rows;
    return FLT_SUCCESS;
}

bool KnownResult(int32_t r) {
    return r == FLT_SUCCESS || r == FLT_FAILURE || r == FLT_ERR_READ || r == FLT_ERR_FORMAT;
}

// One file, named by process id, is rewritten for every load, and one drawing takes all the vector
// loads of a test.
class LoadMutation : public ::testing::Test {
protected:
    std::string path = "/tmp/zeph_load_mutation_" + std::to_string(getpid());
    uintptr_t drawing = 0;
    void SetUp() override { drawing = Zeph_VecCreateDrawing(); }
    void TearDown() override {
        Zeph_VecFreeDrawing(drawing);
        std::remove(path.c_str());
    }

    // Raster and vector loads of `bytes`; both must end cleanly.
    void LoadBoth(const std::vector<uint8_t> &bytes, const std::string &what) {
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        // Closing flushes the bytes to the file before fltLoad opens it by name.
        std::fclose(f);
        // Taken once, before either load, so both are held to the same count.
        const size_t handles = ZephLiveMetafileHandles();

        HostBitmap bitmap{};
        bitmap.Width = 64;
        bitmap.Height = 48;
        FltImageInfo info{};
        Counter counter;
        FltLoadRequest request{};
        request.FileName = path.c_str();
        request.Bitmap = &bitmap;
        request.RowCallback = CountRow;
        request.CallbackData = reinterpret_cast<uintptr_t>(&counter);
        request.Info = &info;
        request.Resolution = 24;  // keeps the pictures small
        int32_t r = fltLoad(&request);
        EXPECT_TRUE(KnownResult(r)) << what << ": " << r;
        EXPECT_TRUE(counter.inOrder) << what;
        // CountRow always returns success, so a failure here is the load's own and must come
        // before any row is delivered.
        if (r != FLT_SUCCESS) {
            EXPECT_LE(counter.rows, 0) << what << ": rows before a failure";
        }
        EXPECT_EQ(ZephLiveMetafileHandles(), handles) << what;

        // Has no bitmap or row callback: the picture goes to the drawing instead.
        FltLoadRequest vector{};
        vector.FileName = path.c_str();
        vector.Info = &info;
        vector.VectorHandle = drawing;
        r = fltLoad(&vector);
        EXPECT_TRUE(KnownResult(r)) << what << " (vector): " << r;
        EXPECT_EQ(ZephLiveMetafileHandles(), handles) << what << " (vector)";
    }
};

const char *const kSamples[] = {"shapes.wmf", "shapes.emf"};

TEST_F(LoadMutation, EveryTruncationOfTheSamples) {
    for (const char *name : kSamples) {
        std::vector<uint8_t> whole = ReadFile(std::string(ZEPH_SAMPLES_DIR) + "/" + name);
        // Catches a missing sample, which reads as empty and would leave only the zero-length cut
        // to test.
        ASSERT_GT(whole.size(), 100u) << name;
        // Cuts at each byte up to 160, then at every seventh: 160, 167, 174. The uncut file is
        // loaded only when a step lands exactly on its size.
        for (size_t n = 0; n <= whole.size(); n += (n < 160 ? 1 : 7)) {
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
            LoadBoth(cut, std::string(name) + " cut to " + std::to_string(n));
            // A failed ASSERT in LoadBoth leaves only LoadBoth, so the loop has to stop itself.
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(LoadMutation, SeededRandomDamage) {
    // The fixed seed makes each run do the same damage. Both samples draw from one sequence, so
    // repeating a given round needs all the draws before it; changing the samples or the number of
    // draws changes every later round.
    std::mt19937 random(20261222);
    for (const char *name : kSamples) {
        const std::vector<uint8_t> whole = ReadFile(std::string(ZEPH_SAMPLES_DIR) + "/" + name);
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> bytes = whole;
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < changes; ++i) {
                // Headers and record heads are where damage matters most.
                size_t at = (random() % 2) ? random() % 64 : random() % bytes.size();
                // Matters only for a sample shorter than 64 bytes, where the first choice of
                // position can fall past the end.
                if (at >= bytes.size()) continue;
                // About one change in three writes 0xFF, which pushes size and count fields
                // towards their extremes. The others keep the low 8 bits of a new draw, which may
                // equal the old byte.
                bytes[at] = static_cast<uint8_t>(random() % 3 == 0 ? 0xFF : random());
            }
            LoadBoth(bytes, std::string(name) + " round " + std::to_string(round));
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
