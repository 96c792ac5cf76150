// The handle table and the stock objects.
#include "dc/objects.h"

#include <mutex>
#include <new>
#include <unordered_map>

#include "util/limits.h"
#include "zephwin_debug.h"

namespace zeph {

namespace {

// Maps numeric handles to shared graphics objects in one process-wide table and builds the stock
// objects that live in it. Each table operation holds the mutex just for its own work and hands
// out shared pointers, so an object that was looked up stays valid even if its handle is removed
// meanwhile. Stock objects are created together on the first request for one and registered like
// others, so they count towards the table's limit. NewBitmap only builds a bitmap; it gets a
// handle when it is passed to RegisterObject.
struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<GdiObject>> objects;
    // Handles count up in steps of 4 from an address no allocation hands out,
    // so they look like (and compare as) pointers without being any.
    uintptr_t next = 0x10000;
};

// A function-local static is initialised once even when several threads make the first call
// together.
HandleTable &Table() {
    static HandleTable *table = new HandleTable;  // never destroyed: usable during exit
    return *table;
}

}  // namespace

HGDIOBJ RegisterObject(std::shared_ptr<GdiObject> object) {
    if (!object) return nullptr;
    HandleTable &t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    // The limit is tested under the same lock as the insertion, so two threads cannot both take
    // the last place.
    if (t.objects.size() >= PlatformLimits::kMaxGdiObjects) return nullptr;
    // The first handle is 0x10000, the next 0x10004, and so on.
    uintptr_t h = t.next;
    t.next += 4;
    if (t.next < 0x10000) t.next = 0x10000;  // wrapped (not reachable in practice)
    // The object learns its own handle here, before the pointer is moved into the table on the
    // next line.
    object->handle = reinterpret_cast<HGDIOBJ>(h);
    t.objects.emplace(h, std::move(object));
    return reinterpret_cast<HGDIOBJ>(h);
}

std::shared_ptr<GdiObject> LookupObject(HGDIOBJ handle, DWORD type) {
    if (!handle) return nullptr;
    HandleTable &t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end()) return nullptr;
    // A handle of another type is treated like an unknown one. LookupAs depends on this, because
    // its static cast does no check of its own.
    if (type && it->second->type != type) return nullptr;
    // The pointer is copied while the lock is held, so another thread cannot free the object
    // between the search and the return.
    return it->second;
}

// Counts handles, not objects in memory: an object that is still referenced after UnregisterObject
// is no longer included.
size_t LiveObjectCount() {
    HandleTable &t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.objects.size();
}

// A second call for the same handle returns null. The stock flag is not consulted, so sparing
// stock objects is up to the caller.
std::shared_ptr<GdiObject> UnregisterObject(HGDIOBJ handle) {
    HandleTable &t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end()) return nullptr;
    // Moving the pointer out before the erase means the object is not destroyed under the lock. If
    // this was the last reference, it dies when the caller drops the result.
    std::shared_ptr<GdiObject> o = std::move(it->second);
    t.objects.erase(it);
    return o;
}

std::shared_ptr<BitmapObject> NewBitmap(int32_t width, int32_t height, int bpp, bool topDown) {
    if (width <= 0 || height <= 0 || width > PlatformLimits::kMaxBitmapDimension ||
        height > PlatformLimits::kMaxBitmapDimension)
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
    // Surfaces are budgeted by their bytes, so a large 24-bit picture fits.
    uint64_t bytes = 0;
    int64_t stride = DibStride(width, bpp);
    // The stride is checked for sign before it is cast to unsigned, and the product for overflow
    // before it is compared, so a wrapped size cannot pass the budget test.
    if (stride <= 0 || !CheckedMul(static_cast<uint64_t>(stride), static_cast<uint64_t>(height), &bytes) ||
        bytes > PlatformLimits::kMaxSurfaceBytes)
        return nullptr;
    auto b = std::make_shared<BitmapObject>();
    b->type = OBJ_BITMAP;
    if (!b->storage.Allocate(static_cast<size_t>(bytes))) return nullptr;
    // The surface points into storage owned by the same object, so its bits are valid only while
    // the bitmap object lives.
    b->surface.bits = b->storage.data();
    b->surface.width = width;
    b->surface.height = height;
    b->surface.stride = stride;
    b->surface.bpp = bpp;
    b->surface.topDown = topDown;
    SetDefaultMasks(&b->surface);
    // Bit 0 is black and bit 1 is white until the colours are replaced.
    if (bpp == 1) b->surface.colors = {0x000000, 0xFFFFFF};
    return b;
}

const std::vector<PALETTEENTRY> &DefaultPaletteEntries() {
    // The 20 static colours of the system palette, in its order.
    static const std::vector<PALETTEENTRY> entries = {
        {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0},
        {0x80, 0x80, 0x00, 0}, {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0},
        {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0}, {0xC0, 0xDC, 0xC0, 0},
        {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
        {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0},
        {0xFF, 0xFF, 0x00, 0}, {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0},
        {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
    };
    return entries;
}

namespace {

struct Stock {
    // Indexed by the stock object number. Slot 9 has no object and stays null.
    HGDIOBJ objects[20] = {};
    // Kept apart because the bitmap has no stock index; StockBitmap hands it out.
    HBITMAP bitmap = nullptr;
};

std::shared_ptr<BrushObject> MakeBrush(UINT style, COLORREF c) {
    auto b = std::make_shared<BrushObject>();
    b->type = OBJ_BRUSH;
    b->style = style;
    b->color = c;
    b->stock = true;
    return b;
}

std::shared_ptr<PenObject> MakePen(DWORD style, COLORREF c) {
    auto p = std::make_shared<PenObject>();
    p->type = OBJ_PEN;
    p->style = style;
    p->color = c;
    p->stock = true;
    return p;
}

std::shared_ptr<FontObject> MakeFont(const char *face, LONG height, LONG width, LONG weight,
                                     BYTE pitch, BYTE charset) {
    auto f = std::make_shared<FontObject>();
    f->type = OBJ_FONT;
    f->stock = true;
    f->font.lfHeight = height;
    f->font.lfWidth = width;
    f->font.lfWeight = weight;
    f->font.lfCharSet = charset;
    f->font.lfPitchAndFamily = pitch;
    // Stops one short of the array size, so the zero already in the value-initialised LOGFONTW
    // ends the name. The plain cast widens ASCII names correctly.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i)
        f->font.lfFaceName[i] = static_cast<WCHAR>(face[i]);
    return f;
}

Stock &Stocks() {
    static Stock *stock = [] {
        auto *s = new Stock;
        auto reg = [&](int index, std::shared_ptr<GdiObject> o) {
            // Set here for whatever is registered, which covers the palette, whose code below does
            // not set it.
            o->stock = true;
            s->objects[index] = RegisterObject(std::move(o));
        };
        reg(WHITE_BRUSH, MakeBrush(BS_SOLID, RGB(255, 255, 255)));
        reg(LTGRAY_BRUSH, MakeBrush(BS_SOLID, RGB(192, 192, 192)));
        reg(GRAY_BRUSH, MakeBrush(BS_SOLID, RGB(128, 128, 128)));
        reg(DKGRAY_BRUSH, MakeBrush(BS_SOLID, RGB(64, 64, 64)));
        reg(BLACK_BRUSH, MakeBrush(BS_SOLID, RGB(0, 0, 0)));
        reg(NULL_BRUSH, MakeBrush(BS_NULL, 0));
        reg(WHITE_PEN, MakePen(PS_SOLID, RGB(255, 255, 255)));
        reg(BLACK_PEN, MakePen(PS_SOLID, RGB(0, 0, 0)));
        reg(NULL_PEN, MakePen(PS_NULL, 0));
        reg(OEM_FIXED_FONT, MakeFont("Terminal", 12, 0, FW_NORMAL, FIXED_PITCH | FF_MODERN, OEM_CHARSET));
        reg(ANSI_FIXED_FONT, MakeFont("Courier", 12, 0, FW_NORMAL, FIXED_PITCH | FF_MODERN, ANSI_CHARSET));
        reg(ANSI_VAR_FONT, MakeFont("MS Sans Serif", 12, 0, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET));
        // The system font is a bold face in a 16-pixel cell, realised
        // condensed to an average character width of 7 pixels.
        reg(SYSTEM_FONT, MakeFont("System", 16, 7, FW_BOLD, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET));
        reg(DEVICE_DEFAULT_FONT, MakeFont("System", 16, 7, FW_BOLD, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET));
        auto pal = std::make_shared<PaletteObject>();
        pal->type = OBJ_PAL;
        // This is a copy, so the shared default list is not tied to the palette object.
        pal->entries = DefaultPaletteEntries();
        reg(DEFAULT_PALETTE, pal);
        reg(SYSTEM_FIXED_FONT, MakeFont("Fixedsys", 15, 0, FW_NORMAL, FIXED_PITCH | FF_MODERN, ANSI_CHARSET));
        // A negative height asks for a character height of 11, where the positive heights above
        // give the cell height.
        reg(DEFAULT_GUI_FONT, MakeFont("MS Shell Dlg", -11, 0, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET));
        auto dcBrush = MakeBrush(BS_SOLID, RGB(255, 255, 255));
        // The flag marks a brush whose colour is taken from the DC; the white given here is its
        // own stored colour.
        dcBrush->dcBrush = true;
        reg(DC_BRUSH, dcBrush);
        auto dcPen = MakePen(PS_SOLID, RGB(0, 0, 0));
        dcPen->dcPen = true;
        reg(DC_PEN, dcPen);
        auto bmp = NewBitmap(1, 1, 1, false);
        bmp->stock = true;
        s->bitmap = static_cast<HBITMAP>(RegisterObject(bmp));
        return s;
    }();
    return *stock;
}

}  // namespace

HGDIOBJ StockObject(int index) {
    // The range test keeps the array access in bounds; 9 is the one unused number within it.
    if (index < 0 || index >= 20 || index == 9) return nullptr;
    return Stocks().objects[index];
}

HBITMAP StockBitmap() { return Stocks().bitmap; }

}  // namespace zeph

extern "C" ZWAPI size_t ZephLiveGdiObjects(void) { return zeph::LiveObjectCount(); }
