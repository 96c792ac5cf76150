// Synthetic worst cases: EMFs made here, each rendered through fltLoad into
// a 2000 x 2000 bitmap (4 megapixels) in a process of its own, with its
// wall time and peak memory (maximum resident set) reported.
//
//   hostile_bench            every case, one line each
//   hostile_bench CASE       one case in this process (what the lines run)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "emf_builder.h"
#include "zephcore.h"
#include "zephwin.h"
#include "zephwmf.h"

namespace {

using emftest::EmfBuilder;

constexpr int32_t kSide = 2000;

uint32_t F(float f) { return EmfBuilder::F(f); }

// A clip of n small holes in a grid: every one its own rectangle.
void ManyHoles(EmfBuilder &b, int n) {
    // 400 holes to a row, 5 apart, fill the width of 2000; 100,000 make 250 rows. Each is 2 x 2,
    // so neighbours never touch and can't merge into larger rectangles.
    for (int i = 0; i < n; ++i) {
        int x = (i % 400) * 5, y = (i / 400) * 5;
        b.Rec(FMT_EMR_EXCLUDECLIPRECT, {uint32_t(x), uint32_t(y), uint32_t(x + 2), uint32_t(y + 2)});
    }
}

// Uses handle slot 1 for the pen and selects it at once, so a case that calls this must not need
// slot 1 for something else.
void WidePen(EmfBuilder &b, uint32_t style, uint32_t width) {
    b.Rec(FMT_EMR_EXTCREATEPEN, {1, 0, 0, 0, 0, style, width, 0, 0x0000FF, 0, 0});
    b.Rec(FMT_EMR_SELECTOBJECT, {1});
}

// Returns only the record's body: bounds, point count, then 32-bit points. The caller adds the
// record type through Raw.
std::vector<uint8_t> Polygon(EmfBuilder &b, int n) {
    std::vector<uint8_t> p;
    for (uint32_t v : {0u, 0u, 2000u, 2000u, uint32_t(n)}) EmfBuilder::Put32(p, v);
    // Since 37 and 2000 share no factor, x takes 2000 different values before it repeats: 0, 37,
    // 74, and after 1998 it wraps to 35.
    for (int i = 0; i < n; ++i) {
        // A zigzag across the picture: every edge crosses many rows.
        EmfBuilder::Put32(p, uint32_t((i * 37) % 2000));
        EmfBuilder::Put32(p, uint32_t((i & 1) ? 1990 : 10));
    }
    return p;
}

// A 1-bit DIB pattern brush whose header claims 4096 x 2048 pixels over
// four bytes: the rest is padded with zeros (a megabyte of rows), decoded
// and kept as the brush's pattern.
void ClaimingPatternBrush(EmfBuilder &b, uint32_t slot) {
    // Offsets count from the start of the record, with its 8 bytes of type and size: 8 + 6 * 4 =
    // 32 for the header, and 32 + 48 = 80 for the bits. The 48 are a 40-byte header and two
    // colours.
    b.Rec(FMT_EMR_CREATEDIBPATTERNBRUSHPT, {slot, 0, 32, 48, 80, 4, 40, 4096, 2048, 1 | 1 << 16, 0, 0, 0, 0, 2, 0,
                                            0, 0xFFFFFF, 0x55555555});
}

// A path of 10,000 beziers between points spread over +-16000, blown up
// 3000 times: flattened into millions of points across the picture.
void BezierPath(EmfBuilder &b) {
    b.Rec(FMT_EMR_SETWORLDTRANSFORM, {F(3000), 0, 0, F(3000), F(1000), F(1000)});
    b.Rec(FMT_EMR_BEGINPATH, {});
    std::vector<uint8_t> p;
    // A bezier chain has one starting point and three more per curve; another count would leave a
    // curve incomplete.
    const int n = 3 * 10000 + 1;
    for (uint32_t v : {0u, 0u, 0u, 0u, uint32_t(n)}) EmfBuilder::Put32(p, v);
    // The index is 64 bits wide because 30000 * 104729 is about 3.1 billion, too large for a
    // signed 32-bit product.
    for (int64_t i = 0; i < n; ++i) {
        // Going through uint16_t keeps a negative x out of the half that holds y: -16000 becomes
        // 0xC180, so the first point packs as 0xC180C180.
        const uint32_t x = uint16_t(i * 7919 % 32000 - 16000), y = uint16_t(i * 104729 % 32000 - 16000);
        EmfBuilder::Put32(p, x | y << 16);
    }
    b.Raw(FMT_EMR_POLYBEZIER16, p);
    b.Rec(FMT_EMR_ENDPATH, {});
}

// The name is printed in the table and is also the argument that finds the case again in the child
// process, so it has to be unique.
struct Case {
    const char *name;
    std::function<void(EmfBuilder &)> build;
};

// Built on the first call and kept. The builders only run from RunCase, so listing the cases
// creates no records.
const std::vector<Case> &Cases() {
    static const std::vector<Case> cases = {
        {"exclude-clip-100k", [](EmfBuilder &b) { ManyHoles(b, 100000); }},
        {"savedc-4096-big-clip",
         [](EmfBuilder &b) {
             ManyHoles(b, 100000);
             // None of these saves is restored, so all 4096 levels are open at once, each with the
             // clip of 100,000 holes in force.
             for (int i = 0; i < 4096; ++i) b.Rec(FMT_EMR_SAVEDC, {});
             b.Rec(FMT_EMR_RECTANGLE, {0, 0, 2000, 2000});
         }},
        {"polygon-100k-wide-pen",
         [](EmfBuilder &b) {
             WidePen(b, PS_GEOMETRIC | PS_SOLID | PS_JOIN_MITER, 40);
             b.Raw(FMT_EMR_POLYGON, Polygon(b, 100000));
         }},
        {"polygon-100k-wide-dashed-pen",
         [](EmfBuilder &b) {
             WidePen(b, PS_GEOMETRIC | PS_DASH | PS_ENDCAP_ROUND, 25);
             b.Raw(FMT_EMR_POLYGON, Polygon(b, 100000));
         }},
        {"huge-pens",
         [](EmfBuilder &b) {
             // The pen is 50,000 times as wide as the picture, so outline arithmetic is pushed far
             // beyond the bitmap.
             WidePen(b, PS_GEOMETRIC | PS_INSIDEFRAME, 100000000);
             for (int i = 0; i < 200; ++i) {
                 b.Rec(FMT_EMR_ELLIPSE, {uint32_t(i), uint32_t(i), 1800, 1900});
                 b.Rec(FMT_EMR_PIE, {0, 0, 2000, 2000, 2000, 0, 0, 2000});
             }
         }},
        {"stretchdibits-10k-full-surface",
         [](EmfBuilder &b) {
             // One pixel stretched over the whole picture, again and again.
             for (int i = 0; i < 10000; ++i)
                 b.Rec(FMT_EMR_STRETCHDIBITS, {0, 0, 2000, 2000, 0, 0, 0, 0, 1, 1, 80, 40, 120, 4, 0, 0x00CC0020,
                                               2000, 2000, 40, 1, 1, 1 | 24 << 16, 0, 4, 0, 0, 0, 0,
                                               uint32_t(0x00FF00 + i)});
         }},
        {"halftone-stretch-1k-full-surface",
         [](EmfBuilder &b) {
             // A 10 x 10 bitmap blended up over the whole picture, again and again.
             b.Rec(FMT_EMR_SETSTRETCHBLTMODE, {4});
             for (int i = 0; i < 1000; ++i) {
                 std::vector<uint32_t> words = {0, 0, 2000, 2000, 0, 0, 0, 0, 10, 10, 80, 40, 120, 400, 0,
                                                0x00CC0020, 2000, 2000, 40, 10, 10, 1 | 32 << 16, 0, 400, 0, 0, 0, 0};
                 // Adding i changes the pixels from one record to the next, so no two records
                 // carry the same bitmap.
                 for (uint32_t k = 0; k < 100; ++k) words.push_back(k * 0x10305 + uint32_t(i));
                 std::vector<uint8_t> bytes;
                 // The four bounds words and the rest are serialised apart and then joined, which
                 // leaves them in the order of words. The offsets 80 and 120 depend on that order.
                 for (size_t k = 4; k < words.size(); ++k) EmfBuilder::Put32(bytes, words[k]);
                 std::vector<uint8_t> record;
                 for (size_t k = 0; k < 4; ++k) EmfBuilder::Put32(record, words[k]);
                 record.insert(record.end(), bytes.begin(), bytes.end());
                 b.Raw(FMT_EMR_STRETCHDIBITS, record);
             }
         }},
        {"dib-pattern-brushes-2000",
         [](EmfBuilder &b) {
             // Slot 0 of an EMF handle table is reserved, so brushes in slots 1 to 2000 need 2001
             // handles. None is deleted, so they all stay alive together.
             b.handles = 2001;
             for (uint32_t i = 1; i <= 2000; ++i) ClaimingPatternBrush(b, i);
         }},
        {"clip-path-30k-bezier-points",
         [](EmfBuilder &b) {
             BezierPath(b);
             b.Rec(FMT_EMR_SELECTCLIPPATH, {RGN_COPY});
             b.Rec(FMT_EMR_RECTANGLE, {0, 0, 2000, 2000});
         }},
        {"fill-path-30k-bezier-points",
         [](EmfBuilder &b) {
             // Filling a path uses it up, so it is recorded anew each round. The transform record
             // replaces the current one, so the scale stays 3000 and does not multiply.
             for (int i = 0; i < 3; ++i) {
                 BezierPath(b);
                 b.Rec(FMT_EMR_FILLPATH, {0, 0, 2000, 2000});
             }
         }},
        {"frame-region-20k-rects-x20",
         [](EmfBuilder &b) {
             // A region of 20,000 small rectangles framed by a wide brush, 20 times.
             std::vector<uint8_t> r;
             for (uint32_t v : {0u, 0u, 2000u, 2000u}) EmfBuilder::Put32(r, v);
             // The region data is a 32-byte header and 16 bytes per rectangle, 320,032 bytes here;
             // the record and the header both repeat sizes derived from n.
             const uint32_t n = 20000, data = 32 + n * 16;
             for (uint32_t v : {data, 1u, 300u, 300u, 32u, 1u, n, n * 16, 0u, 0u, 2000u, 2000u})
                 EmfBuilder::Put32(r, v);
             // Squares of 5 at a pitch of 10, 200 to a row and 100 rows, left to right and top
             // down: i = 201 gives 10, 10, 15, 15.
             for (uint32_t i = 0; i < n; ++i)
                 for (uint32_t v : {i % 200 * 10, i / 200 * 10, i % 200 * 10 + 5, i / 200 * 10 + 5})
                     EmfBuilder::Put32(r, v);
             // The brush goes into slot 1, which the frame record names, so it must be created
             // first.
             b.Rec(FMT_EMR_CREATEBRUSHINDIRECT, {1, 0, 0x0000FF, 0});
             for (int i = 0; i < 20; ++i) b.Raw(FMT_EMR_FRAMERGN, r);
         }},
        {"gradient-fill-5k-full-surface",
         [](EmfBuilder &b) {
             // GRADIENT_FILL_RECT_H over the whole picture, again and again.
             for (uint32_t i = 0; i < 5000; ++i)
                 b.Rec(FMT_EMR_GRADIENTFILL, {0, 0, 2000, 2000, 2, 1, 0, 0, 0, i << 8, 0, 2000, 2000, 0xFF00FF00,
                                              0xFF00, 0, 1});
         }},
        {"text-200-fonts-huge-glyphs",
         [](EmfBuilder &b) {
             // A face at 200 sizes near 1500 pixels, each drawing a line of
             // twenty capitals: a few megabytes of glyph mask each.
             std::vector<uint8_t> text;
             // The text offset 76 is 8 bytes of type and size plus these 17 words, so adding a
             // word here means changing it.
             for (uint32_t v : {0u, 0u, 2000u, 2000u, 1u, F(1), F(1), 0u, 0u, 20u, 76u, 0u, 0u, 0u, 0u, 0u, 0u})
                 EmfBuilder::Put32(text, v);
             // Each word holds two UTF-16 letters, W in the low half, so ten words make the 20
             // characters counted above.
             for (int i = 0; i < 10; ++i) EmfBuilder::Put32(text, 'W' | 'M' << 16);
             for (int i = 0; i < 200; ++i) {
                 std::vector<uint8_t> font;
                 // A negative height asks for that character height rather than cell height, here
                 // 1400 to 1599. A new height each time means glyphs of one round don't serve the
                 // next.
                 for (uint32_t v : {1u, uint32_t(-(1400 + i)), 0u, 0u, 0u, 700u, 0u, 0u}) EmfBuilder::Put32(font, v);
                 for (char ch : std::string("Arial")) font.insert(font.end(), {uint8_t(ch), 0});
                 // Four bytes of handle and a 92-byte LOGFONTW; the zero fill also ends the face
                 // name.
                 font.resize(4 + 92, 0);
                 b.Raw(FMT_EMR_EXTCREATEFONTINDIRECTW, font);
                 b.Rec(FMT_EMR_SELECTOBJECT, {1});
                 b.Raw(FMT_EMR_EXTTEXTOUTW, text);
             }
         }},
        {"extreme-transforms",
         [](EmfBuilder &b) {
             WidePen(b, PS_GEOMETRIC | PS_DASHDOT, 3);
             for (int i = 0; i < 200; ++i) {
                 // Both shears exceed the 32-bit integer range, so even a point at x = 1 lands at
                 // a y that no 32-bit device coordinate can hold.
                 float shear = (i & 1) ? 1e20f : -3e9f;
                 b.Rec(FMT_EMR_SETWORLDTRANSFORM, {F(1), F(shear), F(0.5f), F(1), F(10), F(20)});
                 b.Rec(FMT_EMR_ELLIPSE, {0, 0, 2000, 2000});
                 b.Rec(FMT_EMR_RECTANGLE, {0, 0, 1500, 1000});
             }
         }},
    };
    return cases;
}

// Accepts each row and drops it. Returning success lets the load go on to the end.
int32_t FLT_CALL TakeRow(FltImageInfo *, HostBitmap *, uint8_t *, int32_t, int32_t, int32_t, uintptr_t) {
    return FLT_SUCCESS;
}

// Builds the case's file, loads it and returns the exit code: 0 for success, 1 when the load
// fails, 2 when the file can't be written.
int RunCase(const Case &c) {
    EmfBuilder b;
    // The frame is in hundredths of a millimetre: 50000 is 500 mm, and the device has 2000 pixels
    // over 500 mm, so one record unit falls on one pixel of the bitmap.
    b.frame[2] = b.frame[3] = kSide * 25;
    b.device[0] = b.device[1] = kSide;
    b.millimeters[0] = b.millimeters[1] = kSide / 4;
    c.build(b);
    std::vector<uint8_t> bytes = b.Build();
    // The process id keeps concurrent runs from overwriting each other's file.
    const std::string path = "/tmp/zeph_hostile_bench_" + std::to_string(getpid()) + ".emf";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return 2;
    // Closed before the load, so that buffered bytes are in the file when it is read.
    std::fclose(f);
    HostBitmap bitmap;
    HostBitmapInit(&bitmap, kSide, kSide, 24);
    FltImageInfo info{};
    FltLoadRequest request{};
    request.FileName = path.c_str();
    request.Bitmap = &bitmap;
    request.RowCallback = TakeRow;
    request.Info = &info;
    int32_t result = fltLoad(&request);
    if (!std::getenv("ZEPH_KEEP_CASE")) std::remove(path.c_str());
    // The parent copies this line into its table, so a case should print nothing else to standard
    // output.
    std::printf("%zu bytes, result %d\n", bytes.size(), result);
    return result == FLT_SUCCESS ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 2) {
        for (const Case &c : Cases())
            if (std::strcmp(c.name, argv[1]) == 0) return RunCase(c);
        std::fprintf(stderr, "unknown case %s\n", argv[1]);
        return 2;
    }
    std::printf("%-30s %10s %12s  %s\n", "case", "seconds", "peak MiB", "file");
    for (const Case &c : Cases()) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return 2;
        auto start = std::chrono::steady_clock::now();
        // A process per case keeps the memory peaks apart, and a crash costs only its own row.
        pid_t pid = fork();
        if (pid == 0) {
            dup2(pipeFds[1], 1);
            close(pipeFds[0]);
            // Starts this same program with the case name as its only argument, which takes the
            // argc == 2 branch above.
            execl("/proc/self/exe", argv[0], c.name, static_cast<char *>(nullptr));
            // Reached only if execl fails. _exit skips the stdio flush, which would print the
            // parent's buffered table lines a second time.
            _exit(127);
        }
        // The parent must give up its write end first: otherwise a child that dies silently would
        // leave the read below waiting forever.
        close(pipeFds[1]);
        char line[256] = {0};
        ssize_t got = read(pipeFds[0], line, sizeof line - 1);
        close(pipeFds[0]);
        int status = 0;
        struct rusage usage {};
        // wait4 returns the usage of this child alone, where a total over children would carry the
        // largest peak into later rows.
        wait4(pid, &status, 0, &usage);
        // Covers the whole life of the child: process start, building and writing the file, and
        // the load.
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The newline is removed so that the failure mark can follow on the same row.
        if (got > 0 && line[got - 1] == '\n') line[got - 1] = 0;
        // Linux gives ru_maxrss in KiB, so 1024 turns it into MiB. A child killed by a signal has
        // not exited normally and is marked failed too.
        std::printf("%-30s %10.3f %12.1f  %s%s\n", c.name, seconds, usage.ru_maxrss / 1024.0, line,
                    WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  (failed)");
    }
    return 0;
}
