// WMF drawing records: lines, shapes, pixels, fills, regions, text.
// Coordinates are 16-bit and sign-extended; points are stored y first in the
// fixed-parameter records and as (x, y) pairs in point arrays.
#include <vector>
#include "play/wmf_internal.h"
#include "play/wmf_text_bytes.h"
#include "util/memory_budget.h"

namespace zeph::wmf {
namespace {

// `count` points of (x, y) at byte `offset`, cut to what the record holds.
BudgetVector<POINT> ReadPoints(const RecordView &r, uint64_t offset, uint64_t count) {
    count = ElementsThatFit(r, offset, 4, count);
    BudgetVector<POINT> points(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
        points[i] = POINT{r.i16(offset + 4 * i), r.i16(offset + 4 * i + 2)};
    return points;
}

HBRUSH BrushAt(const Player &p, uint32_t index) {
    HGDIOBJ object = ObjectAt(p, index);
    return object && GetObjectType(object) == OBJ_BRUSH ? static_cast<HBRUSH>(object) : nullptr;
}

HRGN RegionAt(const Player &p, uint32_t index) {
    HGDIOBJ object = ObjectAt(p, index);
    return object && GetObjectType(object) == OBJ_REGION ? static_cast<HRGN>(object) : nullptr;
}

// Text bytes are in the code page of the font the DC realised, which is the
// requested charset only when the chosen face has it (a CJK request drawn
// with a Latin face reads its bytes as Latin ones).
uint8_t SelectedCharset(const Player &p) {
    TEXTMETRICW tm{};
    if (GetTextMetricsW(p.dc, &tm)) return tm.tmCharSet;
    HGDIOBJ font = GetCurrentObject(p.dc, OBJ_FONT);
    LOGFONTW lf{};
    if (font && GetObjectW(font, sizeof lf, &lf) == sizeof lf) return lf.lfCharSet;
    return ANSI_CHARSET;
}

void DrawText(Player &p, int x, int y, UINT options, const RECT *rect, ByteView text,
              const RecordView *dxRecord, uint64_t dxOffset) {
    BudgetVector<int16_t> dx;
    if (dxRecord) {
        dx.resize(text.size);
        for (size_t i = 0; i < text.size; ++i) dx[i] = dxRecord->i16(dxOffset + 2 * i);
    }
    WideText wide = DecodeTextBytes(text.data, text.size, SelectedCharset(p),
                                    dxRecord ? dx.data() : nullptr);
    ExtTextOutW(p.dc, x, y, options, rect, wide.chars.data(), static_cast<UINT>(wide.chars.size()),
                dxRecord ? wide.dx.data() : nullptr);
}

}  // namespace

void Play_MOVETO(Player &p, const RecordView &r) { MoveToEx(p.dc, ParamI(r, 1), ParamI(r, 0), nullptr); }
void Play_LINETO(Player &p, const RecordView &r) { LineTo(p.dc, ParamI(r, 1), ParamI(r, 0)); }

// Count, then the points.
void Play_POLYLINE(Player &p, const RecordView &r) {
    BudgetVector<POINT> points = ReadPoints(r, kRecordHeaderBytes + 2, ParamU(r, 0));
    if (points.size() >= 2) Polyline(p.dc, points.data(), static_cast<int>(points.size()));
}
void Play_POLYGON(Player &p, const RecordView &r) {
    BudgetVector<POINT> points = ReadPoints(r, kRecordHeaderBytes + 2, ParamU(r, 0));
    if (points.size() >= 2) Polygon(p.dc, points.data(), static_cast<int>(points.size()));
}

// Polygon count, the point count of each, then all points.  Polygons whose
// points the record does not hold are dropped from the end.
void Play_POLYPOLYGON(Player &p, const RecordView &r) {
    uint16_t polys = ParamU(r, 0);
    if (!ElementsFit(r, kRecordHeaderBytes + 2, polys, 2)) return;
    uint64_t pointsAt = kRecordHeaderBytes + 2 + uint64_t{polys} * 2;
    uint64_t available = ElementsThatFit(r, pointsAt, 4, UINT64_MAX);
    BudgetVector<INT> counts;
    uint64_t total = 0;
    for (uint16_t i = 0; i < polys; ++i) {
        uint16_t n = ParamU(r, 1 + i);
        if (total + n > available) break;
        total += n;
        counts.push_back(n);
    }
    if (counts.empty() || total == 0) return;
    BudgetVector<POINT> points = ReadPoints(r, pointsAt, total);
    PolyPolygon(p.dc, points.data(), counts.data(), static_cast<int>(counts.size()));
}

// Rectangles are stored bottom, right, top, left.
void Play_RECTANGLE(Player &p, const RecordView &r) {
    Rectangle(p.dc, ParamI(r, 3), ParamI(r, 2), ParamI(r, 1), ParamI(r, 0));
}
void Play_ELLIPSE(Player &p, const RecordView &r) {
    Ellipse(p.dc, ParamI(r, 3), ParamI(r, 2), ParamI(r, 1), ParamI(r, 0));
}
// Corner height, corner width, then the rectangle.
void Play_ROUNDRECT(Player &p, const RecordView &r) {
    RoundRect(p.dc, ParamI(r, 5), ParamI(r, 4), ParamI(r, 3), ParamI(r, 2), ParamI(r, 1), ParamI(r, 0));
}
// End point, start point (each y first), then the rectangle.
void Play_ARC(Player &p, const RecordView &r) {
    Arc(p.dc, ParamI(r, 7), ParamI(r, 6), ParamI(r, 5), ParamI(r, 4), ParamI(r, 3), ParamI(r, 2),
        ParamI(r, 1), ParamI(r, 0));
}
void Play_CHORD(Player &p, const RecordView &r) {
    Chord(p.dc, ParamI(r, 7), ParamI(r, 6), ParamI(r, 5), ParamI(r, 4), ParamI(r, 3), ParamI(r, 2),
          ParamI(r, 1), ParamI(r, 0));
}
void Play_PIE(Player &p, const RecordView &r) {
    Pie(p.dc, ParamI(r, 7), ParamI(r, 6), ParamI(r, 5), ParamI(r, 4), ParamI(r, 3), ParamI(r, 2),
        ParamI(r, 1), ParamI(r, 0));
}

// Colour, y, x.
void Play_SETPIXEL(Player &p, const RecordView &r) {
    SetPixelV(p.dc, ParamI(r, 3), ParamI(r, 2), ParamU32(r, 0));
}
void Play_FLOODFILL(Player &p, const RecordView &r) {
    FloodFill(p.dc, ParamI(r, 3), ParamI(r, 2), ParamU32(r, 0));
}
// Mode, colour, y, x.
void Play_EXTFLOODFILL(Player &p, const RecordView &r) {
    ExtFloodFill(p.dc, ParamI(r, 4), ParamI(r, 3), ParamU32(r, 1), ParamU(r, 0));
}

// Parameters are stored in the reverse order of FillRgn's arguments: brush,
// region (the order some format descriptions give the other way round).
void Play_FILLREGION(Player &p, const RecordView &r) {
    HBRUSH brush = BrushAt(p, ParamU(r, 0));
    HRGN region = RegionAt(p, ParamU(r, 1));
    if (region && brush) FillRgn(p.dc, region, brush);
}
// Reversed as well: height, width, brush, region.
void Play_FRAMEREGION(Player &p, const RecordView &r) {
    HBRUSH brush = BrushAt(p, ParamU(r, 2));
    HRGN region = RegionAt(p, ParamU(r, 3));
    if (region && brush) FrameRgn(p.dc, region, brush, ParamI(r, 1), ParamI(r, 0));
}
void Play_INVERTREGION(Player &p, const RecordView &r) {
    HRGN region = RegionAt(p, ParamU(r, 0));
    if (region) InvertRgn(p.dc, region);
}
void Play_PAINTREGION(Player &p, const RecordView &r) {
    HRGN region = RegionAt(p, ParamU(r, 0));
    if (region) PaintRgn(p.dc, region);
}

// Length, the string (padded to a word), y, x.
void Play_TEXTOUT(Player &p, const RecordView &r) {
    uint16_t length = ParamU(r, 0);
    uint64_t textAt = kRecordHeaderBytes + 2;
    uint64_t after = textAt + ((uint64_t{length} + 1) & ~uint64_t{1});
    if (!r.has(after, 4)) return;
    DrawText(p, r.i16(after + 2), r.i16(after), 0, nullptr, r.sub(textAt, length), nullptr, 0);
}

// y, x, length, options, the rectangle when the options ask for one (left,
// top, right, bottom), the string (padded to a word), and a dx array of one
// entry per byte when the record ends with it: a record with words to spare
// after such an array, or too short for one, is laid out by the font's own
// advances, as the reference plays it.
void Play_EXTTEXTOUT(Player &p, const RecordView &r) {
    int y = ParamI(r, 0);
    int x = ParamI(r, 1);
    uint16_t length = ParamU(r, 2);
    UINT options = ParamU(r, 3);
    uint64_t at = kRecordHeaderBytes + 8;
    RECT rect{};
    bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
    if (hasRect) {
        if (!r.has(at, 8)) return;
        rect = RECT{r.i16(at), r.i16(at + 2), r.i16(at + 4), r.i16(at + 6)};
        at += 8;
    }
    // A string longer than the record is cut to what is there.
    ByteView text = SubView(r.bytes, at, length);
    uint64_t dxAt = at + ((uint64_t{length} + 1) & ~uint64_t{1});
    bool hasDx = text.size == length && length > 0 && ElementsFit(r, dxAt, length, 2) &&
                 r.size() == dxAt + 2 * uint64_t{length};
    // ETO_PDY asks for x and y pairs, which the 16-bit array cannot give: the
    // reference then lays the string out by the font's own advances.
    if (options & ETO_PDY) hasDx = false;
    // The platform draws only the options the 16-bit record can carry
    // (ETO_IGNORELANGUAGE among them: right-to-left text stays as it comes).
    options &= ETO_OPAQUE | ETO_CLIPPED | ETO_GLYPH_INDEX | ETO_RTLREADING | ETO_IGNORELANGUAGE;
    DrawText(p, x, y, options, hasRect ? &rect : nullptr, text, hasDx ? &r : nullptr, dxAt);
}

}  // namespace zeph::wmf
