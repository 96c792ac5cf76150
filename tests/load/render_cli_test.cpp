// zephwmf render, run as a program on the bundled samples and on small
// damaged files: picture size and orientation, the vector output, and what
// a failure prints and leaves behind.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs the tool as a child process through the shell and judges it by what a caller sees: exit
// status, both output streams and the files left behind. Render puts the subcommand in front of
// the arguments and Zephwmf carries out the run. The fixture makes a new temporary folder for each
// test, so a test can count the files in it afterwards. Pictures are decoded to packed RGB and
// probed at a few points, once the exit status has shown that there is a picture to read.
struct Outcome {
    int status;
    std::string out, err;
};

Outcome Zephwmf(const std::string &args);

Outcome Render(const std::string &args) { return Zephwmf("render " + args); }

// popen gives one pipe, which takes standard output, so standard error goes through a file. The
// process id in its name keeps test programs running side by side apart. Runs within one program
// share the name and must follow one another. The shell splits args at spaces, so one string can
// carry several arguments.
Outcome Zephwmf(const std::string &args) {
    const std::string errFile = "/tmp/zeph_render_cli_" + std::to_string(getpid()) + ".err";
    const std::string command = std::string(ZEPHWMF_TOOL) + " " + args + " 2>" + errFile;
    Outcome r{};
    FILE *p = popen(command.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose waits for the command to end, so the error file is complete when it is read below.
    int status = pclose(p);
    // A shell ended by a signal has no exit status; -1 then matches none of the 0, 1 and 2 the
    // tests expect.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    std::remove(errFile.c_str());
    return r;
}

struct Png {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // top row first
    uint32_t At(int x, int y) const {
        // Rows are packed without padding. In a picture 320 wide, pixel (5, 5) starts at byte (5 *
        // 320 + 5) * 3 = 4815.
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2];
    }
};

bool ReadPng(const std::string &path, Png *out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Setting the format between the two libpng calls makes the second convert to three bytes a
    // pixel, whatever the file stores.
    image.format = PNG_FORMAT_RGB;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows from the top down, the layout At counts on.
    return png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

// A file that cannot be opened gives an empty vector, so comparing it with expected bytes fails
// without a separate check.
std::vector<uint8_t> ReadFile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool Exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

class RenderCli : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char tmpl[] = "/tmp/zeph_render_cli_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
    std::string Path(const std::string &name) const { return dir + "/" + name; }
    std::string Write(const std::string &name, const std::vector<uint8_t> &bytes) const {
        std::string p = Path(name);
        FILE *f = std::fopen(p.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return p;
    }
    // Only these names are in the folder.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        DIR *d = opendir(dir.c_str());
        // A folder that cannot be opened ends the loop at once and gives an empty list, which
        // fails the counts of 1 and 2 asked for below.
        while (dirent *e = d ? readdir(d) : nullptr) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        if (d) closedir(d);
        return names;
    }
};

const std::string kSamples = ZEPH_SAMPLES_DIR;
// Red is in the high byte, as At packs it: bytes DC 1E 1E become 0xDC1E1E.
constexpr uint32_t kRed = 0xDC1E1E, kGreen = 0x1EA03C, kBlue = 0x1E3CC8, kWhite = 0xFFFFFF;

// The samples draw a red rectangle top left, a blue ellipse top right and a
// green triangle below them, on 320 x 240 pixels at 96 dpi.
void ExpectSamplePicture(const Png &png, int scale) {
    // The points are given for 320 x 240 and multiplied by scale: at 2 the red probe is at (160,
    // 140). Red and blue are probed above green, so the order of the rows matters.
    EXPECT_EQ(png.At(80 * scale, 70 * scale), kRed);
    EXPECT_EQ(png.At(230 * scale, 70 * scale), kBlue);
    EXPECT_EQ(png.At(160 * scale, 200 * scale), kGreen);
    EXPECT_EQ(png.At(5 * scale, 5 * scale), kWhite);
    EXPECT_EQ(png.At(5 * scale, 235 * scale), kWhite);
}

TEST_F(RenderCli, RendersTheWmfSampleTopRowFirst) {
    Outcome r = Render(kSamples + "/shapes.wmf --dpi 96 -o " + Path("w.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    Png png;
    ASSERT_TRUE(ReadPng(Path("w.png"), &png));
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, 240);
    ExpectSamplePicture(png, 1);
}

TEST_F(RenderCli, RendersTheEmfSampleOverTheSizeAskedFor) {
    // The size is twice the sample's 320 x 240 both ways, hence the scale of 2 below.
    Outcome r = Render(kSamples + "/shapes.emf --size 640x480 -o " + Path("e.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    Png png;
    ASSERT_TRUE(ReadPng(Path("e.png"), &png));
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 480);
    ExpectSamplePicture(png, 2);
}

// A work budget of one unit ends the playback before its first drawing
// record; the picture is the white background, and the load still succeeds.
TEST_F(RenderCli, LimitsBoundThePlayback) {
    for (const char *sample : {"shapes.wmf", "shapes.emf"}) {
        SCOPED_TRACE(sample);
        Outcome r = Render(kSamples + "/" + sample + " --dpi 96 --limit work-per-pixel=0 --limit work-base=1 -o " +
                           Path("l.png"));
        ASSERT_EQ(r.status, 0) << r.err;
        Png png;
        ASSERT_TRUE(ReadPng(Path("l.png"), &png));
        EXPECT_EQ(png.At(80, 70), kWhite);
        EXPECT_EQ(png.At(230, 70), kWhite);
        // With both figures 0 the whole picture is expected again, so a budget of zero means no
        // limit, unlike the budget of one above.
        r = Render(kSamples + "/" + sample + " --dpi 96 --limit work-per-pixel=0 --limit work-base=0 -o " +
                   Path("u.png"));
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(ReadPng(Path("u.png"), &png));
        ExpectSamplePicture(png, 1);
    }
}

TEST_F(RenderCli, AWmfKeepsTheSizeOfItsHeader) {
    // Half of 96 dpi halves 320 x 240 to 160 x 120 and moves the red probe from (80, 70) to (40,
    // 35). The size asked for has no effect beyond a message, and the run still succeeds.
    Outcome r = Render(kSamples + "/shapes.wmf --dpi 48 --size 640x480 -o " + Path("w.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("--size is ignored"), std::string::npos);
    Png png;
    ASSERT_TRUE(ReadPng(Path("w.png"), &png));
    EXPECT_EQ(png.width, 160);
    EXPECT_EQ(png.height, 120);
    EXPECT_EQ(png.At(40, 35), kRed);
}

TEST_F(RenderCli, VectorWritesTheMetafileTheEngineHolds) {
    Outcome r = Render("--vector " + kSamples + "/shapes.wmf -o " + Path("v.wmf"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> in = ReadFile(kSamples + "/shapes.wmf");
    std::vector<uint8_t> held = ReadFile(Path("v.wmf"));
    // The placeable header takes 22 bytes; without this check the iterator below could start past
    // the end.
    ASSERT_GT(in.size(), 22u);
    // Without the placeable header, as GDI holds it.
    EXPECT_EQ(held, std::vector<uint8_t>(in.begin() + 22, in.end()));
    r = Render("--vector " + kSamples + "/shapes.emf -o " + Path("v.emf"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(Path("v.emf")), ReadFile(kSamples + "/shapes.emf"));
}

TEST_F(RenderCli, FailuresNameTheResultAndLeaveNoFile) {
    std::vector<uint8_t> notMetafile(300, 'x');
    // A WMF that GDI refuses: METAHEADER of version 0x0100.
    std::vector<uint8_t> oldWmf = {1, 0, 9, 0, 0, 1, 12, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0,
                                   3, 0, 0, 0, 0, 0};
    // These are the 12 words the header's size field states, 18 bytes of header and 6 of end
    // record, so the length agrees and the version is what gets refused.
    ASSERT_EQ(oldWmf.size(), 24u);
    struct {
        const char *name;
        std::string file;
        const char *says, *saysVector;
    } cases[] = {
        {"not_a_metafile", Write("x.wmf", notMetafile), "FLT_ERR_FORMAT (-9)", "FLT_ERR_FORMAT (-9)"},
        {"refused_by_gdi", Write("old.wmf", oldWmf), "FLT_ERR_FORMAT (-9)", "FLT_ERR_FORMAT (-9)"},
        // The raster path opens the file itself for the information query.
        {"missing", Path("absent.emf"), "cannot open", "FLT_ERR_READ (-7)"},
    };
    for (const auto &c : cases) {
        for (bool vector : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (vector ? " vector" : ""));
            Outcome r = Render(std::string(vector ? "--vector " : "") + c.file + " -o " + Path("out.png"));
            // Status 1 is a load that failed; wrong arguments give 2.
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(vector ? c.saysVector : c.says), std::string::npos) << r.err;
            // One newline means the failure is told in a single line.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_FALSE(Exists(Path("out.png")));
        }
    }
    // Nothing but the inputs is left in the folder (no partial output).
    EXPECT_EQ(Listing().size(), 2u);
}

TEST_F(RenderCli, AnOutputNameAsLongAsTheSystemAllows) {
    // The name is 251 + 4 = 255 characters, so writing first to a longer name in the same folder
    // would fail.
    const std::string out = Path(std::string(251, 'n') + ".png");  // 255 characters
    Outcome r = Render(kSamples + "/shapes.emf -o " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Exists(out));
    EXPECT_EQ(Listing().size(), 1u);
}

TEST_F(RenderCli, AFailedRenderLeavesAnExistingOutputAlone) {
    std::string out = Write("keep.png", {1, 2, 3});
    // Ten zero bytes are no metafile, so the load fails while an output of that name already
    // exists.
    Outcome r = Render(Write("x.emf", std::vector<uint8_t>(10, 0)) + " -o " + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFile(out), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(RenderCli, UsageErrors) {
    // FILE need not exist. A missing input gives status 1, so the 2 expected here shows that the
    // arguments are judged before the input is opened.
    for (const char *args : {"", "FILE", "-o out.png", "a b -o out.png", "FILE -o", "FILE -o x --dpi -3",
                             "FILE -o x --size 10", "FILE -o x --size 0x5", "FILE -o x --bogus",
                             "FILE -o x --limit", "FILE -o x --limit work=5", "FILE -o x --limit work-base=-1",
                             "FILE -o x --limit work-base="}) {
        SCOPED_TRACE(args);
        Outcome r = Zephwmf(std::string("render ") + args);
        EXPECT_EQ(r.status, 2) << r.err;
    }
    // Help that was asked for is a success and goes to standard output.
    Outcome help = Zephwmf("render --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--vector"), std::string::npos);
}

}  // namespace
