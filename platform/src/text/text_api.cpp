// The text entry points: logical fonts as GDI objects, their metrics, and
// text output (TextOut, ExtTextOut, PolyTextOut) laid out in device space and
// drawn as glyph masks in the text colour through the DC's clip.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "dc/dc.h"
#include "device/device.h"
#include "device/vector_page.h"
#include "raster/glyph.h"
#include "raster/paint.h"
#include "raster/polygon.h"
#include "raster/region.h"
#include "raster/surface.h"
#include "text/codepage.h"
#include "text/font_engine.h"
#include "text/text_shaping.h"
#include "util/work_budget.h"
#include "zephwin.h"

using namespace zeph;

namespace {

// Most characters one call draws; longer strings fail as the platform's
// would run out of memory (a metafile record cannot hold more anyway).
constexpr uint32_t kMaxTextLength = 1u << 20;

// Work a string costs the playback before any of it is drawn: looking its
// characters up, the same whether they land on the surface or not, and for
// text laid out in display order its levels, runs and shaping besides.
// Charged per code unit; a string the budget refuses is not drawn.
constexpr uint64_t kWorkPerTextUnit = 8;
constexpr uint64_t kWorkPerShapedUnit = 64;

constexpr double kPi = 3.14159265358979323846;

// A logical font placed on a DC: the realised font and the directions of
// its axes in device space.
struct PlacedFont {
    std::shared_ptr<RealizedFont> font;
    // Device vector of one pixel along the baseline and one pixel down the
    // font's vertical (ascent is up, against it).
    double bx = 1, by = 0, dx = 0, dy = 1;
    // Device vector by which the vertical alignment (TA_TOP, TA_BOTTOM)
    // moves the baseline per pixel of ascent or descent.
    double alignX = 0, alignY = 1;
    // Logical to device scale of dx values and char extra along the
    // baseline, and of vertical offsets.
    double scaleAlong = 1, scaleAcross = 1;
    // Baseline and vertical directions in logical units (GM_ADVANCED
    // offsets are transformed from logical space).
    bool advanced = false;
    // Upright text whose dx offsets still follow the transform (a
    // compatible-mode record under a turning playback transform).
    bool dxTransformed = false;
    bool escaped = false;  // turned by the font's escapement
    // Text of a compatible-mode record kept upright under a transform that
    // mirrors it (a y-up mapping): its vertical was turned back.
    bool keptUpright = false;
    double lbx = 1, lby = 0, ldx = 0, ldy = 1;
    // Advanced-mode text under a transform that is not one scale on both
    // axes (turned, or scaled unequally) advances by the hinted advances of
    // the font at its logical size, transformed to the device and rounded
    // up there: `logicalFont` is that font, and a logical pixel along the
    // baseline is `advanceScale` device pixels.
    std::shared_ptr<RealizedFont> logicalFont;
    double advanceScale = 1;
    // Device pixels per logical unit along the baseline.
    double logicalAlong = 1;
    // Advanced-mode text turned by its escapement under unequal axis
    // scales: the font at its logical size, whose ascent and descent place
    // the cell (the glyphs stay those of `font`).
    std::shared_ptr<RealizedFont> cellFont;
};

int32_t ClampScaled(double v) {
    if (!(v == v)) return 0;
    if (v > 1e9) return 1000000000;
    if (v < -1e9) return -1000000000;
    return static_cast<int32_t>(std::lround(v));
}

// Text whose baseline runs along an axis other than rightwards: turned by a
// quarter, a half or three quarters.
bool QuarterTurned(const PlacedFont &pf) {
    double bl = std::hypot(pf.bx, pf.by);
    if (!(bl > 0)) return false;
    double c = pf.bx / bl, sn = -pf.by / bl;
    return (std::fabs(c) < 1e-6 || std::fabs(sn) < 1e-6) && (!(c > 0.5) || pf.escaped);
}

// Compatible-mode text turned by an escapement that is not a quarter turn
// (quarter turns keep the rules of upright text).
bool TurnedCompatible(const PlacedFont &pf) {
    bool placedAsCompatible = !pf.advanced || (pf.escaped && !pf.logicalFont);
    return placedAsCompatible && std::fabs(pf.by) > 1e-6 && std::fabs(pf.bx) > 1e-6;
}

std::u16string FaceOf(const LOGFONTW &lf) {
    std::u16string face;
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) face += char16_t(lf.lfFaceName[i]);
    return face;
}

// What a logical font asks for before its size and transform: face, weight,
// style, decorations and whether its glyphs get grey levels.
FontRequest BaseRequest(const LOGFONTW &lf, const Surface *surface) {
    FontRequest request;
    request.query.face = FaceOf(lf);
    request.query.weight = lf.lfWeight;
    request.query.italic = lf.lfItalic != 0;
    request.query.charset = lf.lfCharSet;
    request.query.pitchAndFamily = lf.lfPitchAndFamily;
    request.underline = lf.lfUnderline != 0;
    request.strikeOut = lf.lfStrikeOut != 0;
    request.antialias = lf.lfQuality != NONANTIALIASED_QUALITY;
    // ANTIALIASED_QUALITY asks for no more than the default quality: the
    // face's gasp table still leaves the sizes it names aliased.
    if (surface && surface->bpp < 16) request.antialias = false;  // grey levels need true colour
    return request;
}

// The escapement's turn: its cosine and sine, and the baseline and vertical
// it gives in logical space (counter-clockwise as seen on the page, device
// y growing down).
struct Escapement {
    double c = 1, s = 0;
    int32_t tenths = 0;  // the turn, counterclockwise on the page, less its whole turns
    double lbx = 1, lby = 0, ldx = 0, ldy = 1;
};

Escapement EscapementOf(const LOGFONTW &lf, bool mirrorsTurn) {
    double theta = lf.lfEscapement * kPi / 1800.0;
    if (mirrorsTurn) theta = -theta;
    Escapement e;
    e.tenths = lf.lfEscapement % 3600;
    if (mirrorsTurn) e.tenths = -e.tenths;
    e.c = std::cos(theta);
    e.s = std::sin(theta);
    e.lbx = e.c;
    e.lby = -e.s;
    e.ldx = e.s;
    e.ldy = e.c;
    return e;
}

// How the transform takes a font to the device.
struct FontScales {
    double heightScale = 1, widthScale = 1;
    double lfWidthScale = 1;   // what the logical font's lfWidth is scaled by
    double baselineScale = 1;  // device pixels per logical unit along the baseline
    // Sized by its height on the device; otherwise glyphs of the logical
    // size are scaled as outlines.
    bool deviceSized = true;
    double u11 = 1, u12 = 0, u21 = 0, u22 = 1;  // device = U * (font x, font y), y down
};

// Advanced mode: the world and page transform apply to glyphs as to
// everything else (rotation, shear and mirroring included).  False when the
// transform flattens the baseline or the vertical.
bool PlaceAdvanced(const DeviceContext &dc, const Affine &t, const LOGFONTW &lf, const Escapement &e,
                   FontRequest *request, PlacedFont *p, FontScales *f) {
    double Bx = t.m11 * e.lbx + t.m21 * e.lby, By = t.m12 * e.lbx + t.m22 * e.lby;
    double Dx = t.m11 * e.ldx + t.m21 * e.ldy, Dy = t.m12 * e.ldx + t.m22 * e.ldy;
    double bl = std::hypot(Bx, By), dl = std::hypot(Dx, Dy);
    if (!(bl > 0) || !(dl > 0)) return false;
    // Advanced-mode text is mirrored with a transform that mirrors.  Text
    // of a compatible-mode record is turned but not mirrored: it stays
    // upright on the baseline's left-hand side (a flipped axis, as an
    // EMF's frame often has, leaves it readable).
    if (Bx * Dy - By * Dx < 0 && dc.compatibleText) {
        Dx = -By * dl / bl;
        Dy = Bx * dl / bl;
        p->keptUpright = true;
    }
    // Text of a compatible-mode record is sized by the vertical scale, as
    // compatible mode sizes it, whichever way its escapement turns it.
    f->heightScale = dc.compatibleText && t.IsScaleTranslate() ? std::fabs(t.m22) : dl;
    f->widthScale = bl;
    f->baselineScale = bl;
    // lfWidth of a compatible-mode record goes by the vertical scale too,
    // as compatible mode scales it.
    f->lfWidthScale = dc.compatibleText && t.IsScaleTranslate() ? std::fabs(t.m22) : bl;
    p->logicalAlong = bl;
    // A transform that is not one scale on both axes leaves advanced-mode
    // glyphs at their logical size, transformed as outlines: their grey
    // levels come from the gasp entry of that size, not of the size the
    // transform gives them.
    bool uniform = t.m12 == 0 && t.m21 == 0 && std::fabs(t.m11 - t.m22) <= 1e-7 * std::fabs(t.m22);
    f->deviceSized = uniform || dc.compatibleText;
    if (!f->deviceSized) {
        request->gaspHeight = request->hintHeight = lf.lfHeight;
        request->hintScale = dl;
    }
    // Glyphs are realised at the vertical scale; a different horizontal
    // scale stretches them unless lfWidth fixes the width.  Text of a
    // compatible-mode record keeps the face's own proportions there, as
    // compatible mode draws it.
    double along = lf.lfWidth != 0 || dc.compatibleText ? bl : dl;
    f->u11 = Bx / along; f->u21 = By / along;
    f->u12 = Dx / dl;    f->u22 = Dy / dl;
    p->advanced = true;
    p->lbx = e.lbx; p->lby = e.lby; p->ldx = e.ldx; p->ldy = e.ldy;
    p->scaleAlong = 1;
    p->scaleAcross = 1;
    p->bx = f->u11; p->by = f->u21; p->dx = f->u12; p->dy = f->u22;
    // Without escapement the cell's top and bottom are found straight
    // down the page from the baseline, whichever way the transform turns
    // or mirrors the glyphs, by the ascent or descent shrunk by the cube
    // of the cosine of the turn: nothing at a quarter turn.  The
    // reference platform places advanced-mode text so.
    if (!dc.compatibleText && lf.lfEscapement == 0) {
        double cosTurn = std::fabs(f->u22);
        p->alignX = 0;
        p->alignY = cosTurn * cosTurn * cosTurn;
    } else if (!dc.compatibleText) {
        // Escaped text: the escapement's own vertical, on the page.
        p->alignX = e.s;
        p->alignY = e.c;
    } else {
        p->alignX = f->u12;
        p->alignY = f->u22;
    }
    return true;
}

// Compatible mode scales the font with the mapping but never turns or
// mirrors it: glyphs stay upright apart from their escapement.
void PlaceCompatible(const DeviceContext &dc, const Affine &t, const LOGFONTW &lf,
                     const Escapement &e, PlacedFont *p, FontScales *f) {
    f->heightScale = std::fabs(t.m22);
    f->widthScale = std::fabs(t.m11);
    // lfWidth goes by the vertical scale too: under unequal axis scales
    // the glyphs keep the proportions they have at 1:1.
    f->lfWidthScale = f->heightScale;
    f->u11 = e.c; f->u12 = e.s; f->u21 = -e.s; f->u22 = e.c;
    p->bx = e.c; p->by = -e.s; p->dx = e.s; p->dy = e.c;
    p->alignX = e.s; p->alignY = e.c;
    if (dc.s.graphicsMode == GM_ADVANCED) {
        // The offsets a dx array gives are logical, and the playback
        // transform turns them: upright glyphs step along its baseline.
        p->dxTransformed = true;
        p->lbx = e.lbx; p->lby = e.lby; p->ldx = e.ldx; p->ldy = e.ldy;
    }
    // Under a turning transform (a compatible-mode record played under
    // it) the cell's top and bottom move down the page by the ascent or
    // descent times the square of the cosine of the turn.
    double turnScale = std::hypot(t.m21, t.m22);
    if (lf.lfEscapement == 0 && turnScale > 0 && t.m21 != 0) {
        double cosTurn = std::fabs(t.m22) / turnScale;
        p->alignY = cosTurn * cosTurn;
    }
    // A baseline turned upright (90 or 270 degrees) runs along the
    // mapping's y axis: dx sums and extras are scaled by its vertical scale.
    p->scaleAlong = std::fabs(e.s) > 1 - 1e-9 ? f->heightScale : f->widthScale;
    p->logicalAlong = p->scaleAlong;
    p->scaleAcross = f->heightScale;
}

// A logical height or width on the device: scaled and cut to whole pixels
// (not rounded: 48 units at 0.64 make a 30-pixel em), at least 1.
// Compatible mode scales by the mapping as the platform keeps it, in single
// precision: 400 units at 0.08 make a 31-pixel em.
int32_t ScaledFontSize(LONG v, double scale, bool singlePrecision) {
    if (singlePrecision) {
        double d = std::fabs(double(v)) * double(static_cast<float>(scale));
        return std::max(1, ClampScaled(std::floor(std::min(d, 1e9))));
    }
    double d = std::fabs(double(v)) * scale;
    return std::max(1, ClampScaled(std::floor(std::min(d, 1e9) + 1e-4)));
}

// The request's size on the device and the transform of its glyphs.
void SizeRequest(const LOGFONTW &lf, const FontScales &f, bool singlePrecision, FontRequest *request) {
    if (lf.lfHeight != 0) {
        int32_t hd = ScaledFontSize(lf.lfHeight, f.heightScale, singlePrecision);
        request->height = lf.lfHeight < 0 ? -hd : hd;
        // A font sized on the device whose height comes out below a pixel
        // is height 0, the default size.
        if (f.deviceSized && std::fabs(double(lf.lfHeight)) * f.heightScale + 1e-4 < 1) request->height = 0;
    }
    if (lf.lfWidth != 0) request->width = ScaledFontSize(lf.lfWidth, f.lfWidthScale, singlePrecision);
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
    if (near(f.u11, 1) && near(f.u12, 0) && near(f.u21, 0) && near(f.u22, 1)) {
        request->m11 = 1; request->m12 = 0; request->m21 = 0; request->m22 = 1;
    } else {
        request->m11 = f.u11; request->m12 = f.u12; request->m21 = f.u21; request->m22 = f.u22;
    }
}

// The font at its logical size, untransformed, whose hinted advances
// advanced-mode text under a transform that is not one scale on both axes
// steps by.
std::shared_ptr<RealizedFont> LogicalSizeFont(const FontRequest &request, const LOGFONTW &lf) {
    FontRequest logical = request;
    logical.height = lf.lfHeight < 0 ? -ScaledFontSize(lf.lfHeight, 1, false) : ScaledFontSize(lf.lfHeight, 1, false);
    logical.m11 = 1; logical.m12 = 0; logical.m21 = 0; logical.m22 = 1;
    logical.turn = 0;
    logical.gaspHeight = logical.hintHeight = 0;
    logical.underline = logical.strikeOut = false;
    return RealizeFont(logical);
}

bool PlaceFontOf(DeviceContext &dc, const LOGFONTW &lf, PlacedFont *out) {
    const Affine &t = DcToDevice(dc);
    FontRequest request = BaseRequest(lf, DcSurface(dc));
    // Text of a compatible-mode record under a playback transform that
    // turns it or runs its baseline leftwards is laid out as in a
    // compatible-mode DC: the transform's scale on each axis sizes it, and
    // it is neither turned nor mirrored.  (Under scales alone, a flipped y
    // axis included, both ways agree but for rounding, and the advanced
    // way's rounding is the reference platform's there.)
    const bool turnsCompatible = t.m12 != 0 || t.m21 != 0 || t.m11 < 0;
    const bool advancedText = dc.s.graphicsMode == GM_ADVANCED && (!dc.compatibleText || !turnsCompatible);
    // In compatible mode a mapping that mirrors one axis (y up, as in the
    // metric modes) turns the escapement the other way on the page.
    Escapement e = EscapementOf(lf, !advancedText && t.m11 * t.m22 < 0);
    PlacedFont p;
    p.escaped = lf.lfEscapement != 0;
    FontScales f;
    if (advancedText) {
        if (!PlaceAdvanced(dc, t, lf, e, &request, &p, &f)) return false;
    } else {
        PlaceCompatible(dc, t, lf, e, &p, &f);
    }
    SizeRequest(lf, f, !advancedText, &request);
    if (e.tenths % 3600 != 0) {
        // The glyphs turn as the rest of the transform turned by the
        // escapement in fixed point (see FontRequest::turn).  The rest is
        // the glyphs' transform with the turn taken back out of it, on
        // the side of the page the turn runs: mirroring transforms that
        // keep the glyphs upright turn them the other way.  A
        // compatible-mode record under scales alone keeps no rest: its
        // glyphs and cell are the upright ones turned by the escapement,
        // however unequal the scales (1.3 x 1.1 draws the glyphs of
        // 1.1 x 1.1), though its baseline runs where the scales take it.
        FontRequest rest = request;
        PlacedFont p0;
        FontScales f0;
        if (advancedText ? PlaceAdvanced(dc, t, lf, Escapement{}, &rest, &p0, &f0)
                         : (PlaceCompatible(dc, t, lf, Escapement{}, &p0, &f0), true)) {
            const bool turnedOnly = dc.compatibleText && t.IsScaleTranslate();
            double best = 0;
            for (int way : {1, -1}) {
                // Device matrices act on (font x, font y); the turn is
                // [c s; -s c] with y down, its inverse the transpose.
                const double c = e.c, sn = way * e.s;
                const double r11 = f.u11 * c + f.u12 * sn, r12 = -f.u11 * sn + f.u12 * c;
                const double r21 = f.u21 * c + f.u22 * sn, r22 = -f.u21 * sn + f.u22 * c;
                const double off = std::fabs(r11 - f0.u11) + std::fabs(r12 - f0.u12) + std::fabs(r21 - f0.u21) +
                                   std::fabs(r22 - f0.u22);
                if (way == 1 || off < best) {
                    best = off;
                    request.turn = way * (e.tenths % 3600);
                    request.r11 = turnedOnly ? f0.u11 : r11;
                    request.r12 = turnedOnly ? f0.u12 : r12;
                    request.r21 = turnedOnly ? f0.u21 : r21;
                    request.r22 = turnedOnly ? f0.u22 : r22;
                    // Its cell is the upright cell turned so too: the top
                    // and bottom lie along the escapement's own vertical.
                    if (turnedOnly) {
                        p.alignX = way * e.s;
                        p.alignY = e.c;
                    }
                }
            }
        }
    }
    p.font = RealizeFont(request);
    if (!p.font) return false;
    if (!f.deviceSized && IsRasterFont(*p.font)) {
        // Under a transform that is not one scale on both axes a raster
        // face takes its strike for the logical height and draws it as it
        // is: the transform sizes neither its glyphs nor its advances.
        FontRequest logical = request;
        logical.height = lf.lfHeight < 0 ? -ScaledFontSize(lf.lfHeight, 1, false)
                                         : lf.lfHeight > 0 ? ScaledFontSize(lf.lfHeight, 1, false) : 0;
        p.font = RealizeFont(logical);
        if (!p.font) return false;
        const double bl = std::hypot(p.bx, p.by);
        if (bl > 0) p.bx /= bl, p.by /= bl;
    }
    if (p.escaped && IsRasterFont(*p.font)) {
        // A raster font ignores the escapement: its text runs upright.
        LOGFONTW upright = lf;
        upright.lfEscapement = upright.lfOrientation = 0;
        return PlaceFontOf(dc, upright, out);
    }
    if (!f.deviceSized && lf.lfWidth == 0 && lf.lfHeight != 0 && lf.lfEscapement == 0 && !IsRasterFont(*p.font)) {
        p.logicalFont = LogicalSizeFont(request, lf);
        p.advanceScale = f.baselineScale;
    }
    if (!f.deviceSized && advancedText && p.escaped && lf.lfWidth == 0 && lf.lfHeight != 0 && t.IsScaleTranslate())
        p.cellFont = LogicalSizeFont(request, lf);
    *out = p;
    return true;
}

bool PlaceFont(DeviceContext &dc, PlacedFont *out) {
    std::shared_ptr<FontObject> fo = dc.s.font;
    return fo && PlaceFontOf(dc, fo->font, out);
}

// One character of a string to draw: its glyph and the byte (or unit) index
// its dx entry is read from.
struct TextChar {
    uint32_t glyph = 0;
    uint32_t source = 0;
    uint32_t codePoint = 0;  // 0 for glyph indices
    bool isBreak = false;
};

// Offsets of the glyph origins from the start of the string in device
// pixels, and the total advance.
struct Layout {
    std::vector<double> ox, oy;
    double endX = 0, endY = 0;
    // The advance unrounded, by which the current position moves.
    double advanceX = 0, advanceY = 0;
};

// A logical offset on the device as the platform takes it: the logical
// origin and the point that far from it, each mapped and rounded to a
// pixel, and the difference of the two.  Where the mapping puts the
// logical origin (not the reference point) decides the rounding.
void DeviceOffset(const Affine &t, double lx, double ly, bool whole, double *dx, double *dy) {
    DPoint v = Apply(t, lx, ly), o = Apply(t, 0, 0);
    if (!whole) {
        *dx = v.x - o.x;
        *dy = v.y - o.y;
        return;
    }
    *dx = double(RoundCoord(v.x)) - RoundCoord(o.x);
    *dy = double(RoundCoord(v.y)) - RoundCoord(o.y);
}

// Advanced-mode text without escapement takes the offsets of its dx array
// in whole pixels (see DeviceOffset).
bool WholeDxOffsets(const PlacedFont &pf) { return pf.advanced && !pf.escaped; }

// Compatible-mode text on an unturned baseline takes a logical distance
// along it the same way: the device columns of the logical origin and of
// the point that far along x, each rounded (72 units at a scale of 0.3003
// are 21 pixels where the mapping puts the origin at -38.14, not 22).
// Elsewhere the distance is scaled and rounded.
double CompatibleAlong(DeviceContext &dc, const PlacedFont &pf, double along) {
    const Affine &t = DcToDevice(dc);
    if (pf.escaped || !t.IsScaleTranslate() || !(t.m11 > 0) || std::fabs(pf.scaleAlong - t.m11) > 1e-9 * t.m11)
        return std::round(along * pf.scaleAlong);
    return double(RoundCoord(t.m11 * along + t.dx)) - RoundCoord(t.dx);
}

// Escaped advanced-mode text takes the offsets of its dx array as points
// less the logical origin mapped and rounded: the exact offset plus the
// fraction of a pixel the transform's translation leaves on each axis, so
// that every glyph's place carries that fraction before it is rounded.
// Text kept upright under a mirroring transform takes the vertical
// fraction the other way.
bool FractionDxOffsets(const PlacedFont &pf, const Affine &t, double *fx, double *fy) {
    if (!pf.advanced || !pf.escaped) return false;
    DPoint o = Apply(t, 0, 0);
    *fx = o.x - RoundCoord(o.x);
    *fy = o.y - RoundCoord(o.y);
    if (pf.keptUpright) *fy = -*fy;
    return true;
}

Layout LayOut(DeviceContext &dc, const PlacedFont &pf, const std::vector<TextChar> &chars,
              const INT *dxArray, size_t dxCount, bool pdy, bool drawing) {
    Layout l;
    size_t n = chars.size();
    l.ox.resize(n);
    l.oy.resize(n);
    RealizedFont &font = *pf.font;
    // The DC's character extra and the break extra of SetTextJustification
    // (spread over the break characters) widen every advance, dx or not.
    int32_t extra = ClampScaled(dc.s.charExtra * pf.scaleAlong);
    // A negative break extra widens the breaks too, by one pixel less than
    // its size (-3 spreads 2 pixels), as the reference platform draws it;
    // strings with a dx array ignore the justification.
    int32_t breakExtra = dc.s.breakExtra < 0 ? -(dc.s.breakExtra + 1) : dc.s.breakExtra;
    int32_t breakTotal = dxArray ? 0 : ClampScaled(breakExtra * pf.scaleAlong);
    int32_t breaks = dc.s.breakCount > 0 ? dc.s.breakCount : 0;
    int32_t breaksSeen = 0;
    auto extraOf = [&](size_t i) {
        int32_t e = extra;
        if (chars[i].isBreak && breaks > 0 && breakTotal != 0) {
            int32_t share = breakTotal / breaks;
            if (breaksSeen < std::abs(breakTotal % breaks)) share += breakTotal < 0 ? -1 : 1;
            ++breaksSeen;
            e += share;
        }
        return e;
    };
    if (!dxArray && pf.escaped && QuarterTurned(pf) && !pf.logicalFont && extra == 0 && !(breakTotal != 0 && breaks > 0) &&
        pf.logicalAlong > 0) {
        // Text turned by quarter turns (a full turn among them) steps by
        // logical distances: the metric advances summed on the device, each
        // sum taken back to whole logical units (halves up) and laid out as
        // a dx array.
        std::vector<TextChar> own(chars);
        std::vector<INT> dx(n);
        double sum = 0;
        int32_t previous = 0;
        for (size_t i = 0; i < n; ++i) {
            own[i].source = uint32_t(i);
            sum += AdvanceOf(font, chars[i].glyph);
            int32_t logical = ClampScaled(std::floor(sum / pf.logicalAlong + 0.5));
            dx[i] = logical - previous;
            previous = logical;
        }
        return LayOut(dc, pf, own, dx.data(), n, false, drawing);
    }
    if (dxArray) {
        // dx values are logical distances between character origins; they
        // are summed before scaling so that rounding does not accumulate.
        double along = 0, across = 0;
        size_t step = pdy ? 2 : 1;
        double fracX = 0, fracY = 0;
        const bool fraction = FractionDxOffsets(pf, DcToDevice(dc), &fracX, &fracY);
        for (size_t i = 0; i < n; ++i) {
            double ax, ay;
            if (pf.advanced || pf.dxTransformed) {
                DeviceOffset(DcToDevice(dc), along * pf.lbx - across * pf.ldx, along * pf.lby - across * pf.ldy,
                             WholeDxOffsets(pf), &ax, &ay);
                ax += fracX;
                ay += fracY;
            } else {
                double a = CompatibleAlong(dc, pf, along), c = std::round(across * pf.scaleAcross);
                ax = a * pf.bx - c * pf.dx;
                ay = a * pf.by - c * pf.dy;
            }
            l.ox[i] = ax;
            l.oy[i] = ay;
            // A character's advance is the sum of the entries of its bytes.
            uint32_t first = chars[i].source;
            uint32_t last = i + 1 < n ? chars[i + 1].source : uint32_t(dxCount / step);
            for (uint32_t b = first; b < last && b * step < dxCount; ++b) {
                along += dxArray[b * step];
                if (pdy && b * step + 1 < dxCount) across += dxArray[b * step + 1];
            }
            // Extras are device pixels; bring them to logical units.
            double e = extraOf(i);
            if (e != 0) along += pf.advanced ? e : e / (pf.scaleAlong > 0 ? pf.scaleAlong : 1);
        }
        if (pf.advanced || pf.dxTransformed) {
            double lx = along * pf.lbx - across * pf.ldx, ly = along * pf.lby - across * pf.ldy;
            DeviceOffset(DcToDevice(dc), lx, ly, WholeDxOffsets(pf), &l.endX, &l.endY);
            DeviceOffset(DcToDevice(dc), lx, ly, false, &l.advanceX, &l.advanceY);
            if (fraction) {
                // The extent that right and centred alignment move by: the
                // end with the fraction, in whole pixels.
                l.endX = RoundCoord(l.endX + fracX);
                l.endY = RoundCoord(l.endY + fracY);
            }
        } else {
            double a = CompatibleAlong(dc, pf, along), c = std::round(across * pf.scaleAcross);
            l.endX = l.advanceX = a * pf.bx - c * pf.dx;
            l.endY = l.advanceY = a * pf.by - c * pf.dy;
        }
        return l;
    }
    // Glyphs are placed by the advances they are drawn with; alignment and
    // extents use the metric advances.  The two differ only for aliased
    // sizes, whose hinting moves advances by a pixel here and there (the
    // reference platform places and measures exactly so).  With extra
    // spacing the metric advances place the glyphs too.
    bool spaced = extra != 0 || (breakTotal != 0 && breaks > 0);
    // Turned text of compatible mode is placed by the metric advances too,
    // and so is any text turned by a quarter, a half or three quarters.
    bool turned = TurnedCompatible(pf) || QuarterTurned(pf);
    double pos = 0, width = 0;
    double accX = 0, accY = 0, wX = 0, wY = 0;
    for (size_t i = 0; i < n; ++i) {
        l.ox[i] = pos * pf.bx + accX;
        l.oy[i] = pos * pf.by + accY;
        double extraHere = extraOf(i);
        if (pf.logicalFont) {
            // The logical advance turned onto the baseline on the device,
            // each component rounded up as seen with y up: right and up.
            RealizedFont &lf = *pf.logicalFont;
            double bl = std::hypot(pf.bx, pf.by);
            double ux = bl > 0 ? pf.bx / bl : 1, uy = bl > 0 ? pf.by / bl : 0;
            auto right = [](double v) { return std::ceil(v - 1e-6); };
            auto up = [](double v) { return std::floor(v + 1e-6); };  // device y grows down
            int32_t metric = AdvanceOf(lf, chars[i].glyph);
            int32_t drawn = drawing && !spaced ? GlyphOf(lf, chars[i].glyph)->advance : metric;
            accX += right(drawn * pf.advanceScale * ux);
            accY += up(drawn * pf.advanceScale * uy);
            wX += right(metric * pf.advanceScale * ux);
            wY += up(metric * pf.advanceScale * uy);
            pos += extraHere;
            width += extraHere;
            continue;
        }
        int32_t metric = AdvanceOf(font, chars[i].glyph);
        pos += (drawing && !spaced && !turned ? GlyphOf(font, chars[i].glyph)->advance : metric) + extraHere;
        width += metric + extraHere;
    }
    pos = width;
    l.endX = l.advanceX = pos * pf.bx + wX;
    l.endY = l.advanceY = pos * pf.by + wY;
    return l;
}

// Fills a parallelogram given by a corner and two edge vectors (device).
void FillQuad(const RasterTarget &t, double x, double y, double ax, double ay, double cx, double cy,
              const Paint &paint) {
    if (std::fabs(ay) < 1e-9 && std::fabs(cx) < 1e-9) {
        IRect r{RoundCoord(std::min(x, x + ax)), RoundCoord(std::min(y, y + cy)),
                RoundCoord(std::max(x, x + ax)), RoundCoord(std::max(y, y + cy))};
        TargetDevices(t).FillRectangle(r, paint);
        return;
    }
    IPoint pts[4] = {{RoundCoord(x), RoundCoord(y)},
                     {RoundCoord(x + ax), RoundCoord(y + ay)},
                     {RoundCoord(x + ax + cx), RoundCoord(y + ay + cy)},
                     {RoundCoord(x + cx), RoundCoord(y + cy)}};
    size_t count = 4;
    TargetDevices(t).FillPolygons(pts, &count, 1, FillRule::kWinding, paint);
}

bool NormalizedDeviceRect(DeviceContext &dc, const RECT &r, IRect *out) {
    DPoint a = DcTransform(dc, r.left, r.top), b = DcTransform(dc, r.right, r.bottom);
    IRect d{RoundCoord(std::min(a.x, b.x)), RoundCoord(std::min(a.y, b.y)),
            RoundCoord(std::max(a.x, b.x)), RoundCoord(std::max(a.y, b.y))};
    if (dc.s.graphicsMode == GM_ADVANCED && !DcToDevice(dc).IsScaleTranslate()) {
        // A turned rectangle: its bounds (the platform clips to the turned
        // shape; no picture seen so far depends on the difference).
        DPoint c = DcTransform(dc, r.right, r.top), e = DcTransform(dc, r.left, r.bottom);
        d.left = RoundCoord(std::min({a.x, b.x, c.x, e.x}));
        d.right = RoundCoord(std::max({a.x, b.x, c.x, e.x}));
        d.top = RoundCoord(std::min({a.y, b.y, c.y, e.y}));
        d.bottom = RoundCoord(std::max({a.y, b.y, c.y, e.y}));
    }
    *out = d;
    return true;
}

// The core of ExtTextOut on characters already turned into glyphs.
void AppendUtf8(uint32_t cp, std::string *out) {
    // A lone surrogate or a value past Unicode stands for no character.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// What a device that draws outlines needs of a glyph run: the face, its
// em on the device, the glyphs at their origins and the characters they
// stand for.  Glyphs of a fallback face leave the face out (such a device
// then leaves them to the raster's pixels).
void DescribeGlyphs(RealizedFont &font, const std::vector<TextChar> &chars, const std::vector<IPoint> &origins,
                    PageGlyphRun *run) {
    FontOutline outline = OutlineOf(font);
    run->index = outline.index;
    run->bold = outline.bold;
    run->xx = outline.xx;
    run->yx = outline.yx;
    run->xy = outline.xy;
    run->yy = outline.yy;
    const uint32_t count = GlyphCountOf(font);
    bool text = true;
    for (size_t i = 0; i < chars.size(); ++i) {
        uint32_t g = chars[i].glyph;
        if (g & kFallbackGlyph) return;
        run->glyphs.push_back(g < count ? g : 0);
        run->origins.push_back(DevPoint{double(origins[i].x), double(origins[i].y)});
        text = text && chars[i].codePoint != 0;
        if (text) AppendUtf8(chars[i].codePoint, &run->utf8);
    }
    if (!text) run->utf8.clear();
    run->file = outline.file;
}

// How far the top (ascent) or bottom (descent) of the cell lies from the
// baseline on the device under a mapping that scales the vertical axis: a
// whole number of logical units mapped back as the difference of two points,
// each rounded to a pixel (the origin and the point that many units further
// along logical y, whichever way that runs on the device).  Compatible-mode
// text takes its device ascent to logical units as the text metrics report
// it: 14 pixels under a scale of 1.34 are 10 units, 13 pixels on the device;
// 11 pixels at 1.2975 are 8 units, 10 or 11 pixels by where the mapping puts
// the logical origin.  Advanced-mode text drawn from the font at its logical
// size takes that font's own ascent or descent, and so does advanced-mode
// text turned by a quarter or a half turn under unequal axis scales.
double CellOffset(DeviceContext &dc, const PlacedFont &pf, int32_t pixels, bool ascent) {
    const Affine &t = DcToDevice(dc);
    const bool wholeTurn = (std::fabs(pf.alignY) < 1e-9 && std::fabs(std::fabs(pf.alignX) - 1) < 1e-9) ||
                           (std::fabs(pf.alignX) < 1e-9 && std::fabs(std::fabs(pf.alignY) - 1) < 1e-9);
    // Compatible-mode text turned by a quarter or a half turn takes the
    // round trip of upright text, by the vertical scale and origin, and
    // turns the result with the escapement: 13 pixels of ascent at 1.3524
    // are 10 units, 14 pixels, across a baseline turned upright too.
    // Advanced-mode text turned so maps the ascent or descent of the font
    // at its logical size the same way, by the vertical scale whichever
    // way the offset then points.
    bool turnedWhole = pf.escaped && wholeTurn &&
                       ((!pf.logicalFont && (dc.s.graphicsMode != GM_ADVANCED || dc.compatibleText)) || pf.cellFont);
    if (!t.IsScaleTranslate() || (pf.escaped && !turnedWhole) || (!pf.escaped && std::fabs(pf.alignX) > 1e-9))
        return pixels;
    double s = std::fabs(t.m22);
    if (!(s > 0)) return pixels;
    double units;
    if (pf.logicalFont || (pf.escaped && pf.cellFont)) {
        // The font at its logical size: its own ascent or descent, mapped.
        const FontMetrics &lm = MetricsOf(pf.logicalFont ? *pf.logicalFont : *pf.cellFont);
        units = ascent ? lm.ascent : lm.descent;
    } else if (dc.s.graphicsMode != GM_ADVANCED || dc.compatibleText) {
        if (s == 1) return pixels;
        units = std::floor(pixels / s + 0.5);
    } else {
        return pixels;
    }
    return std::abs(RoundCoord(t.m22 * units + t.dy) - RoundCoord(t.dy));
}

BOOL DrawChars(DeviceContext &dc, int x, int y, UINT options, const RECT *rect,
               const std::vector<TextChar> &chars, const INT *dxArray, size_t dxCount) {
    PlacedFont pf;
    if (!PlaceFont(dc, &pf)) return FALSE;
    const FontMetrics &m = MetricsOf(*pf.font);
    RasterTarget target = DcTarget(dc);
    const Surface *surface = target.surface;

    Region clip;
    bool haveClip = surface != nullptr;
    if (haveClip) clip = *target.clip;
    IRect devRect{};
    bool haveRect = rect && NormalizedDeviceRect(dc, *rect, &devRect);
    if (haveClip && haveRect && (options & ETO_CLIPPED))
        clip = CombineRegions(clip, RectRegion(devRect), RegionOp::kAnd);
    RasterTarget clipped{surface, &clip};

    if (surface && haveRect && (options & ETO_OPAQUE)) {
        // The opaque rectangle is filled whatever the background mode.
        Paint bk = SolidPaint(*surface, DcResolveColor(dc, dc.s.bkColor), R2_COPYPEN);
        TargetDevices(target).FillRectangle(devRect, bk);
    }
    if (chars.empty()) return TRUE;

    Layout l = LayOut(dc, pf, chars, dxArray, dxCount, (options & ETO_PDY) != 0, surface != nullptr);

    // The reference point: the current position with TA_UPDATECP.
    UINT align = dc.s.textAlign;
    bool updateCp = (align & TA_UPDATECP) != 0;
    double rx, ry;
    if (updateCp) {
        DPoint p = DcTransform(dc, dc.s.curPos.x, dc.s.curPos.y);
        rx = RoundCoord(p.x);
        ry = RoundCoord(p.y);
    } else {
        POINT p = DcToDevicePoint(dc, x, y);
        rx = p.x;
        ry = p.y;
    }
    // Horizontal alignment moves the start along the baseline by the
    // extent in whole device pixels (a dx array's logical sum scaled and
    // rounded), or half of it cut toward zero.  Turned text of a
    // compatible-mode DC cuts its extent toward zero on each axis, as it
    // does the offsets of its glyphs (escaped text of EMF records keeps it).
    double sx = rx, sy = ry;
    const bool turnedExtent = !pf.advanced && TurnedCompatible(pf);
    const double extentX = turnedExtent ? std::trunc(l.endX) : l.endX;
    const double extentY = turnedExtent ? std::trunc(l.endY) : l.endY;
    switch (align & TA_CENTER) {
    case TA_RIGHT: sx -= extentX; sy -= extentY; break;
    case TA_CENTER:
        sx -= std::trunc(RoundCoord(extentX) / 2.0);
        sy -= std::trunc(RoundCoord(extentY) / 2.0);
        break;
    default: break;
    }
    // Vertical alignment: the reference point is the top of the cell, the
    // baseline, or the bottom of the cell.  The bit pattern that is none of
    // the three (0x10) leaves the baseline there, as TA_BASELINE does.
    double down = 0;
    switch (align & TA_BASELINE) {
    case TA_TOP: down = CellOffset(dc, pf, m.ascent, true); break;
    case TA_BOTTOM: down = -CellOffset(dc, pf, m.descent, false); break;
    default: down = 0; break;
    }
    double alignX = down * pf.alignX, alignY = down * pf.alignY;
    // Text turned by a quarter, a half or three quarters moves by the
    // ascent or descent along its vertical and by nothing across it, where
    // the sine or cosine of the turn leaves a trace below a pixel: the
    // start with that trace is cut toward zero, so a trace that points up
    // or left moves text on the page a whole pixel that way, and one that
    // points down or right moves text starting left of or above the page
    // a whole pixel that way.  Text on its baseline (TA_BASELINE) has no
    // such offset and stays put.
    if (QuarterTurned(pf)) {
        auto whole = [](double v, double start) {
            if (std::fabs(v) >= 1e-6) return std::floor(v + 0.5);
            if (v < 0) return start > 0 ? -1.0 : 0.0;
            return v > 0 && start < 0 ? 1.0 : 0.0;
        };
        alignX = whole(alignX, sx);
        alignY = whole(alignY, sy);
    }
    double baseX = sx + alignX, baseY = sy + alignY;

    if (surface) {
        if (dc.s.bkMode == OPAQUE) {
            // The cells behind the text, from the ascent to the descent.
            // Turned text gets an upright box instead, from the start of its
            // baseline across the horizontal part of its advance (none when
            // that runs leftwards or straight up): what the reference
            // platform draws, where Windows fills the turned cells.
            Paint bk = SolidPaint(*surface, DcResolveColor(dc, dc.s.bkColor), R2_COPYPEN);
            bool upright = pf.bx > 0 && std::fabs(pf.by) < 1e-9 && std::fabs(pf.dx) < 1e-9 && pf.dy > 0;
            if (upright) {
                double tx = baseX - m.ascent * pf.dx, ty = baseY - m.ascent * pf.dy;
                FillQuad(clipped, tx, ty, l.endX, l.endY, m.height * pf.dx, m.height * pf.dy, bk);
            } else if (l.endX > 0) {
                IRect box{RoundCoord(baseX), RoundCoord(baseY - m.ascent), RoundCoord(baseX + l.endX),
                          RoundCoord(baseY + m.descent)};
                TargetDevices(clipped).FillRectangle(box, bk);
            }
        }
        uint32_t rgb = DcResolveColor(dc, dc.s.textColor);
        const bool turned = TurnedCompatible(pf);
        std::vector<IPoint> origins(chars.size());
        for (size_t i = 0; i < chars.size(); ++i) {
            // In compatible mode the offset of a glyph from the start of
            // turned text is cut toward zero on each axis, and the start's
            // offset from the reference point by the ascent or descent
            // (TA_TOP, TA_BOTTOM) is taken down to whole pixels, as the
            // reference places them.
            if (turned) {
                origins[i].x = RoundCoord(sx) + ClampScaled(std::floor(alignX)) + ClampScaled(std::trunc(l.ox[i]));
                origins[i].y = RoundCoord(sy) + ClampScaled(std::floor(alignY)) + ClampScaled(std::trunc(l.oy[i]));
            } else {
                origins[i].x = RoundCoord(baseX + l.ox[i]);
                origins[i].y = RoundCoord(baseY + l.oy[i]);
            }
        }
        std::vector<std::shared_ptr<const GlyphImage>> images(chars.size());
        PageGlyphRun run;
        run.rgb = rgb;
        run.blend = BlendTextPixel;
        run.aliased = !RequestOf(*pf.font).antialias;
        run.masks.resize(chars.size());
        for (size_t i = 0; i < chars.size(); ++i) {
            images[i] = GlyphOf(*pf.font, chars[i].glyph);
            const GlyphImage &g = *images[i];
            run.masks[i] = GlyphMask{g.levels.data(), g.width, g.height, int64_t{origins[i].x} + g.left,
                                     int64_t{origins[i].y} - g.top,
                                     g.rowSpans.size() == 2 * size_t(std::max(g.height, 0)) ? g.rowSpans.data() : nullptr};
        }
        if (PageOf(surface)) DescribeGlyphs(*pf.font, chars, origins, &run);
        TargetDevices(clipped).GlyphRun(run);
        Paint fg = SolidPaint(*surface, rgb, R2_COPYPEN);
        auto line = [&](int32_t position, int32_t size) {
            // position: above the baseline; the line extends `size` pixels down.
            double up = -double(position);
            double lx = baseX + up * pf.dx, ly = baseY + up * pf.dy;
            FillQuad(clipped, lx, ly, l.endX, l.endY, size * pf.dx, size * pf.dy, fg);
        };
        if (m.underlined) line(m.underlinePosition, m.underlineSize);
        if (m.struckOut) line(m.strikeoutPosition, m.strikeoutSize);
    }

    if (updateCp) {
        // The current position moves past the text (before it for TA_RIGHT).
        double mx = 0, my = 0;
        switch (align & TA_CENTER) {
        case TA_RIGHT: mx = -l.advanceX; my = -l.advanceY; break;
        case TA_CENTER: break;
        default: mx = l.advanceX; my = l.advanceY; break;
        }
        const Affine &inv = DcToLogical(dc);
        double lx = inv.m11 * mx + inv.m21 * my, ly = inv.m12 * mx + inv.m22 * my;
        dc.s.curPos.x = ClampScaled(dc.s.curPos.x + lx);
        dc.s.curPos.y = ClampScaled(dc.s.curPos.y + ly);
    }
    return TRUE;
}

std::vector<TextChar> CharsOfUnits(RealizedFont &font, const uint16_t *units, size_t count,
                                   bool glyphIndices, const uint32_t *sources) {
    std::vector<TextChar> chars;
    chars.reserve(count);
    uint16_t breakChar = MetricsOf(font).breakChar;
    for (size_t i = 0; i < count; ++i) {
        TextChar c;
        c.source = sources ? sources[i] : uint32_t(i);
        if (glyphIndices) {
            c.glyph = units[i];
        } else {
            uint32_t cp = units[i];
            // A surrogate pair is one character (its second unit has no dx entry of its own).
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
                units[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            }
            c.glyph = GlyphIndexOf(font, cp);
            c.codePoint = cp;
            c.isBreak = cp == breakChar;
        }
        chars.push_back(c);
    }
    return chars;
}

// Text with right-to-left letters, or read right to left, drawn in display
// order and shaped (see text_shaping.h).  Glyphs in that order take the dx
// entries in that order, one each from the first, whichever character they
// stand for: a ligature's characters leave the last entries unread, and the
// extent is the sum of those read.  False when the text keeps the plain
// path, as glyph indices and ETO_IGNORELANGUAGE strings always do; else
// `drawn` is what drawing it returned (FALSE once the budget is spent).
bool DrawForDisplay(DeviceContext &dc, RealizedFont &font, int x, int y, UINT options, const RECT *rect,
                    const uint16_t *units, size_t count, const INT *dx, size_t dxEntries, BOOL *drawn) {
    if (options & (ETO_GLYPH_INDEX | ETO_IGNORELANGUAGE)) return false;
    const bool rightToLeft = (options & ETO_RTLREADING) || (dc.s.textAlign & TA_RTLREADING);
    if (!NeedsDisplayLayout(units, count, rightToLeft)) return false;
    if (!ChargeWork(kWorkPerShapedUnit * uint64_t(count))) {
        *drawn = FALSE;
        return true;
    }
    std::vector<DisplayGlyph> shown;
    if (!LayOutForDisplay(font, units, count, rightToLeft, &shown)) return false;
    std::vector<TextChar> chars(shown.size());
    const uint16_t breakChar = MetricsOf(font).breakChar;
    for (size_t i = 0; i < shown.size(); ++i)
        chars[i] = TextChar{shown[i].glyph, uint32_t(i), shown[i].codePoint, shown[i].codePoint == breakChar};
    const size_t step = (options & ETO_PDY) ? 2 : 1;
    size_t dxCount = dx ? std::min(shown.size(), dxEntries) * step : 0;
    *drawn = DrawChars(dc, x, y, options, rect, chars, dx, dxCount);
    return true;
}

BOOL TextOutWide(HDC hdc, int x, int y, UINT options, const RECT *rect, const WCHAR *text, UINT count,
                 const INT *dx) {
    auto d = LookupDc(hdc);
    if (!d) return FALSE;
    if (count > kMaxTextLength || (count && !text)) return FALSE;
    if (!ChargeWork(kWorkPerTextUnit * uint64_t(count))) return FALSE;
    PlacedFont pf;
    if (!PlaceFont(*d, &pf)) return FALSE;
    const uint16_t *units = reinterpret_cast<const uint16_t *>(text);
    BOOL drawn = FALSE;
    if (DrawForDisplay(*d, *pf.font, x, y, options, rect, units, count, dx, count, &drawn)) return drawn;
    std::vector<TextChar> chars = CharsOfUnits(*pf.font, units, count, (options & ETO_GLYPH_INDEX) != 0, nullptr);
    size_t dxCount = dx ? size_t(count) * ((options & ETO_PDY) ? 2 : 1) : 0;
    return DrawChars(*d, x, y, options, rect, chars, dx, dxCount);
}

BOOL TextOutAnsi(HDC hdc, int x, int y, UINT options, const RECT *rect, const char *text, UINT count,
                 const INT *dx) {
    auto d = LookupDc(hdc);
    if (!d) return FALSE;
    if (count > kMaxTextLength || (count && !text)) return FALSE;
    if (!ChargeWork(kWorkPerTextUnit * uint64_t(count))) return FALSE;
    PlacedFont pf;
    if (!PlaceFont(*d, &pf)) return FALSE;
    std::vector<TextChar> chars;
    if (options & ETO_GLYPH_INDEX) {
        // Glyph indices given as bytes.
        for (UINT i = 0; i < count; ++i) chars.push_back(TextChar{uint8_t(text[i]), i, false});
    } else {
        uint32_t codePage = CodePageOfCharset(MetricsOf(*pf.font).charset);
        DecodedText t = DecodeCodePage(reinterpret_cast<const uint8_t *>(text), count, codePage);
        // Hebrew and Arabic code pages take the wide path's display order.
        BOOL drawn = FALSE;
        if (DrawForDisplay(*d, *pf.font, x, y, options, rect, t.units.data(), t.units.size(), dx, count, &drawn))
            return drawn;
        chars = CharsOfUnits(*pf.font, t.units.data(), t.units.size(), false, t.byteIndex.data());
        for (size_t i = 0; i < chars.size(); ++i) {
            uint32_t b = chars[i].source;
            chars[i].isBreak = b < count && uint8_t(text[b]) == 0x20;
        }
    }
    size_t dxCount = dx ? size_t(count) * ((options & ETO_PDY) ? 2 : 1) : 0;
    return DrawChars(*d, x, y, options, rect, chars, dx, dxCount);
}

HFONT NewFont(const LOGFONTW &lf) {
    auto f = std::make_shared<FontObject>();
    f->type = OBJ_FONT;
    f->font = lf;
    return static_cast<HFONT>(RegisterObject(f));
}

}  // namespace

extern "C" {

HFONT WINAPI CreateFontIndirectW(const LOGFONTW *font) {
    if (!font) return nullptr;
    LOGFONTW lf = *font;
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return NewFont(lf);
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA *font) {
    if (!font) return nullptr;
    LOGFONTW lf{};
    lf.lfHeight = font->lfHeight;
    lf.lfWidth = font->lfWidth;
    lf.lfEscapement = font->lfEscapement;
    lf.lfOrientation = font->lfOrientation;
    lf.lfWeight = font->lfWeight;
    lf.lfItalic = font->lfItalic;
    lf.lfUnderline = font->lfUnderline;
    lf.lfStrikeOut = font->lfStrikeOut;
    lf.lfCharSet = font->lfCharSet;
    lf.lfOutPrecision = font->lfOutPrecision;
    lf.lfClipPrecision = font->lfClipPrecision;
    lf.lfQuality = font->lfQuality;
    lf.lfPitchAndFamily = font->lfPitchAndFamily;
    // Face names are in the ANSI code page (1252 here).
    size_t n = strnlen(font->lfFaceName, LF_FACESIZE - 1);
    DecodedText face = DecodeCodePage(reinterpret_cast<const uint8_t *>(font->lfFaceName), n, 1252);
    for (size_t i = 0; i < face.units.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face.units[i];
    return NewFont(lf);
}

BOOL WINAPI GetTextMetricsW(HDC dc, TEXTMETRICW *out) {
    auto d = LookupDc(dc);
    if (!d || !out) return FALSE;
    PlacedFont pf;
    if (!PlaceFont(*d, &pf)) return FALSE;
    const FontMetrics &m = MetricsOf(*pf.font);
    // Device pixels back to logical units.
    double sy = pf.advanced ? 1 : pf.scaleAcross, sx = pf.advanced ? 1 : pf.scaleAlong;
    if (pf.advanced) {
        const Affine &t = DcToDevice(*d);
        sy = std::hypot(t.m21, t.m22);
        sx = std::hypot(t.m11, t.m12);
    }
    auto ly = [&](int32_t v) { return sy > 0 ? ClampScaled(v / sy) : v; };
    auto lx = [&](int32_t v) { return sx > 0 ? ClampScaled(v / sx) : v; };
    TEXTMETRICW tm{};
    tm.tmHeight = ly(m.height);
    tm.tmAscent = ly(m.ascent);
    tm.tmDescent = ly(m.descent);
    tm.tmInternalLeading = ly(m.internalLeading);
    tm.tmExternalLeading = ly(m.externalLeading);
    tm.tmAveCharWidth = lx(m.aveCharWidth);
    tm.tmMaxCharWidth = lx(m.maxCharWidth);
    tm.tmWeight = m.weight;
    tm.tmOverhang = m.overhang;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = m.firstChar;
    tm.tmLastChar = m.lastChar;
    tm.tmDefaultChar = m.defaultChar;
    tm.tmBreakChar = m.breakChar;
    tm.tmItalic = m.italic;
    tm.tmUnderlined = m.underlined;
    tm.tmStruckOut = m.struckOut;
    tm.tmPitchAndFamily = m.pitchAndFamily;
    tm.tmCharSet = m.charset;
    *out = tm;
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE out) {
    auto d = LookupDc(dc);
    if (!d || !out || count < 0 || uint32_t(count) > kMaxTextLength || (count && !text)) return FALSE;
    PlacedFont pf;
    if (!PlaceFont(*d, &pf)) return FALSE;
    std::vector<TextChar> chars =
        CharsOfUnits(*pf.font, reinterpret_cast<const uint16_t *>(text), size_t(count), false, nullptr);
    Layout l = LayOut(*d, pf, chars, nullptr, 0, false, false);
    double along = std::hypot(l.endX, l.endY);
    const FontMetrics &m = MetricsOf(*pf.font);
    double sx = pf.scaleAlong, sy = pf.scaleAcross;
    if (pf.advanced) {
        const Affine &t = DcToDevice(*d);
        sy = std::hypot(t.m21, t.m22);
        sx = std::hypot(t.m11, t.m12);
    }
    out->cx = sx > 0 ? ClampScaled(along / sx) : 0;
    out->cy = sy > 0 ? ClampScaled(m.height / sy) : 0;
    return TRUE;
}

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
    if (count < 0) return FALSE;
    return TextOutAnsi(dc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
    if (count < 0) return FALSE;
    return TextOutWide(dc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT *rect, LPCSTR text, UINT count,
                        const INT *dx) {
    return TextOutAnsi(dc, x, y, options, rect, text, count, dx);
}

BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT *rect, LPCWSTR text, UINT count,
                        const INT *dx) {
    return TextOutWide(dc, x, y, options, rect, text, count, dx);
}

BOOL WINAPI PolyTextOutW(HDC dc, const POLYTEXTW *texts, int count) {
    if (!texts || count < 0) return FALSE;
    for (int i = 0; i < count; ++i) {
        const POLYTEXTW &t = texts[i];
        const RECT *r = (t.uiFlags & (ETO_OPAQUE | ETO_CLIPPED)) ? &t.rcl : nullptr;
        if (!ExtTextOutW(dc, t.x, t.y, t.uiFlags, r, t.lpstr, t.n, t.pdx)) return FALSE;
    }
    return TRUE;
}

}  // extern "C"
