// zephwmf convert as a program: the same pictures as the filter's render,
// batches that go on past bad files, standard streams, formats, sizes and
// transparency, folders walked, and the usage text.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/gzip_bytes.h"
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// What one run of the tool left behind: its exit code, or -1 if the shell did not exit normally,
// and everything it wrote to the two streams.
struct Outcome {
    int status;
    std::string out, err;
};

// Runs a shell command line with the tool's path for "zephwmf".
Outcome Zephwmf(const std::string &args) {
    // popen hands back standard output only, so standard error goes through a file. The process id
    // in its name keeps test processes running side by side from overwriting each other's.
    const std::string errFile = (fs::temp_directory_path() / ("zeph_convert_" + std::to_string(getpid()) + ".err")).string();
    // The arguments reach the shell unquoted, which lets a test use redirections such as "- <
    // file". In return, paths must have no spaces, and special characters need quotes from the
    // caller.
    const std::string command = std::string("'") + ZEPHWMF_TOOL + "' " + args + " 2>" + errFile;
    Outcome r{};
    FILE *p = popen(command.c_str(), "r");
    // Output is appended by length, not as a C string, because a PNG on standard output contains
    // NUL bytes.
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // Comes after the pipe is read to its end, so the tool can't stall on a full pipe while we
    // wait for it. pclose also makes sure the error file is complete before it is read below.
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    fs::remove(errFile);
    return r;
}

// A file that can't be opened gives an empty vector, not an error.
Bytes Read(const fs::path &path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Creates the parent folders first. The temporary stream closes at the end of the statement, so
// the bytes are written out before a test starts the tool.
void Write(const fs::path &path, const Bytes &bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

Bytes Gzip(const Bytes &in) { return zephtest::GzipBytes(in); }

// A decoded picture. If the file can't be opened as a PNG, ok is false, the sizes stay 0 and
// pixels is empty.
struct Png {
    bool ok = false;
    int width = 0, height = 0, channels = 0;
    Bytes pixels;  // as stored: RGB or RGBA, top row first
};

// Decodes through libpng's simplified API to 8 bits a channel with no padding between rows, so a
// 320 by 240 RGB picture takes 230400 bytes.
Png ReadPng(const std::string &path) {
    Png png;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
    // Has to be read before the format is overwritten below: the flag says whether the file itself
    // carries alpha, which the transparency test checks.
    png.channels = image.format & PNG_FORMAT_FLAG_ALPHA ? 4 : 3;
    image.format = png.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // The size macro works from image.format, so the format must be set by now.
    png.pixels.resize(PNG_IMAGE_SIZE(image));
    png.ok = png_image_finish_read(&image, nullptr, png.pixels.data(), 0, nullptr) != 0;
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    return png;
}

std::string Sample(const char *name) { return std::string(ZEPH_SAMPLES_DIR) + "/" + name; }

// A folder of its own for each test, removed afterwards.
class ConvertCli : public ::testing::Test {
protected:
    // The process id and test name make the folder unique among tests running in parallel.
    // Anything left by an earlier run under the same name is removed first, since some tests
    // compare the folder's full listing.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("zeph_convert_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // GoogleTest runs this after a failed ASSERT too, so failing tests also clean up.
    void TearDown() override { fs::remove_all(dir); }
    std::string At(const std::string &name) const { return (dir / name).string(); }
    fs::path dir;
};

// convert gets no size option while render is told 96 dpi, so this also pins the default
// resolution of convert to 96.
TEST_F(ConvertCli, GivesTheFiltersPicturesAtTheSameSize) {
    for (const char *name : {"shapes.wmf", "shapes.emf"}) {
        ASSERT_EQ(Zephwmf("convert " + Sample(name) + " -o " + At("convert.png")).status, 0) << name;
        ASSERT_EQ(Zephwmf("render --dpi 96 " + Sample(name) + " -o " + At("render.png")).status, 0) << name;
        const Png converted = ReadPng(At("convert.png")), rendered = ReadPng(At("render.png"));
        // Needed before comparing: two unreadable files would both give empty pixels and look
        // equal.
        ASSERT_TRUE(converted.ok && rendered.ok) << name;
        EXPECT_EQ(converted.width, rendered.width) << name;
        EXPECT_TRUE(converted.pixels == rendered.pixels) << name;
    }
}

// Three good inputs and two bad ones run over three jobs. The good ones must all be written
// although the exit status reports the failures.
TEST_F(ConvertCli, BatchIntoAFolderGoesOnPastBadFiles) {
    Write(dir / "in" / "packed.wmz", Gzip(Read(Sample("shapes.wmf"))));
    Write(dir / "in" / "bad.wmf", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'w', 'm', 'f'});
    const std::string inputs = Sample("shapes.wmf") + " " + Sample("shapes.emf") + " " + At("in/packed.wmz") + " " +
                               At("in/bad.wmf") + " " + At("in/missing.emf");
    // The output folder does not exist yet; the tool has to create it.
    const Outcome o = Zephwmf("convert -j 3 --json -o " + At("out/") + " " + inputs);
    EXPECT_EQ(o.status, 1) << o.err;
    // shapes.wmf and shapes.emf share a name: each keeps its own extension.
    std::set<std::string> made;
    // Folder iteration has no fixed order, so the names go into a set.
    for (const auto &entry : fs::directory_iterator(dir / "out")) made.insert(entry.path().filename().string());
    EXPECT_EQ(made, (std::set<std::string>{"shapes.wmf.png", "shapes.emf.png", "packed.png"}));
    // packed.wmz is shapes.wmf compressed, so unpacking it must lead to the same pixels.
    EXPECT_EQ(ReadPng(At("out/packed.png")).pixels, ReadPng(At("out/shapes.wmf.png")).pixels);
    // One line on standard error per bad file, naming it and why.
    EXPECT_NE(o.err.find(At("in/bad.wmf") + ": not a WMF or EMF\n"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(At("in/missing.emf") + ": cannot open: "), std::string::npos) << o.err;
    // Exactly two lines also means that the good files print nothing on standard error.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 2) << o.err;
    // One JSON object per file.
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 5) << o.out;
    // With five lines, five opening braces mean one flat object per line.
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '{'), 5) << o.out;
    // A failed file still has the size fields, set to 0, so readers of the JSON find the same keys
    // on every line.
    EXPECT_NE(o.out.find("\"status\":\"error\",\"width\":0,\"height\":0,\"bytes\":0,"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"code\":2,\"code_name\":\"ZEPH_RENDER_ERR_FORMAT\",\"error\":\"not a WMF or EMF\"}"),
              std::string::npos)
        << o.out;
    // Searches the whole output, so the test does not depend on the order in which the jobs
    // finish. The size is the sample's at the default resolution.
    EXPECT_TRUE(std::regex_search(o.out, std::regex("\"input\":\"[^\"]*packed.wmz\",\"output\":\"[^\"]*packed.png\","
                                                    "\"status\":\"ok\",\"width\":320,\"height\":240,\"bytes\":[1-9]")))
        << o.out;
}

// The same bad input is converted once to a new name and once over an existing file.
TEST_F(ConvertCli, FailureLeavesNoOutputAndKeepsAnOldOne) {
    Write(dir / "bad.emf", Bytes(200, 0));
    Write(dir / "old.png", Bytes{'o', 'l', 'd'});
    EXPECT_EQ(Zephwmf("convert " + At("bad.emf") + " -o " + At("new.png")).status, 1);
    EXPECT_EQ(Zephwmf("convert " + At("bad.emf") + " -o " + At("old.png")).status, 1);
    std::set<std::string> left;
    for (const auto &entry : fs::directory_iterator(dir)) left.insert(entry.path().filename().string());
    // The whole folder is compared, so a leftover temporary file would fail the test as well as a
    // partial new.png.
    EXPECT_EQ(left, (std::set<std::string>{"bad.emf", "old.png"}));
    EXPECT_EQ(Read(At("old.png")), (Bytes{'o', 'l', 'd'}));
}

// The bytes on standard output must equal those written to a file, which also requires that
// converting the same picture twice gives identical files.
TEST_F(ConvertCli, StandardInputToStandardOutput) {
    ASSERT_EQ(Zephwmf("convert " + Sample("shapes.emf") + " -o " + At("file.png")).status, 0);
    const Outcome o = Zephwmf("convert - -o - < " + Sample("shapes.emf"));
    EXPECT_EQ(o.status, 0) << o.err;
    const Bytes file = Read(At("file.png"));
    EXPECT_EQ(Bytes(o.out.begin(), o.out.end()), file);
    EXPECT_EQ(Zephwmf("convert - < " + Sample("shapes.emf")).out.size(), file.size()) << "stdin goes to stdout";
}

TEST_F(ConvertCli, FormatFromTheExtensionOrTheOption) {
    // Arguments placed after the input, the expected exit status, and text that standard error
    // must contain. Status 2 stands for a wrong command line; a file that fails to convert gives
    // 1.
    struct Case {
        std::string args;
        int status;
        const char *message;
    } cases[] = {
        {"-o " + At("a.PNG"), 0, ""},
        {"--format png -o " + At("a.dat"), 0, ""},
        {"-o " + At("a.jpg"), 2, "cannot tell the format from"},
        {"--format bmp -o " + At("a.png"), 2, "unknown format 'bmp': png, svg, pdf"},
        {"-o " + At("a.png") + " --dpi 0", 2, "--dpi needs a number above 0"},
        {"-o " + At("a.png") + " --width 10x", 2, "--width needs a whole number"},
        {"-o " + At("a.png") + " --background pink", 2, "--background needs"},
        {"-o " + At("a.png") + " -j 0", 2, "-j needs a whole number"},
        {"-o - --json", 2, "both want standard output"},
        {"--frobnicate -o " + At("a.png"), 2, "unknown option '--frobnicate'"},
    };
    for (const Case &c : cases) {
        const Outcome o = Zephwmf("convert " + Sample("shapes.wmf") + " " + c.args);
        EXPECT_EQ(o.status, c.status) << c.args << "\n" << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.args << "\n" << o.err;
    }
    // The extension .dat says nothing about the format, so a readable PNG here shows that --format
    // decided it.
    EXPECT_TRUE(ReadPng(At("a.dat")).ok);
    EXPECT_EQ(Zephwmf("convert -o " + At("b.png")).status, 2) << "no input";
}

TEST_F(ConvertCli, VectorFormatsWriteDocumentsOfThePicturesSize) {
    // At 48 dpi the 320 by 240 sample halves to 160 by 120 pixels. The PDF gives its page in
    // points, 72 to the inch against 96 pixels, so 160 becomes 120 and 120 becomes 90.
    struct Case {
        const char *ext;
        const char *head;  // how the document starts
        const char *size;  // and the size it says
    } cases[] = {{"svg", "<?xml", "width=\"160px\" height=\"120px\""}, {"pdf", "%PDF-", "/MediaBox [ 0 0 120 90 ]"}};
    for (const Case &c : cases) {
        const std::string out = At(std::string("a.") + c.ext);
        const Outcome o = Zephwmf("convert " + Sample("shapes.wmf") + " --dpi 48 -o " + out);
        ASSERT_EQ(o.status, 0) << o.err;
        std::ifstream f(out, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string doc((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(doc.compare(0, std::strlen(c.head), c.head), 0) << c.ext;
        EXPECT_NE(doc.find(c.size), std::string::npos) << c.ext;
    }
}

TEST_F(ConvertCli, SizesAndTransparentBackground) {
    // Sizes start from 320 by 240. One given side scales the other: width 100 gives 240 * 100 /
    // 320 = 75, and height 60 gives 80. With both given, the picture is stretched to fit, here 50
    // by 10. Only the transparent background adds a fourth channel.
    struct Case {
        std::string args;
        int width, height, channels;
    } cases[] = {
        {"--width 100", 100, 75, 3},  {"--height 60", 80, 60, 3},           {"--dpi 48", 160, 120, 3},
        {"--scale 1.5", 480, 360, 3}, {"--width 50 --height 10", 50, 10, 3}, {"--background transparent", 320, 240, 4},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(Zephwmf("convert " + Sample("shapes.emf") + " -o " + At("a.png") + " " + c.args).status, 0) << c.args;
        const Png png = ReadPng(At("a.png"));
        EXPECT_EQ(png.width, c.width) << c.args;
        EXPECT_EQ(png.height, c.height) << c.args;
        EXPECT_EQ(png.channels, c.channels) << c.args;
    }
    // Transparent where the picture leaves the page; opaque where it draws.
    ASSERT_EQ(Zephwmf("convert " + Sample("shapes.wmf") + " --background transparent -o " + At("t.png")).status, 0);
    // The quotes are for the shell, which would take an unquoted # as the start of a comment and
    // drop the rest of the line.
    ASSERT_EQ(Zephwmf("convert " + Sample("shapes.wmf") + " --background '#000000' -o " + At("b.png")).status, 0);
    const Png t = ReadPng(At("t.png")), b = ReadPng(At("b.png"));
    ASSERT_TRUE(t.ok && b.ok);
    // Counted so that the loop can't pass without having met both kinds of pixel.
    size_t clear = 0, opaque = 0;
    for (size_t i = 0; i < static_cast<size_t>(t.width) * t.height; ++i) {
        // The transparent picture has four bytes a pixel and the black one three, hence the
        // different strides below.
        const uint8_t *p = &t.pixels[4 * i];
        if (p[3] == 0) ++clear;
        if (p[3] == 255) {
            ++opaque;
            // Where the drawing fully covers the page, the background can't show through, so both
            // pictures must agree. Partly transparent pixels are skipped, as their colour depends
            // on the background.
            EXPECT_TRUE(p[0] == b.pixels[3 * i] && p[1] == b.pixels[3 * i + 1] && p[2] == b.pixels[3 * i + 2]) << i;
        }
    }
    EXPECT_GT(clear, 0u);
    EXPECT_GT(opaque, 0u);
}

// Covers an upper-case extension, a compressed file two folders down, and a text file that the
// walk must pass over.
TEST_F(ConvertCli, RecursiveWalkKeepsTheFolders) {
    Write(dir / "in" / "a" / "one.WMF", Read(Sample("shapes.wmf")));
    Write(dir / "in" / "b" / "c" / "two.emz", Gzip(Read(Sample("shapes.emf"))));
    Write(dir / "in" / "notes.txt", Bytes{'x'});
    // This counts as a failed input, status 1, not as a wrong command line.
    EXPECT_EQ(Zephwmf("convert " + At("in") + " -o " + At("out")).status, 1) << "a folder without --recursive";
    const Outcome o = Zephwmf("convert -r " + At("in") + " -o " + At("out"));
    EXPECT_EQ(o.status, 0) << o.err;
    std::set<std::string> made;
    for (const auto &entry : fs::recursive_directory_iterator(dir / "out"))
        if (entry.is_regular_file()) made.insert(fs::relative(entry.path(), dir / "out").string());
    // Output paths start below the given folder: in/a/one.WMF becomes a/one.png, without "in". The
    // set also shows that notes.txt produced nothing.
    EXPECT_EQ(made, (std::set<std::string>{"a/one.png", "b/c/two.png"}));
}

// Every command and every option of every command is in the main usage.
TEST(ConvertCliUsage, MainHelpListsEveryCommandAndOption) {
    const Outcome help = Zephwmf("--help");
    ASSERT_EQ(help.status, 0);
    // Finds options in a command's help: one or two dashes and a lower-case name, after white
    // space, "[" or "|". From "[--dpi N]" it takes "--dpi", while the hyphen inside a word is
    // skipped. The name is the second group.
    const std::regex option("(^|[\\s\\[|])(--?[a-z][a-z-]*)");
    // A new command has to be added to this list to be checked.
    for (const char *command : {"convert", "info", "render", "save"}) {
        // Expects each command in the main help indented by at least two spaces and followed by
        // one.
        EXPECT_NE(help.out.find(std::string("  ") + command + " "), std::string::npos) << command;
        const Outcome own = Zephwmf(std::string(command) + " --help");
        ASSERT_EQ(own.status, 0) << command;
        // The iterator points into own.out and at the regex, so both must outlive the loop. The
        // default-constructed one marks the end.
        for (std::sregex_iterator it(own.out.begin(), own.out.end(), option), end; it != end; ++it) {
            const std::string name = (*it)[2];
            EXPECT_NE(help.out.find(name), std::string::npos) << command << " " << name;
        }
    }
}

}  // namespace
