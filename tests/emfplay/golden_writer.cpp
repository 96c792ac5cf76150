// Writes the golden cases as EMF files into a folder, to render them again
// with the reference renderer:  emfplay_golden_writer DIR
#include <cstdio>
#include <string>

#include "golden_cases.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: emfplay_golden_writer DIR\n");
        return 2;
    }
    for (const emftest::GoldenCase &c : emftest::GoldenCases()) {
        std::string path = std::string(argv[1]) + "/" + c.name + ".emf";
        std::FILE *f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(c.file.data(), 1, c.file.size(), f) != c.file.size()) return 1;
        std::fclose(f);
        std::printf("%s\t%dx%d\n", c.name.c_str(), c.width, c.height);
    }
    return 0;
}
