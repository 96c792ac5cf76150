// The prepared fontconfig configuration: a process that finds none makes it,
// later processes load it, and one whose stamp no longer holds is passed over
// (and made anew); the fonts matched are the same every way.  Each round runs
// in a fresh process of this program, since the configuration is set up
// once per process.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "text/font_match.h"

namespace {

namespace fs = std::filesystem;

// The matches of a set of faces that reach the system's fonts, Wine's fonts,
// an East Asian script and the fallbacks, one line each.
std::string Matches() {
    struct Face {
        const char *name;
        uint8_t charset, pitchAndFamily;
    } faces[] = {{"Arial", 0, 0},          {"Tahoma", 0, 0},         {"Symbol", 2, 0x10},
                 {"MS Sans Serif", 0, 0},  {"Wingdings", 2, 0},      {"MS Gothic", 128, 0x31},
                 {"Courier", 0, 0x31},     {"No Such Face", 0, 0x12}, {"", 134, 0}};
    std::string out;
    for (const Face &f : faces) {
        zeph::FontQuery q;
        for (const char *c = f.name; *c; ++c) q.face += char16_t(*c);
        q.charset = f.charset;
        q.pitchAndFamily = f.pitchAndFamily;
        zeph::FontMatch m;
        bool ok = zeph::MatchFont(q, &m);
        out += std::string(f.name) + " -> " + (ok ? m.family + " " + m.file : "none") + "\n";
    }
    return out;
}

// This program again, as a child with the cache folder given, printing its matches.
std::string RunChild(const std::string &cache) {
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string command = "XDG_CACHE_HOME='" + cache + "' '" + self + "' --print-matches";
    FILE *p = popen(command.c_str(), "r");
    if (!p) return "";
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

std::string ReadAll(const fs::path &p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FontConfig, PreparedConfigurationMatchesWhatTheSystemOneMatches) {
    char pattern[] = "/tmp/zeph_font_config_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string cache = pattern;
    const std::string fresh = RunChild(cache);
    ASSERT_NE(fresh.find("Arial -> "), std::string::npos) << fresh;
    std::vector<fs::path> prepared;
    for (const auto &e : fs::recursive_directory_iterator(cache))
        if (e.is_regular_file()) prepared.push_back(e.path());
    ASSERT_EQ(prepared.size(), 1u) << "one prepared configuration written";
    EXPECT_EQ(RunChild(cache), fresh) << "loaded from the prepared configuration";

    // A stamp that no longer holds, over a configuration that lists no fonts:
    // passed over, and written anew.
    std::string text = ReadAll(prepared[0]);
    size_t stamp = text.find("\nstamp\t1");  // the first stamp of a file that exists
    ASSERT_NE(stamp, std::string::npos);
    std::string stale = text.substr(0, stamp) + "\nstamp\t2" + text.substr(stamp + 8);
    stale = stale.substr(0, stale.find("\nconfig\n")) + "\nconfig\n<fontconfig></fontconfig>\n";
    std::ofstream(prepared[0]) << stale;
    EXPECT_EQ(RunChild(cache), fresh) << "a stale configuration is not used";
    EXPECT_EQ(ReadAll(prepared[0]), text) << "and is made anew";

    // Nonsense in its place is passed over too.
    std::ofstream(prepared[0]) << "zeph-fonts 1\nstamp\tgarbage\n";
    EXPECT_EQ(RunChild(cache), fresh);
    fs::remove_all(cache);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::string(argv[1]) == "--print-matches") {
        std::fputs(Matches().c_str(), stdout);
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
