// The command-line host: dispatch and `zephwmf info`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "fixtures.h"

namespace {

using namespace foundation_test;

// Runs the command-line tool as a child process and checks its exit status, standard output and
// standard error. RunTool starts the tool through the shell and gathers the three results in one
// Output; the tests feed it small metafiles written to temporary files. Exit status 0 stands for
// success, 1 for a file that could not be opened or identified, and 2 for a usage error. Several
// tests compare the text exactly, so a change of wording or key order shows up here.
struct Output {
    int status;
    std::string out, err;
};

// Standard output comes through the pipe; popen carries only one stream, so standard error goes to
// a temporary file. The arguments reach the shell as they are, so callers must quote special
// characters. A status of -1 means the tool could not be started or did not exit normally.
Output RunTool(const std::string &args) {
    // mkstemp writes the chosen name over the X's, so this has to be a writable array.
    char errName[] = "/tmp/zephwmf-stderr-XXXXXX";
    int fd = mkstemp(errName);
    if (fd >= 0) close(fd);
    std::string command = std::string("'") + ZEPHWMF_TOOL + "' " + args + " 2>" + errName;
    Output o{};
    FILE *p = popen(command.c_str(), "r");
    if (!p) return Output{-1, "", ""};
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) o.out.append(buf, n);
    // pclose waits for the child to end, so its error file is complete when read below.
    int raw = pclose(p);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(errName);
    std::stringstream ss;
    ss << err.rdbuf();
    o.err = ss.str();
    unlink(errName);
    return o;
}

// 1440 x 720 units at 1440 to the inch, a picture of 1 by 0.5 inch. Its 46 bytes are 22 of
// placeable header, 18 of metafile header and a 6-byte end record.
std::vector<uint8_t> PlaceableWmf() {
    return Cat({Placeable(0, 0, 1440, 720, 1440), MetaHeader(), Record(FMT_META_EOF, {})});
}

TEST(Cli, HelpAndUsageErrors) {
    Output help = RunTool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("info FILE..."), std::string::npos);
    EXPECT_EQ(RunTool("").status, 2);
    Output unknown = RunTool("frobnicate");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown command"), std::string::npos);
    EXPECT_EQ(RunTool("info").status, 2) << "no file";
    EXPECT_EQ(RunTool("info --help").status, 0);
    TempFile f(PlaceableWmf());
    EXPECT_EQ(RunTool("info --dpi x " + f.path).status, 2);
    EXPECT_EQ(RunTool("info --dpi -5 " + f.path).status, 2);
    // Here --dpi comes last and has no value to take.
    EXPECT_EQ(RunTool("info " + f.path + " --dpi").status, 2);
    EXPECT_EQ(RunTool("info --bogus " + f.path).status, 2);
}

TEST(Cli, InfoJsonHasExactlyTheKeys) {
    TempFile f(PlaceableWmf());
    ASSERT_EQ(PlaceableWmf().size(), 46u);
    Output o = RunTool("info --json --dpi 96 " + f.path);
    EXPECT_EQ(o.status, 0);
    // At 96 dpi, 1 by 0.5 inch is 96 x 48 pixels; a 24-bit row takes 288 bytes, and 48 rows make
    // 13824.
    EXPECT_EQ(o.out, "{\"file\":\"" + f.path +
                         "\",\"result\":1,\"result_name\":\"FLT_SUCCESS\",\"format\":15,\"width\":96,"
                         "\"height\":48,\"bits_per_pixel\":24,\"image_size\":13824,\"x_resolution\":1440,"
                         "\"y_resolution\":1440,\"resolution\":96}\n");
    EXPECT_EQ(o.err, "");
}

TEST(Cli, InfoJsonReportsTheResolutionAfterTheCall) {
    EmfHeaderFields s;
    // 960 pixels over 254 millimetres, which is 10 inches, give the 96 dpi expected below without
    // a --dpi option.
    s.deviceCx = 960;
    s.millimetresCx = 254;
    s.deviceCy = 960;
    s.millimetresCy = 254;
    TempFile f(EmfHeader(s));
    Output o = RunTool("info --json " + f.path);
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("\"format\":116"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"resolution\":96}"), std::string::npos) << o.out;
}

TEST(Cli, InfoFailuresAndMissingFiles) {
    TempFile good(PlaceableWmf());
    TempFile bad(std::vector<uint8_t>(64, 'x'));
    // The failures come after a good file: the tool goes on through the list, and the exit status
    // still reports them.
    Output o = RunTool("info --json " + good.path + " " + bad.path + " /nonexistent/zephwmf.wmf");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("\"file\":\"" + bad.path + "\",\"result\":-9,\"result_name\":\"FLT_ERR_FORMAT\"}\n"),
              std::string::npos)
        << o.out;
    EXPECT_EQ(o.err, "zephwmf info: cannot open /nonexistent/zephwmf.wmf: No such file or directory\n");
    size_t lines = 0;
    for (char c : o.out) lines += c == '\n';
    EXPECT_EQ(lines, 2u) << "one object per file that could be opened";

    Output text = RunTool("info " + bad.path);
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, bad.path + ": not identified: FLT_ERR_FORMAT (-9)\n");
}

TEST(Cli, InfoReadableLine) {
    TempFile f(PlaceableWmf());
    Output o = RunTool("info " + f.path);
    EXPECT_EQ(o.status, 0);
    // Without --dpi the units count as pixels: 1440 x 3 bytes x 720 rows is 3110400, and the
    // resolution stays 0.
    EXPECT_EQ(o.out, f.path + ": WMF 1440 x 720 pixels, 24 bits per pixel, 3110400 bytes, 1440 x 1440 dpi, resolution 0\n");
}

TEST(Cli, JsonEscapesTheFileName) {
    char dirName[] = "/tmp/zephwmf-q-XXXXXX";
    ASSERT_NE(mkdtemp(dirName), nullptr);
    std::string path = std::string(dirName) + "/a\\b\"c.wmf";
    {
        // The inner scope closes the stream, so the bytes are on disk before the tool opens the
        // file.
        std::ofstream out(path, std::ios::binary);
        std::vector<uint8_t> bytes = PlaceableWmf();
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Single quotes keep the shell from interpreting the backslash and the double quote in the
    // name.
    Output o = RunTool("info --json '" + path + "'");
    EXPECT_EQ(o.status, 0);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(o.out.rfind("{\"file\":\"" + std::string(dirName) + "/a\\\\b\\\"c.wmf\",", 0), 0u) << o.out;
    unlink(path.c_str());
    rmdir(dirName);
}

}  // namespace
