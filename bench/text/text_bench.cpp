// Text on a 1024 x 768 24-bit DIB section: a line of 80 characters at sizes
// that are drawn aliased and in grey levels, turned text, and the cost of
// creating and realising a font for one string (metafiles often do that).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "common/canvas.h"
#include "zephwin.h"

namespace {

// Text is drawn without a background box.
struct Canvas : zephbench::Canvas {
    Canvas() { SetBkMode(dc, TRANSPARENT); }
};

HFONT Font(LONG height, LONG escapement = 0) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfEscapement = lf.lfOrientation = escapement;
    std::strcpy(lf.lfFaceName, "Arial");
    return CreateFontIndirectA(&lf);
}

const char kLine[] =
    "The quick brown fox jumps over the lazy dog; 0123456789 PACK MY BOX WITH JUGS!!";

void BM_TextLine(benchmark::State &state) {
    Canvas c;
    HFONT f = Font(-LONG(state.range(0)), LONG(state.range(1)));
    SelectObject(c.dc, f);
    for (auto _ : state) TextOutA(c.dc, 10, 300, kLine, int(sizeof kLine - 1));
    state.SetItemsProcessed(state.iterations() * int64_t(sizeof kLine - 1));
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}
// 12 pixels (aliased by the font's gasp table), 20 and 48 (grey), 20 turned.
BENCHMARK(BM_TextLine)->Args({12, 0})->Args({20, 0})->Args({48, 0})->Args({20, 300});

void BM_FontPerString(benchmark::State &state) {
    Canvas c;
    for (auto _ : state) {
        HFONT f = Font(-20);
        HGDIOBJ old = SelectObject(c.dc, f);
        TextOutA(c.dc, 10, 300, "Label", 5);
        SelectObject(c.dc, old);
        DeleteObject(f);
    }
}
BENCHMARK(BM_FontPerString);

}  // namespace

BENCHMARK_MAIN();
