// Vector pages: what the DC draws goes onto an SVG or PDF page as vectors
// where the page can say it and as the raster's pixels where it cannot; the
// document drawn again (librsvg for SVG, poppler for PDF) shows the picture
// the page's bitmap holds.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "zephwin_api.h"
#include "zephwin_vector.h"

namespace {

// The coordinates in Cases() are written for this page size, and ReadPng turns away a rendering of
// any other size, so the three must change together.
constexpr int kW = 160, kH = 120;

// The shell's exit status is 0 only when it finds the program, so a test can skip itself where a
// renderer is not installed.
bool Have(const char *program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The process id keeps test runs going on side by side apart. Within one process the same name
// gives the same path again.
std::string TempName(const char *what) {
    return "/tmp/zeph_vector_page_" + std::to_string(getpid()) + "_" + what;
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before a
// renderer is started on the file.
void WriteFile(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Pixels as 0x00RRGGBB, top row first.
using Picture = std::vector<uint32_t>;

// False means an unreadable file or a size other than w by h; the caller's picture is changed only
// once decoding has succeeded.
bool ReadPng(const std::string &path, int w, int h, Picture *out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set after the header is read, since that call fills in the file's own format; libpng then
    // converts any PNG to three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    if (int(image.width) != w || int(image.height) != h) {
        // The finishing read would release libpng's state, but this path never reaches it.
        png_image_free(&image);
        return false;
    }
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    out->resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < out->size(); ++i)
        (*out)[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    return true;
}

// The share of pixels with no counterpart within 64 per channel in the
// other picture's 3x3 neighbourhood, both ways (one-pixel shifts forgiven).
double Mismatch(const Picture &a, const Picture &b, int w, int h) {
    // True when some pixel of y, at most one step away from (px, py), is close in colour to x's
    // pixel there. Neighbours off the picture are skipped, so a corner has four candidates instead
    // of nine.
    auto near = [&](const Picture &x, const Picture &y, int px, int py) {
        uint32_t p = x[static_cast<size_t>(py) * w + px];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int qx = px + dx, qy = py + dy;
                if (qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
                uint32_t q = y[static_cast<size_t>(qy) * w + qx];
                int d = 0;
                // The worst channel decides: black against 0x404040 differs by 64 and passes,
                // against 0x000041 by 65 and fails.
                for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((p >> s) & 255) - int((q >> s) & 255)));
                if (d <= 64) return true;
            }
        return false;
    };
    // Both directions are needed. A thin line present only in b goes unnoticed from a, whose white
    // pixels find white beside the line, but the line's own pixels find nothing in a. A pixel
    // failing both ways counts once.
    size_t bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bad += !near(a, b, x, y) || !near(b, a, x, y);
    return double(bad) / (double(w) * h);
}

struct Drawn {
    std::string document;
    int64_t fillIns = 0;  // images of raster pixels on the page
    Picture raster;  // what the page's bitmap holds
};

// Runs the drawing once, so document and raster come from the same calls. EXPECT is used because
// ASSERT cannot return from a function with a result; without a page the returned document and
// raster are empty.
Drawn Draw(int format, const std::function<void(HDC)> &draw) {
    Drawn d;
    ZephVectorPage *page = ZephCreateVectorPage(kW, kH, format);
    EXPECT_NE(page, nullptr);
    if (!page) return d;
    HDC dc = ZephVectorPageDC(page);
    draw(dc);
    d.raster.resize(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            // COLORREF holds red in its low byte and Picture in its high one: RGB(200, 30, 30) is
            // 0x1E1EC8 and is stored as 0xC81E1E.
            d.raster[static_cast<size_t>(y) * kW + x] = uint32_t{GetRValue(c)} << 16 | uint32_t{GetGValue(c)} << 8 | GetBValue(c);
        }
    const uint8_t *bytes = nullptr;
    size_t size = 0;
    EXPECT_EQ(ZephEndVectorPage(page, &bytes, &size), 1);
    d.fillIns = ZephVectorPageFillIns(page, nullptr);
    // Copied before the page is freed, so the result does not depend on the page's lifetime.
    if (bytes) d.document.assign(reinterpret_cast<const char *>(bytes), size);
    ZephFreeVectorPage(page);
    return d;
}

// The SVG drawn by librsvg.
bool DrawSvg(const std::string &svg, Picture *out) {
    const std::string in = TempName("in.svg"), png = TempName("out.png");
    WriteFile(in, svg);
    // The PNG is read only if the renderer succeeded; both files are removed either way.
    bool ok = std::system(("rsvg-convert -o " + png + " " + in).c_str()) == 0 && ReadPng(png, kW, kH, out);
    std::remove(in.c_str());
    std::remove(png.c_str());
    return ok;
}

// The previous object is dropped because no case restores it: each Draw starts with a new page and
// its DC.
void Select(HDC dc, HGDIOBJ object) { SelectObject(dc, object); }

struct Case {
    const char *name;
    // Compared with fillIns == 0, so a false here demands at least one image.
    bool vectors;  // drawn without a single image of raster pixels
    std::function<void(HDC)> draw;
};

// Order matters: the PDF test takes the text case by index 4, and the exactness test takes the
// raster operations as the last entry.
const std::vector<Case> &Cases() {
    static const std::vector<Case> cases = {
        {"polygons in both fill modes", true,
         [](HDC dc) {
             Select(dc, CreateSolidBrush(RGB(200, 30, 30)));
             // The outline crosses itself and winds twice round the middle, so ALTERNATE leaves a
             // hole there and WINDING fills it. The second star is this one moved 80 to the right.
             const POINT star[5] = {{40, 5}, {65, 70}, {5, 30}, {75, 30}, {15, 70}};
             SetPolyFillMode(dc, ALTERNATE);
             Polygon(dc, star, 5);
             SetPolyFillMode(dc, WINDING);
             const POINT moved[5] = {{120, 5}, {145, 70}, {85, 30}, {155, 30}, {95, 70}};
             Polygon(dc, moved, 5);
         }},
        {"hatched and pattern brushes, opaque and transparent", true,
         [](HDC dc) {
             Select(dc, GetStockObject(NULL_PEN));
             Select(dc, CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 160)));
             SetBkColor(dc, RGB(255, 255, 0));
             Rectangle(dc, 5, 5, 75, 55);
             Select(dc, CreateHatchBrush(HS_HORIZONTAL, RGB(0, 120, 0)));
             SetBkMode(dc, TRANSPARENT);
             Rectangle(dc, 85, 5, 155, 55);
         }},
        {"wide pens with caps, joins and dashes", true,
         [](HDC dc) {
             LOGBRUSH lb{BS_SOLID, RGB(0, 90, 200), 0};
             Select(dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 9, &lb, 0, nullptr));
             const POINT zig[4] = {{10, 100}, {40, 20}, {70, 100}, {100, 20}};
             Polyline(dc, zig, 4);
             Select(dc, ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_ROUND, 5, &lb, 0, nullptr));
             MoveToEx(dc, 110, 10, nullptr);
             LineTo(dc, 150, 110);
         }},
        {"cosmetic lines, solid and styled", true,
         [](HDC dc) {
             Select(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
             // A fan of slopes, from level at i = 0 to a fall of 63 over 145 columns at i = 7.
             for (int i = 0; i < 8; ++i) {
                 MoveToEx(dc, 5, 5 + 4 * i, nullptr);
                 LineTo(dc, 150, 5 + 13 * i);
             }
             Select(dc, CreatePen(PS_DASHDOT, 1, RGB(200, 0, 0)));
             MoveToEx(dc, 5, 110, nullptr);
             LineTo(dc, 155, 110);
             Select(dc, CreatePen(PS_DOT, 1, RGB(0, 0, 200)));
             MoveToEx(dc, 150, 10, nullptr);
             LineTo(dc, 150, 100);
         }},
        {"regions and text", true,
         [](HDC dc) {
             HRGN rgn = CreateRectRgn(5, 5, 60, 40);
             HRGN other = CreateRectRgn(30, 20, 90, 60);
             // XOR drops the overlap, x 30 to 60 and y 20 to 40, leaving a region that is no plain
             // rectangle.
             CombineRgn(rgn, rgn, other, RGN_XOR);
             FillRgn(dc, rgn, CreateSolidBrush(RGB(0, 160, 80)));
             LOGFONTW lf{};
             lf.lfHeight = -24;
             const char16_t face[] = u"Arial";
             // The count includes the terminating zero.
             for (size_t i = 0; i < sizeof face / sizeof face[0]; ++i) lf.lfFaceName[i] = face[i];
             Select(dc, CreateFontIndirectW(&lf));
             SetBkMode(dc, TRANSPARENT);
             const char16_t text[] = u"Vector text";
             TextOutW(dc, 10, 70, reinterpret_cast<LPCWSTR>(text), 11);
         }},
        {"raster operations and bitmaps come as the raster's pixels", false,
         [](HDC dc) {
             Select(dc, CreateSolidBrush(RGB(0, 0, 255)));
             Rectangle(dc, 10, 10, 100, 80);
             // XOR with yellow turns the white page blue and the blue rectangle white, so the
             // result depends on what is already there.
             SetROP2(dc, R2_XORPEN);
             Select(dc, CreateSolidBrush(RGB(255, 255, 0)));
             Rectangle(dc, 50, 40, 150, 110);
             PatBlt(dc, 20, 90, 60, 20, DSTINVERT);
         }},
    };
    return cases;
}

TEST(VectorPage, SvgDrawnAgainShowsTheRasterPicture) {
    if (!Have("rsvg-convert")) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.name);
        Drawn d = Draw(ZEPH_PAGE_SVG, c.draw);
        ASSERT_FALSE(d.document.empty());
        // Checks both ways: vector cases must have no image, the raster case must have some.
        EXPECT_EQ(d.fillIns == 0, c.vectors);
        Picture svg;
        ASSERT_TRUE(DrawSvg(d.document, &svg));
        // Of 19200 pixels, at most 38 may differ.
        EXPECT_LE(Mismatch(svg, d.raster, kW, kH), 0.002);
        // Something was drawn: the page is not all white.
        size_t white = 0;
        // Two blank pictures would also match, so the rendering must hold some pixel that is not
        // white.
        for (uint32_t p : svg) white += p == 0xFFFFFF;
        EXPECT_LT(white, svg.size());
    }
}

TEST(VectorPage, RasterOperationsAreExactWhereTheyDraw) {
    if (!Have("rsvg-convert")) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    // Mismatch forgives small shifts and colour differences; this test compares pixel by pixel,
    // inside the XOR rectangle and clear of its edges.
    Drawn d = Draw(ZEPH_PAGE_SVG, Cases().back().draw);
    Picture svg;
    ASSERT_TRUE(DrawSvg(d.document, &svg));
    // The XOR rectangle's pixels are the raster's own.
    for (int y = 41; y < 109; ++y)
        for (int x = 51; x < 149; ++x) ASSERT_EQ(svg[static_cast<size_t>(y) * kW + x], d.raster[static_cast<size_t>(y) * kW + x]);
}

TEST(VectorPage, PdfOpensInPopplerWithSelectableText) {
    if (!Have("pdftoppm") || !Have("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
    const Case &text = Cases()[4];
    Drawn d = Draw(ZEPH_PAGE_PDF, text.draw);
    ASSERT_EQ(d.document.compare(0, 5, "%PDF-"), 0);
    const std::string pdf = TempName("page.pdf"), png = TempName("page"), txt = TempName("page.txt");
    WriteFile(pdf, d.document);
    // At 96 dpi the page must come out as 160 by 120 pixels. With -singlefile the output is named
    // without a page number, hence the plain ".png" below.
    ASSERT_EQ(std::system(("pdftoppm -r 96 -aa yes -aaVector no -png -singlefile " + pdf + " " + png).c_str()), 0);
    Picture drawn;
    ASSERT_TRUE(ReadPng(png + ".png", kW, kH, &drawn));
    EXPECT_LE(Mismatch(drawn, d.raster, kW, kH), 0.005);
    ASSERT_EQ(std::system(("pdftotext " + pdf + " " + txt).c_str()), 0);
    // Finding the string shows that the PDF holds characters, not just their shapes.
    EXPECT_NE(ReadFile(txt).find("Vector text"), std::string::npos);
    for (const std::string &f : {pdf, png + ".png", txt}) std::remove(f.c_str());
}

TEST(VectorPage, BadPagesAndEndingTwice) {
    EXPECT_EQ(ZephCreateVectorPage(0, 10, ZEPH_PAGE_SVG), nullptr);
    EXPECT_EQ(ZephCreateVectorPage(10, 10, 7), nullptr);
    ZephVectorPage *page = ZephCreateVectorPage(8, 8, ZEPH_PAGE_SVG);
    ASSERT_NE(page, nullptr);
    const uint8_t *data = nullptr;
    size_t size = 0;
    EXPECT_EQ(ZephEndVectorPage(page, &data, &size), 1);
    EXPECT_GT(size, 0u);
    // The second end reports 0 and also clears the size, which the first had set above zero.
    EXPECT_EQ(ZephEndVectorPage(page, &data, &size), 0);
    EXPECT_EQ(size, 0u);
    // Drawing after the end reaches the bitmap alone.
    EXPECT_TRUE(Rectangle(ZephVectorPageDC(page), 1, 1, 6, 6));
    ZephFreeVectorPage(page);
    ZephFreeVectorPage(nullptr);
}

}  // namespace
