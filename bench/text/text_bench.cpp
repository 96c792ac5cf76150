// Text on a 1024 x 768 24-bit DIB section: a line of 80 characters at sizes
// that are drawn aliased and in grey levels, turned text, and the cost of
// creating and realising a font for one string (metafiles often do that),
// and strings of 10,000 characters, Latin and right-to-left.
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

// A string of 10,000 characters on one line, most of it past the surface's
// right edge: Latin, Arabic (laid out in display order and shaped), and
// Arabic with a mark after every letter (a ranged feature each).
void BM_LongString(benchmark::State &state) {
    static const wchar_t *const kRepeats[] = {L"Lorem ipsum dolor sit amet ",
                                              L"\u0628\u0633\u0645 \u0627\u0644\u0644\u0647 ",
                                              L"\u0644\u064e\u0645\u0651"};
    std::wstring text;
    while (text.size() < 10000) text += kRepeats[state.range(0)];
    text.resize(10000);
    std::u16string units(text.begin(), text.end());
    Canvas c;
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = ARABIC_CHARSET;
    std::memcpy(lf.lfFaceName, u"Arial", sizeof u"Arial");
    HFONT f = CreateFontIndirectW(&lf);
    SelectObject(c.dc, f);
    for (auto _ : state)
        ExtTextOutW(c.dc, 10, 300, 0, nullptr, reinterpret_cast<const WCHAR *>(units.data()), UINT(units.size()),
                    nullptr);
    state.SetItemsProcessed(state.iterations() * int64_t(units.size()));
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}
// 0: Latin, 1: Arabic, 2: Arabic with marks.
BENCHMARK(BM_LongString)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
