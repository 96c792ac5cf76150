// WMF records that change DC state: save/restore, colours, modes, text
// settings, mapping and clipping.  Point parameters are stored y first.
#include "play/wmf_internal.h"

namespace zeph::wmf {

void Play_SAVEDC(Player &p, const RecordView &) { SaveDC(p.dc); }
// Negative values are relative to the current level, positive ones absolute.
void Play_RESTOREDC(Player &p, const RecordView &r) { RestoreDC(p.dc, ParamI(r, 0)); }

void Play_SETBKCOLOR(Player &p, const RecordView &r) { SetBkColor(p.dc, ParamU32(r, 0)); }
void Play_SETBKMODE(Player &p, const RecordView &r) { SetBkMode(p.dc, ParamU(r, 0)); }
void Play_SETTEXTCOLOR(Player &p, const RecordView &r) { SetTextColor(p.dc, ParamU32(r, 0)); }
void Play_SETROP2(Player &p, const RecordView &r) { SetROP2(p.dc, ParamU(r, 0)); }
// The relative/absolute mode changes nothing the 32-bit drawing functions
// look at; the record is accepted and ignored, as the platform does.
void Play_SETRELABS(Player &, const RecordView &) {}
void Play_SETPOLYFILLMODE(Player &p, const RecordView &r) { SetPolyFillMode(p.dc, ParamU(r, 0)); }
void Play_SETSTRETCHBLTMODE(Player &p, const RecordView &r) {
    SetStretchBltMode(p.dc, ParamU(r, 0));
}
// Writers store the alignment in one word or in two (the high word unused).
void Play_SETTEXTALIGN(Player &p, const RecordView &r) { SetTextAlign(p.dc, ParamU(r, 0)); }
void Play_SETTEXTCHAREXTRA(Player &p, const RecordView &r) {
    SetTextCharacterExtra(p.dc, ParamI(r, 0));
}
// BreakCount comes first, then BreakExtra.
void Play_SETTEXTJUSTIFICATION(Player &p, const RecordView &r) {
    SetTextJustification(p.dc, ParamI(r, 1), ParamI(r, 0));
}
void Play_SETMAPPERFLAGS(Player &p, const RecordView &r) { SetMapperFlags(p.dc, ParamU32(r, 0)); }
void Play_SETLAYOUT(Player &p, const RecordView &r) { SetLayout(p.dc, ParamU(r, 0)); }

void Play_SETMAPMODE(Player &p, const RecordView &r) { SetMapMode(p.dc, ParamU(r, 0)); }
void Play_SETWINDOWORG(Player &p, const RecordView &r) {
    SetWindowOrgEx(p.dc, ParamI(r, 1), ParamI(r, 0), nullptr);
}
void Play_SETWINDOWEXT(Player &p, const RecordView &r) {
    SetWindowExtEx(p.dc, ParamI(r, 1), ParamI(r, 0), nullptr);
}
void Play_SETVIEWPORTORG(Player &p, const RecordView &r) {
    SetViewportOrgEx(p.dc, ParamI(r, 1), ParamI(r, 0), nullptr);
}
void Play_SETVIEWPORTEXT(Player &p, const RecordView &r) {
    SetViewportExtEx(p.dc, ParamI(r, 1), ParamI(r, 0), nullptr);
}
void Play_OFFSETWINDOWORG(Player &p, const RecordView &r) {
    OffsetWindowOrgEx(p.dc, ParamI(r, 1), ParamI(r, 0), nullptr);
}
void Play_OFFSETVIEWPORTORG(Player &p, const RecordView &r) {
    OffsetViewportOrgEx(p.dc, ParamI(r, 1), ParamI(r, 0), nullptr);
}
// yDenom, yNum, xDenom, xNum.
void Play_SCALEWINDOWEXT(Player &p, const RecordView &r) {
    ScaleWindowExtEx(p.dc, ParamI(r, 3), ParamI(r, 2), ParamI(r, 1), ParamI(r, 0), nullptr);
}
void Play_SCALEVIEWPORTEXT(Player &p, const RecordView &r) {
    ScaleViewportExtEx(p.dc, ParamI(r, 3), ParamI(r, 2), ParamI(r, 1), ParamI(r, 0), nullptr);
}

// Rectangles are stored bottom, right, top, left.
void Play_INTERSECTCLIPRECT(Player &p, const RecordView &r) {
    IntersectClipRect(p.dc, ParamI(r, 3), ParamI(r, 2), ParamI(r, 1), ParamI(r, 0));
}
void Play_EXCLUDECLIPRECT(Player &p, const RecordView &r) {
    ExcludeClipRect(p.dc, ParamI(r, 3), ParamI(r, 2), ParamI(r, 1), ParamI(r, 0));
}
void Play_OFFSETCLIPRGN(Player &p, const RecordView &r) {
    OffsetClipRgn(p.dc, ParamI(r, 1), ParamI(r, 0));
}
// Index 0 selects no region, whatever slot 0 holds, as does an empty slot:
// clipping goes back to the whole surface.
void Play_SELECTCLIPREGION(Player &p, const RecordView &r) {
    uint16_t index = ParamU(r, 0);
    if (index >= p.objects.size() && index != 0) return;
    HGDIOBJ object = index ? p.objects[index] : nullptr;
    if (object && GetObjectType(object) != OBJ_REGION) return;
    SelectClipRgn(p.dc, static_cast<HRGN>(object));
}

}  // namespace zeph::wmf
