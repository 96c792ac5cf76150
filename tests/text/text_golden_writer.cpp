// Writes the golden text cases as placeable WMFs (NAME.wmf) into a folder, to
// be rendered by the reference renderer at 96 dpi into golden/NAME.png.
#include <cstdio>
#include <string>

#include "text_golden_cases.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: text_golden_writer DIR\n");
        return 2;
    }
    for (const texttest::GoldenCase &c : texttest::GoldenCases()) {
        std::string path = std::string(argv[1]) + "/" + c.name + ".wmf";
        FILE *f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(c.file.data(), 1, c.file.size(), f) != c.file.size()) return 1;
        std::fclose(f);
    }
    return 0;
}
