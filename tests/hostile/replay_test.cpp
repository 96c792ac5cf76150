// The fuzz targets over their kept inputs (corpus/<target>/) and over the
// reproducers of hostile files (reproducers/): each must end cleanly.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace hostile_test {
namespace {

// A folder that cannot be opened gives an empty list, not an error.
std::vector<std::string> FilesIn(const std::string &folder) {
    std::vector<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != ".." && name != "README.md") names.push_back(folder + "/" + name);
        }
        closedir(d);
    }
    // readdir promises no order; sorting makes each run replay the files in the same sequence.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened comes back as an empty vector, so the target then runs on zero
// bytes.
std::vector<uint8_t> ReadAll(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct Target {
    // Serves both as the folder under corpus/ and as the suffix of the test's name, so it must be
    // unique and hold only characters gtest allows there.
    const char *name;
    void (*run)(const uint8_t *, size_t);
    bool reproducers;  // also replays reproducers/
};

class Replay : public ::testing::TestWithParam<Target> {};

TEST_P(Replay, KeptInputsAndReproducers) {
    const Target &t = GetParam();
    std::vector<std::string> files = FilesIn(std::string(ZEPH_HOSTILE_DIR) + "/corpus/" + t.name);
    if (t.reproducers) {
        std::vector<std::string> more = FilesIn(std::string(ZEPH_HOSTILE_DIR) + "/reproducers");
        // An empty corpus passes, but missing reproducers fail the test; the corpus files are
        // still replayed after that.
        EXPECT_FALSE(more.empty());
        files.insert(files.end(), more.begin(), more.end());
    }
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> bytes = ReadAll(file);
        // A broken check aborts the whole process, so no later file is replayed after it.
        t.run(bytes.data(), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay,
                         ::testing::Values(Target{"render", RunRenderFuzzInput, true},
                                           Target{"emf", RunEmfPlayerFuzzInput, true},
                                           Target{"save", RunSaveFuzzInput, false}),
                         [](const ::testing::TestParamInfo<Target> &i) { return std::string(i.param.name); });

}  // namespace
}  // namespace hostile_test
