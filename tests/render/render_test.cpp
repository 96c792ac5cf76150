// Metafile bytes to pixels through the library's exported calls: the size
// rules, the pixels on a background and transparent, gzip input, errors and
// calls from several threads at once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "common/gzip_bytes.h"
#include "common/le_bytes.h"
#include "emfplay/emf_builder.h"
#include "zephrender.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds small WMF and EMF pictures as byte vectors, hands them to the exported Zeph_ calls and
// checks sizes, pixels and error codes. Wmf joins the records made by WmfRecord into a complete
// file, and RedSquare is the picture that many of the tests share. Rendered wraps one Zeph_Render
// call and frees its image on destruction; its pixels also serve as the reference for rendering
// into a caller's buffer and on several threads. The last test collects SVG and PDF output through
// callbacks.
Bytes WmfRecord(uint16_t function, std::initializer_list<int32_t> params) {
    zephtest::LeBytes b;
    // The record size counts 16-bit words: two for the size itself, one for the function and one
    // for each parameter. A rectangle with 4 parameters is 3 + 4 = 7 words, or 14 bytes.
    b.u32(static_cast<uint32_t>(3 + params.size())).u16(function);
    for (int32_t p : params) b.i16(p);
    return b.v;
}

// A WMF: an optional placeable header (bounding box 0,0 to right,bottom at
// `inch` units per inch), the METAHEADER with the right mtSize, the records
// and META_EOF.
Bytes Wmf(std::initializer_list<Bytes> records, int16_t right = 0, int16_t bottom = 0, uint16_t inch = 0) {
    Bytes body;
    for (const Bytes &r : records) body.insert(body.end(), r.begin(), r.end());
    const Bytes eof = WmfRecord(0, {});
    body.insert(body.end(), eof.begin(), eof.end());
    zephtest::LeBytes b;
    // The placeable header is 22 bytes and is left out when inch is 0. Its last field, the
    // checksum, stays 0, so these tests also rely on the library taking such a header.
    if (inch) b.u32(0x9AC6CDD7u).u16(0).i16(0).i16(0).i16(right).i16(bottom).u16(inch).u32(0).u16(0);
    // The file size is in words and leaves the placeable header out: with no records the body is
    // the 6-byte end record, giving 9 + 3 = 12. The largest-record field is fixed at 8 words,
    // enough for the records used here, which reach 7.
    b.u16(1).u16(9).u16(0x0300).u32(static_cast<uint32_t>(9 + body.size() / 2)).u16(4).u32(8).u16(0);
    b.add(body);
    return b.v;
}

// A red rectangle from (25,25) to (75,75) on a 100 x 100 placeable picture
// at 96 units per inch: 100 x 100 pixels by default.
Bytes RedSquare() {
    // The colour is split into two words, low word first, so 0x00FF then 0 is red 255. As the
    // first object created, the brush gets index 0, which the next record selects. No pen is
    // selected, so the default black one draws the outline.
    return Wmf({WmfRecord(0x02FC, {0, 0x00FF, 0, 0}),  // META_CREATEBRUSHINDIRECT: solid red
                WmfRecord(0x012D, {0}),                // META_SELECTOBJECT
                WmfRecord(0x041B, {75, 75, 25, 25})},  // META_RECTANGLE: bottom, right, top, left
               100, 100, 96);
}

// Defaults come from the library's own initialiser, so a test changes just the fields it is about.
ZephRenderOptions Options() {
    ZephRenderOptions o;
    Zeph_RenderOptionsInit(&o);
    return o;
}

// Holds the result of one render. The members are not initialised here, so the tests depend on
// Zeph_Render filling image and error on failure as well. Use it as a local or by reference: a
// copy would share the pixels, and both destructors would free them.
struct Rendered {
    int32_t result;
    ZephImage image;
    ZephRenderError error;
    explicit Rendered(const Bytes &bytes, const ZephRenderOptions &o = Options()) {
        result = Zeph_Render(bytes.data(), bytes.size(), &o, &image, &error);
    }
    ~Rendered() { Zeph_FreeImage(&image); }
    std::vector<int> At(int x, int y) const {
        // Rows are Stride bytes apart, which may be more than Width * Channels. With a stride of
        // 300 and 3 channels, (50, 50) is at 50 * 300 + 50 * 3 = 15150. There is no range check,
        // so the point must lie inside an image that was rendered.
        const uint8_t *p = image.Pixels + static_cast<size_t>(y) * image.Stride + static_cast<size_t>(x) * image.Channels;
        return std::vector<int>(p, p + image.Channels);
    }
};

// A file that cannot be opened gives an empty vector, not an error.
Bytes ReadSample(const char *name) {
    std::ifstream f(std::string(ZEPH_SAMPLES_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

Bytes Gzip(const Bytes &in) { return zephtest::GzipBytes(in); }

// One inch by half an inch in each format: a placeable WMF at 1440 units
// per inch, and an EMF whose frame is 2540 x 1270 hundredths of a millimetre.
TEST(RenderLibrary, SizeRulesAreTheSameForBothFormats) {
    emftest::EmfBuilder emf;
    emf.frame[2] = 2540;
    emf.frame[3] = 1270;
    const Bytes files[] = {Wmf({}, 1440, 720, 1440), emf.Build()};
    // A zero field means not given. The 1 x 0.5 inch picture is 96 x 48 at the default 96 dpi, and
    // 300 dpi at scale 2 makes 600 x 300. One given side sets the other by proportion (width 200,
    // height 100), two given sides are taken as they are (50 x 70), and a tiny dpi still yields 1
    // x 1.
    struct Case {
        double dpi, scale;
        int32_t width, height, wantWidth, wantHeight;
    } cases[] = {
        {0, 0, 0, 0, 96, 48},      {192, 0, 0, 0, 192, 96}, {0, 0.5, 0, 0, 48, 24},  {300, 2, 0, 0, 600, 300},
        {0, 0, 200, 0, 200, 100},  {0, 0, 0, 30, 60, 30},   {0, 0, 50, 70, 50, 70},  {1e-3, 0, 0, 0, 1, 1},
    };
    for (const Bytes &file : files) {
        for (const Case &c : cases) {
            ZephRenderOptions o = Options();
            o.Dpi = c.dpi;
            o.Scale = c.scale;
            o.Width = c.width;
            o.Height = c.height;
            ZephPictureInfo info{};
            ASSERT_EQ(Zeph_RenderInfo(file.data(), file.size(), &o, &info, nullptr), ZEPH_RENDER_OK);
            EXPECT_EQ(info.Width, c.wantWidth) << info.Format << " dpi " << c.dpi << " width " << c.width;
            EXPECT_EQ(info.Height, c.wantHeight) << info.Format << " dpi " << c.dpi << " height " << c.height;
            // The size in inches belongs to the picture and stays the same whatever dpi, scale or
            // pixel size is asked for.
            EXPECT_DOUBLE_EQ(info.WidthInches, 1.0);
            EXPECT_DOUBLE_EQ(info.HeightInches, 0.5);
        }
    }
}

TEST(RenderLibrary, WindowExtentOfAPlainWmfIsTheOneInForceWhenDrawingStarts) {
    // META_SETWINDOWEXT (y, x): a first extent replaced before anything is
    // drawn, then a later one after the drawing that does not count.
    const Bytes wmf = Wmf({WmfRecord(0x020C, {1, 1}), WmfRecord(0x020C, {150, 300}),
                           WmfRecord(0x041B, {10, 10, 0, 0}), WmfRecord(0x020C, {5, 5})});
    ZephPictureInfo info{};
    // Null options work as the defaults. Without a placeable header the window of 300 x 150 units
    // becomes 300 x 150 pixels.
    ASSERT_EQ(Zeph_RenderInfo(wmf.data(), wmf.size(), nullptr, &info, nullptr), ZEPH_RENDER_OK);
    EXPECT_EQ(info.Format, ZEPH_RENDER_FORMAT_WMF);
    EXPECT_EQ(info.Width, 300);
    EXPECT_EQ(info.Height, 150);
}

TEST(RenderLibrary, PixelsOnABackgroundAndTransparent) {
    const Bytes wmf = RedSquare();
    {
        Rendered r(wmf);
        ASSERT_EQ(r.result, ZEPH_RENDER_OK) << r.error.Message;
        EXPECT_EQ(r.image.Width, 100);
        EXPECT_EQ(r.image.Channels, 3);
        EXPECT_EQ(r.At(50, 50), (std::vector<int>{255, 0, 0}));
        EXPECT_EQ(r.At(5, 90), (std::vector<int>{255, 255, 255}));
        EXPECT_EQ(r.At(25, 50), (std::vector<int>{0, 0, 0})) << "the pen's outline";
    }
    ZephRenderOptions o = Options();
    // Red is in the high byte here, as the pixel check below shows, whereas the brush colour in
    // the WMF has red in the low byte.
    o.Background = 0x336699;
    {
        Rendered r(wmf, o);
        EXPECT_EQ(r.At(5, 90), (std::vector<int>{0x33, 0x66, 0x99}));
        EXPECT_EQ(r.At(50, 50), (std::vector<int>{255, 0, 0}));
    }
    // Background is still set in these options, yet transparent output ignores it: untouched
    // pixels are all zero, and drawn ones have alpha 255.
    o.Transparent = 1;
    Rendered r(wmf, o);
    ASSERT_EQ(r.result, ZEPH_RENDER_OK);
    EXPECT_EQ(r.image.Channels, 4);
    EXPECT_EQ(r.At(5, 90), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(r.At(50, 50), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(r.At(25, 50), (std::vector<int>{0, 0, 0, 255}));
}

TEST(RenderLibrary, WmfWithItsOwnViewportIsScaledToTheSizeAskedFor) {
    // 100 x 100 viewport pixels over a 1000 x 1000 window; the square covers
    // the right half of the window.
    const Bytes wmf = Wmf({WmfRecord(0x0103, {8}),          // META_SETMAPMODE MM_ANISOTROPIC
                           WmfRecord(0x020C, {1000, 1000}), // META_SETWINDOWEXT
                           WmfRecord(0x020E, {100, 100}),   // META_SETVIEWPORTEXT
                           WmfRecord(0x02FC, {0, 0x00FF, 0, 0}), WmfRecord(0x012D, {0}),
                           WmfRecord(0x041B, {1000, 1000, 0, 500})});
    ZephRenderOptions o = Options();
    // Only the width is given; the height follows from the square picture. 1000 units over 400
    // pixels is 0.4 pixel per unit, so the square's left edge at 500 lands on pixel 200, between
    // the two points checked. Had the file's own 100-pixel viewport been kept, x = 390 would be
    // background.
    o.Width = 400;
    Rendered r(wmf, o);
    ASSERT_EQ(r.result, ZEPH_RENDER_OK) << r.error.Message;
    EXPECT_EQ(r.image.Height, 400);
    EXPECT_EQ(r.At(390, 200), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(r.At(190, 200), (std::vector<int>{255, 255, 255}));
}

TEST(RenderLibrary, GzipInputGivesTheSamePixels) {
    const Bytes emf = ReadSample("shapes.emf");
    ASSERT_FALSE(emf.empty());
    Rendered plain(emf), packed(Gzip(emf));
    ASSERT_EQ(packed.result, ZEPH_RENDER_OK) << packed.error.Message;
    // Equal heights are needed before the comparison below, whose length is taken from the plain
    // image alone.
    ASSERT_EQ(plain.image.Height, packed.image.Height);
    EXPECT_EQ(0, std::memcmp(plain.image.Pixels, packed.image.Pixels, plain.image.Stride * plain.image.Height));
    Bytes cut = Gzip(emf);
    // Half a gzip stream still starts with the gzip signature, so it is reported as damaged and
    // not as an unknown format.
    cut.resize(cut.size() / 2);
    Rendered damaged(cut);
    EXPECT_EQ(damaged.result, ZEPH_RENDER_ERR_DAMAGED);
}

// Returns 0 to go on and 1 to stop, so rows 0 to 2 pass and row 3 ends the rendering.
int32_t StopAtRow(void *, const uint8_t *, int32_t y) { return y == 3; }

TEST(RenderLibrary, FailuresComeWithACodeAndAMessage) {
    emftest::EmfBuilder emf;
    Bytes cutEmf = emf.Build();
    cutEmf.resize(cutEmf.size() - 8);
    Bytes placeableOnly = Wmf({}, 100, 100, 96);
    // 22 bytes of placeable header plus 8 of the 18 bytes of METAHEADER.
    placeableOnly.resize(30);
    ZephRenderOptions negative = Options(), huge = Options(), notANumber = Options();
    negative.Width = -1;
    // The square is 100 / 96 inch wide, so this asks for over a million pixels on each side.
    huge.Dpi = 1e6;
    // NaN makes every ordered comparison false, so it can slip through a check that only looks for
    // values too small or too large.
    notANumber.Scale = std::nan("");
    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    // Input that is not recognised, the empty one included, is a format error; input that starts
    // as a metafile and then falls short is damaged.
    struct Case {
        const char *what;
        Bytes bytes;
        ZephRenderOptions options;
        int32_t want;
    } cases[] = {
        {"nothing", {}, Options(), ZEPH_RENDER_ERR_FORMAT},
        {"text", text, Options(), ZEPH_RENDER_ERR_FORMAT},
        {"an EMF shorter than its header says", cutEmf, Options(), ZEPH_RENDER_ERR_DAMAGED},
        {"a placeable header and half a METAHEADER", placeableOnly, Options(), ZEPH_RENDER_ERR_DAMAGED},
        {"a negative width", RedSquare(), negative, ZEPH_RENDER_ERR_ARGUMENT},
        {"a scale that is no number", RedSquare(), notANumber, ZEPH_RENDER_ERR_ARGUMENT},
        {"more pixels than the budget", RedSquare(), huge, ZEPH_RENDER_ERR_SIZE},
    };
    for (const Case &c : cases) {
        Rendered r(c.bytes, c.options);
        EXPECT_EQ(r.result, c.want) << c.what;
        EXPECT_EQ(r.error.Code, c.want) << c.what;
        EXPECT_NE(r.error.Message[0], '\0') << c.what;
        // A failed render leaves no pixels, and Rendered still passes that empty image to
        // Zeph_FreeImage.
        EXPECT_EQ(r.image.Pixels, nullptr) << c.what;
        EXPECT_STREQ(Zeph_RenderResultName(r.result), Zeph_RenderResultName(c.want)) << c.what;
    }
    const Bytes wmf = RedSquare();
    ZephRenderError error{};
    // One row short: 100 rows at a stride of 300 need 30000 bytes, and this has 29700.
    std::vector<uint8_t> small(100 * 3 * 99);
    EXPECT_EQ(Zeph_RenderInto(wmf.data(), wmf.size(), nullptr, small.data(), small.size(), 300, &error),
              ZEPH_RENDER_ERR_ARGUMENT);
    EXPECT_EQ(Zeph_RenderRows(wmf.data(), wmf.size(), nullptr, StopAtRow, nullptr, nullptr, &error),
              ZEPH_RENDER_ERR_STOPPED);
    // An unknown code has no name, so callers must be ready for null.
    EXPECT_EQ(Zeph_RenderResultName(99), nullptr);
}

TEST(RenderLibrary, RendersIntoTheCallersBufferWithItsStride) {
    const Bytes wmf = RedSquare();
    Rendered whole(wmf);
    const size_t stride = 100 * 3 + 17;
    // The last row needs no padding after it: 317 * 99 + 300 = 31683 bytes is the least that must
    // be accepted.
    std::vector<uint8_t> buffer(stride * 99 + 300, 0xAB);
    ASSERT_EQ(Zeph_RenderInto(wmf.data(), wmf.size(), nullptr, buffer.data(), buffer.size(), stride, nullptr),
              ZEPH_RENDER_OK);
    // Rows are compared one by one, 300 pixel bytes each, because the two strides may differ.
    for (int y = 0; y < 100; ++y)
        ASSERT_EQ(0, std::memcmp(&buffer[y * stride], whole.image.Pixels + y * whole.image.Stride, 300)) << y;
    EXPECT_EQ(buffer[stride - 1], 0xAB) << "the padding is the caller's";
}

TEST(RenderLibrary, CallsOnSeveralThreadsAtOnceGiveTheSamePixels) {
    const Bytes wmf = ReadSample("shapes.wmf"), emf = ReadSample("shapes.emf");
    // The references are rendered before any thread starts and are only read afterwards.
    Rendered wantWmf(wmf), wantEmf(emf);
    std::vector<std::thread> threads;
    // Each thread writes its own element. The type is int because vector<bool> packs its elements
    // into shared bits, and such writes would race.
    std::vector<int> same(8, 0);
    for (int t = 0; t < 8; ++t) {
        // t is captured by value since the loop goes on changing it; the rest is by reference and
        // must outlive the threads, which the joins below ensure.
        threads.emplace_back([&, t] {
            const Bytes &file = t % 2 ? emf : wmf;
            const Rendered &want = t % 2 ? wantEmf : wantWmf;
            int ok = 1;
            for (int i = 0; i < 5; ++i) {
                Rendered r(file);
                // The comparison runs only after a successful render, so it does not read through
                // a null Pixels.
                ok &= r.result == ZEPH_RENDER_OK &&
                      std::memcmp(r.image.Pixels, want.image.Pixels, want.image.Stride * want.image.Height) == 0;
            }
            same[t] = ok;
        });
    }
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(same, std::vector<int>(8, 1));
}

}  // namespace

namespace {

// The context must be a std::string. assign replaces its content, so the string holds the whole
// document only when it arrives in a single call.
int32_t KeepDocument(void *context, const uint8_t *data, size_t size) {
    static_cast<std::string *>(context)->assign(reinterpret_cast<const char *>(data), size);
    return 0;
}

// A non-zero return makes Zeph_RenderDocument end with ZEPH_RENDER_ERR_STOPPED.
int32_t RefuseDocument(void *, const uint8_t *, size_t) { return 1; }

}  // namespace

TEST(RenderLibrary, DocumentsOfThePictureAndTheirFailures) {
    const Bytes wmf = RedSquare();
    ZephRenderError error{};
    ZephPictureInfo info{};
    std::string svg, pdf;
    ASSERT_EQ(Zeph_RenderDocument(wmf.data(), wmf.size(), nullptr, ZEPH_RENDER_DOCUMENT_SVG, KeepDocument, &svg,
                                  &info, &error),
              ZEPH_RENDER_OK)
        << error.Message;
    // The page has the picture's size; the red square is a filled shape, not an image.
    const std::string size = "width=\"" + std::to_string(info.Width) + "px\" height=\"" + std::to_string(info.Height) + "px\"";
    EXPECT_NE(svg.find(size), std::string::npos) << svg.substr(0, 300);
    // This depends on the exact way the SVG output spells a colour, so a change in that spelling
    // fails here even if the picture is right.
    EXPECT_NE(svg.find("fill:rgb(100%,0%,0%)"), std::string::npos);
    EXPECT_EQ(svg.find("<image"), std::string::npos);
    ASSERT_EQ(Zeph_RenderDocument(wmf.data(), wmf.size(), nullptr, ZEPH_RENDER_DOCUMENT_PDF, KeepDocument, &pdf,
                                  nullptr, &error),
              ZEPH_RENDER_OK);
    EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);

    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    std::string unused;
    EXPECT_EQ(Zeph_RenderDocument(wmf.data(), wmf.size(), nullptr, 3, KeepDocument, &unused, nullptr, &error),
              ZEPH_RENDER_ERR_ARGUMENT);
    EXPECT_EQ(Zeph_RenderDocument(wmf.data(), wmf.size(), nullptr, ZEPH_RENDER_DOCUMENT_SVG, nullptr, nullptr,
                                  nullptr, &error),
              ZEPH_RENDER_ERR_ARGUMENT);
    EXPECT_EQ(Zeph_RenderDocument(text.data(), text.size(), nullptr, ZEPH_RENDER_DOCUMENT_SVG, KeepDocument,
                                  &unused, nullptr, &error),
              ZEPH_RENDER_ERR_FORMAT);
    EXPECT_EQ(Zeph_RenderDocument(wmf.data(), wmf.size(), nullptr, ZEPH_RENDER_DOCUMENT_PDF, RefuseDocument,
                                  nullptr, nullptr, &error),
              ZEPH_RENDER_ERR_STOPPED);
    // The failing calls that were given this string did not hand any document bytes to the
    // callback.
    EXPECT_TRUE(unused.empty());
}
