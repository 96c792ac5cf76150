// EMF records of fonts and text.
#include <cstring>

#include "play/emf_internal.h"
#include "zephwin_play.h"

namespace zeph::emf {

namespace {

constexpr uint32_t ETO_NO_RECT = 0x0100;     // EMR_SMALLTEXTOUT: no clipping rectangle follows
constexpr uint32_t ETO_SMALL_CHARS = 0x0200;  // EMR_SMALLTEXTOUT: 8-bit characters

bool CreateFont(Playback &pb, const Record &r) {
    LeCursor c = r.at(EmrExtCreateFontIndirectWAt::ihFont);
    uint32_t index = c.u32le();
    LOGFONTW f;
    f.lfHeight = c.i32le();
    f.lfWidth = c.i32le();
    f.lfEscapement = c.i32le();
    f.lfOrientation = c.i32le();
    f.lfWeight = c.i32le();
    f.lfItalic = c.u8();
    f.lfUnderline = c.u8();
    f.lfStrikeOut = c.u8();
    f.lfCharSet = c.u8();
    f.lfOutPrecision = c.u8();
    f.lfClipPrecision = c.u8();
    f.lfQuality = c.u8();
    f.lfPitchAndFamily = c.u8();
    for (WCHAR &ch : f.lfFaceName) ch = c.u16le();
    f.lfFaceName[LF_FACESIZE - 1] = 0;
    // The extended forms (ENUMLOGFONTEXDVW) that may follow add nothing a
    // raster device uses.
    return StoreObject(pb, index, CreateFontIndirectW(&f));
}

// During playback the frame and the metafile's mapping are a world
// transform, and the platform draws text of both graphics modes under it.
// The mode a text record was made in (iGraphicsMode) decides whether a
// mirroring transform mirrors the glyphs (advanced) or leaves them upright
// (compatible), how the cell is aligned, and at which size the font's grey
// levels are chosen (see TextRecordMode).
// One EMRTEXT at `at`.
bool PlayEmrText(Playback &pb, const Record &r, size_t at, bool wide) {
    if (!r.holds(at, FMT_EMRTEXT_BYTES)) return false;
    LeCursor c = r.at(at + EmrTextAt::ptlReference);
    int32_t x = c.i32le(), y = c.i32le();
    uint32_t count = c.u32le();
    uint32_t offString = c.u32le();
    uint32_t options = c.u32le();
    RECT rect = ReadRect(c);
    uint32_t offDx = c.u32le();
    uint64_t charSize = wide ? 2 : 1;
    if (count > r.size() || !r.holds(offString, count * charSize)) return false;
    std::vector<INT> dx;
    uint64_t dxCount = uint64_t(count) * ((options & ETO_PDY) ? 2 : 1);
    if (offDx != 0 && count != 0 && r.holds(offDx, dxCount * 4)) {
        LeCursor d = r.at(offDx);
        dx.resize(size_t(dxCount));
        for (INT &v : dx) v = d.i32le();
    } else {
        options &= ~uint32_t(ETO_PDY);
    }
    const RECT *clip = (options & (ETO_OPAQUE | ETO_CLIPPED)) ? &rect : nullptr;
    const INT *spacing = dx.empty() ? nullptr : dx.data();
    LeCursor s = r.at(offString);
    if (wide) {
        std::vector<WCHAR> text(count);
        for (WCHAR &ch : text) ch = s.u16le();
        return ExtTextOutW(pb.dc, x, y, options, clip, text.data(), count, spacing) != 0;
    }
    std::vector<char> text(count);
    for (char &ch : text) ch = char(s.u8());
    return ExtTextOutA(pb.dc, x, y, options, clip, text.data(), count, spacing) != 0;
}

bool PlaySmallText(Playback &pb, const Record &r) {
    LeCursor c = r.at(EmrSmallTextOutAt::x);
    int32_t x = c.i32le(), y = c.i32le();
    uint32_t count = c.u32le();
    uint32_t options = c.u32le();
    RECT rect{0, 0, 0, 0};
    size_t textAt = EmrSmallTextOutAt::rclClip;
    if (!(options & ETO_NO_RECT)) {
        c = r.at(EmrSmallTextOutAt::rclClip);
        rect = ReadRect(c);
        textAt += 16;
    }
    bool small = (options & ETO_SMALL_CHARS) != 0;
    if (count > r.size() || !r.holds(textAt, uint64_t(count) * (small ? 1 : 2))) return false;
    std::vector<WCHAR> text(count);
    LeCursor s = r.at(textAt);
    for (WCHAR &ch : text) ch = small ? s.u8() : s.u16le();
    uint32_t drawOptions = options & ~(ETO_NO_RECT | ETO_SMALL_CHARS);
    const RECT *clip = (drawOptions & (ETO_OPAQUE | ETO_CLIPPED)) && !(options & ETO_NO_RECT) ? &rect
                                                                                             : nullptr;
    if (!clip) drawOptions &= ~uint32_t(ETO_OPAQUE | ETO_CLIPPED);
    return ExtTextOutW(pb.dc, x, y, drawOptions, clip, text.data(), count, nullptr) != 0;
}

// Tells the DC, while a text record is drawn, the graphics mode the record
// was made in (its iGraphicsMode): compatible-mode text keeps its glyphs
// upright under a mirroring transform and takes grey levels as at its size on
// the device, where advanced-mode text takes them as at its logical size.
struct TextRecordMode {
    HDC dc = nullptr;
    TextRecordMode(HDC hdc, const Record &r, size_t graphicsModeAt) {
        if (!r.holds(graphicsModeAt, 4) || r.view.u32(graphicsModeAt) != GM_COMPATIBLE) return;
        dc = hdc;
        ZephSetTextRecordMode(dc, GM_COMPATIBLE);
    }
    ~TextRecordMode() {
        if (dc) ZephSetTextRecordMode(dc, 0);
    }
    TextRecordMode(const TextRecordMode &) = delete;
    TextRecordMode &operator=(const TextRecordMode &) = delete;
};

void PlayExtTextOut(Playback &pb, const Record &r, bool wide) {
    TextRecordMode mode(pb.dc, r, EmrExtTextOutAt::iGraphicsMode);
    PlayEmrText(pb, r, EmrExtTextOutAt::emrtext, wide);
}

void PlayPolyTextOut(Playback &pb, const Record &r, bool wide) {
    TextRecordMode mode(pb.dc, r, EmrPolyTextOutAt::iGraphicsMode);
    uint32_t strings = r.view.u32(EmrPolyTextOutAt::cStrings);
    if (strings > r.size() / FMT_EMRTEXT_BYTES) return;
    for (uint32_t i = 0; i < strings; i++)
        PlayEmrText(pb, r, EmrPolyTextOutAt::aemrtext + size_t(i) * FMT_EMRTEXT_BYTES, wide);
}

}  // namespace

// A font is made whatever the graphics mode of the records that use it.
void Play_EXTCREATEFONTINDIRECTW(Playback &pb, const Record &r) { CreateFont(pb, r); }
void Play_EXTTEXTOUTA(Playback &pb, const Record &r) { PlayExtTextOut(pb, r, false); }
void Play_EXTTEXTOUTW(Playback &pb, const Record &r) { PlayExtTextOut(pb, r, true); }
void Play_POLYTEXTOUTA(Playback &pb, const Record &r) { PlayPolyTextOut(pb, r, false); }
void Play_POLYTEXTOUTW(Playback &pb, const Record &r) { PlayPolyTextOut(pb, r, true); }
void Play_SMALLTEXTOUT(Playback &pb, const Record &r) {
    TextRecordMode mode(pb.dc, r, EmrSmallTextOutAt::iGraphicsMode);
    PlaySmallText(pb, r);
}

}  // namespace zeph::emf
