// Writes the golden cases as WMF files into a folder, to render them again
// with the reference renderer:  wmfplay_golden_writer DIR
#include <cstdio>
#include <string>
#include "golden_cases.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wmfplay_golden_writer DIR\n");
        return 2;
    }
    for (const wmftest::GoldenCase &c : wmftest::GoldenCases()) {
        std::string path = std::string(argv[1]) + "/" + c.name + ".wmf";
        std::FILE *f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(c.file.data(), 1, c.file.size(), f) != c.file.size()) return 1;
        std::fclose(f);
    }
    return 0;
}
