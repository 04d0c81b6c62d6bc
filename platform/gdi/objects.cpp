// The handle table of GDI and the objects in it: pens, brushes, fonts,
// bitmaps, regions, palettes and DCs; stock objects; SelectObject,
// DeleteObject and GetObject.
//
// A handle is the index of its slot in a table of 65,535 slots; the first
// 256 are never handed out, so that small values passed where a brush is
// expected (a system colour index + 1) are never taken for objects.  Freed slots are reused lowest first once the table has been
// walked, so stale handles are not handed out again at once.  Stock objects
// are made on first use and are never deleted.  An object selected into a
// DC is not freed by DeleteObject (the call fails), as on the original
// platform.
#include <cstring>
#include "win.h"
#include "gdi/records.h"

namespace gdi {

// Slots below this stay empty, and NewHandle's searches begin here. Slot 0 is therefore free to
// mean "none found" in a search and "no object" as a handle.
constexpr size_t firstSlot = 0x100;
static std::vector<Object> table(firstSlot);
// The DCs alive, so that DeleteObject asks them alone whether an object is
// selected instead of walking the whole table.
static std::vector<HANDLE> liveDCs;
// Where the next search for a free slot begins: one past the slot handed out last, until
// FreeHandle moves it back.
static size_t nextSlot = firstSlot;

// Searches from nextSlot to the end of the table, then grows the table, and only at full size goes
// back to the slots before nextSlot. Returns 0 when every slot is taken. Growing can move the
// table, so an Object pointer or reference obtained earlier must not be used after this call; look
// the handle up again.
HANDLE NewHandle(Kind kind) {
    size_t slot = 0;
    for (size_t i = nextSlot; i < table.size(); ++i) {
        if (table[i].kind == Kind::Free) { slot = i; break; }
    }
    if (slot == 0) {
        // Growth stops at 0x10000 slots, so the highest handle is 0xFFFF and fits 16 bits.
        if (table.size() < 0x10000) {
            slot = table.size();
            table.emplace_back();
        } else {
            for (size_t i = firstSlot; i < nextSlot; ++i) {
                if (table[i].kind == Kind::Free) { slot = i; break; }
            }
            if (slot == 0) return 0;
        }
    }
    nextSlot = slot + 1;
    Object& o = table[slot];
    // Starts from a blank record, so that only the member matching the kind is set and the stock
    // flag is clear.
    o = Object{};
    o.kind = kind;
    switch (kind) {
    case Kind::Pen: o.pen = std::make_unique<Pen>(); break;
    case Kind::Brush: o.brush = std::make_unique<Brush>(); break;
    case Kind::Font: o.font = std::make_unique<Font>(); break;
    case Kind::Bitmap: o.bitmap = std::make_unique<Bitmap>(); break;
    case Kind::Region: o.region = std::make_unique<Region>(); break;
    case Kind::Palette: o.palette = std::make_unique<Palette>(); break;
    case Kind::DC:
        o.dc = std::make_unique<DC>();
        // SelectedAnywhere sees only the DCs in this list. One missing from it could have its pen
        // or bitmap freed while still in use.
        liveDCs.push_back((HANDLE)slot);
        break;
    case Kind::Free: break;
    }
    return (HANDLE)slot;
}

// Checks range and kind in one step: 0, an index past the table, a freed slot and a handle of
// another kind all give null. The pointer holds only until the next NewHandle, which may move the
// table.
Object* Lookup(HANDLE handle, Kind kind) {
    if (handle == 0 || handle >= table.size()) return nullptr;
    Object& o = table[handle];
    if (o.kind == Kind::Free || o.kind != kind) return nullptr;
    return &o;
}

// For callers that take a handle of any kind and branch on it afterwards.
static Object* LookupAny(HANDLE handle) {
    if (handle == 0 || handle >= table.size() || table[handle].kind == Kind::Free) return nullptr;
    return &table[handle];
}

// These accessors double as type checks: a pen handle passed to BrushOf gives null, so callers
// test the result instead of the kind.
Pen* PenOf(HANDLE h) { Object* o = Lookup(h, Kind::Pen); return o ? o->pen.get() : nullptr; }
Brush* BrushOf(HANDLE h) { Object* o = Lookup(h, Kind::Brush); return o ? o->brush.get() : nullptr; }
Font* FontOf(HANDLE h) { Object* o = Lookup(h, Kind::Font); return o ? o->font.get() : nullptr; }
Bitmap* BitmapOf(HANDLE h) { Object* o = Lookup(h, Kind::Bitmap); return o ? o->bitmap.get() : nullptr; }
Region* RegionOf(HANDLE h) { Object* o = Lookup(h, Kind::Region); return o ? o->region.get() : nullptr; }
Palette* PaletteOf(HANDLE h) { Object* o = Lookup(h, Kind::Palette); return o ? o->palette.get() : nullptr; }
DC* DCOf(HANDLE h) { Object* o = Lookup(h, Kind::DC); return o ? o->dc.get() : nullptr; }

// Frees without asking whether the object is stock or selected; DeleteObject makes those tests
// first. A handle that is not live is ignored.
void FreeHandle(HANDLE handle) {
    Object* o = LookupAny(handle);
    if (!o) return;
    // The face has to be released before the record is cleared below, because the record holds the
    // pointer to it.
    if (o->font && o->font->face) FaceRelease(o->font->face);
    if (o->kind == Kind::DC)
        for (size_t i = 0; i < liveDCs.size(); ++i)
            if (liveDCs[i] == handle) {
                // The last entry fills the gap. The order of the list has no meaning, since it is
                // only searched.
                liveDCs[i] = liveDCs.back();
                liveDCs.pop_back();
                break;
            }
    *o = Object{};
    // Only a search position at the end of the table is pulled back, so that the next NewHandle
    // takes this slot rather than growing the table. A position further down stays and goes on
    // walking upwards.
    if (handle < nextSlot && nextSlot >= table.size()) nextSlot = handle;
}

uint32_t MonoOf(COLORREF color) {
    // The original platform turns a colour into white when it is nearer
    // white than black by the sum of its components.
    int sum = GetRValue(color) + GetGValue(color) + GetBValue(color);
    // Grey 128 sums to 384 and turns white, grey 127 sums to 381 and turns black. Pure red (255)
    // is black, yellow (510) white. Both results read the same as a COLORREF and as a stored
    // pixel, so they need no reordering of bytes.
    return sum >= 384 ? 0xFFFFFF : 0;
}

// Makes a zeroed (black) bitmap and returns its record, with the handle in *handle. On failure it
// returns null and leaves *handle as it was. 8192 x 8192 is exactly the limit and still accepted;
// a width or height of 0 is accepted too and gives a surface without pixels.
Bitmap* NewBitmap(int width, int height, int bitsPixel, HBITMAP* handle) {
    // Beyond 64 M pixels (256 MB) a bitmap is refused rather than attempted.
    if (width < 0 || height < 0 || (int64_t)width * height > (int64_t)1 << 26) return nullptr;
    HBITMAP h = NewHandle(Kind::Bitmap);
    if (!h) return nullptr;
    Bitmap* b = BitmapOf(h);
    // Any depth other than 1 is kept as 32 bits. The store has one 32-bit value per pixel in both
    // cases.
    b->bitsPixel = bitsPixel == 1 ? 1 : 32;
    b->store.assign((size_t)width * height, 0);
    b->surface.width = width;
    b->surface.height = height;
    // The surface only borrows the memory of store. Resizing store would leave this pointer stale,
    // and SurfaceResize or SurfaceDestroy must not be given this surface, since they delete[] its
    // pixels.
    b->surface.pixels = b->store.empty() ? nullptr : b->store.data();
    *handle = h;
    return b;
}

// ---- Stock objects ---------------------------------------------------------

static HGDIOBJ stock[DEFAULT_GUI_FONT + 1];

// Builds one stock object; the three lambdas leave their handle in h. GetStockObject calls this
// and keeps the result.
static HGDIOBJ MakeStock(int index) {
    HGDIOBJ h = 0;
    auto brush = [&](COLORREF c, int style) {
        h = NewHandle(Kind::Brush);
        Brush* b = BrushOf(h);
        b->style = style;
        b->color = c;
    };
    auto pen = [&](COLORREF c, int style) {
        h = NewHandle(Kind::Pen);
        Pen* p = PenOf(h);
        p->style = style;
        p->color = c;
    };
    auto font = [&](const char* face, int height, BYTE pitch, BYTE charSet, int weight) {
        h = NewHandle(Kind::Font);
        LOGFONT& lf = FontOf(h)->logFont;
        lf.lfHeight = (int16_t)height;
        lf.lfWeight = (int16_t)weight;
        lf.lfCharSet = charSet;
        lf.lfPitchAndFamily = pitch;
        // Copies at most LF_FACESIZE - 1 bytes, so the last byte of the field stays as the new
        // record has it.
        strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    };
    switch (index) {
    case WHITE_BRUSH: brush(RGB(255, 255, 255), BS_SOLID); break;
    case LTGRAY_BRUSH: brush(RGB(192, 192, 192), BS_SOLID); break;
    case GRAY_BRUSH: brush(RGB(128, 128, 128), BS_SOLID); break;
    case DKGRAY_BRUSH: brush(RGB(64, 64, 64), BS_SOLID); break;
    case BLACK_BRUSH: brush(RGB(0, 0, 0), BS_SOLID); break;
    case NULL_BRUSH: brush(0, BS_NULL); break;
    case WHITE_PEN: pen(RGB(255, 255, 255), PS_SOLID); break;
    case BLACK_PEN: pen(RGB(0, 0, 0), PS_SOLID); break;
    case NULL_PEN: pen(0, PS_NULL); break;
    // The system fonts of a Japanese screen at 96 dpi: 16-pixel cells of the
    // fixed-pitch gothic face (8 x 16 half-width cells).
    case OEM_FIXED_FONT: font("Terminal", 16, FIXED_PITCH | FF_MODERN, SHIFTJIS_CHARSET, FW_NORMAL); break;
    case ANSI_FIXED_FONT: font("Courier", 16, FIXED_PITCH | FF_MODERN, SHIFTJIS_CHARSET, FW_NORMAL); break;
    case ANSI_VAR_FONT: font("MS Sans Serif", 16, VARIABLE_PITCH | FF_SWISS, SHIFTJIS_CHARSET, FW_NORMAL); break;
    case SYSTEM_FONT: font("System", 16, FIXED_PITCH | FF_MODERN, SHIFTJIS_CHARSET, FW_NORMAL); break;
    case DEVICE_DEFAULT_FONT: font("System", 16, FIXED_PITCH | FF_MODERN, SHIFTJIS_CHARSET, FW_NORMAL); break;
    case SYSTEM_FIXED_FONT: font("FixedSys", 16, FIXED_PITCH | FF_MODERN, SHIFTJIS_CHARSET, FW_NORMAL); break;
    // A negative height asks for the em, here 12 pixels (9 points at 96 dpi), where the positive
    // heights above ask for the whole cell.
    case DEFAULT_GUI_FONT: font("MS UI Gothic", -12, VARIABLE_PITCH | FF_SWISS, SHIFTJIS_CHARSET, FW_NORMAL); break;
    case DEFAULT_PALETTE: {
        h = NewHandle(Kind::Palette);
        static const BYTE colours[20][3] = {
            {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
            {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}, {255, 251, 240},
            {160, 160, 164}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
            {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        // The order counts, because callers address entries by index: pure red, for example, is
        // entry 13.
        for (auto& c : colours) PaletteOf(h)->entries.push_back({c[0], c[1], c[2], 0});
        break;
    }
    default: return 0;
    }
    // This flag makes DeleteObject report success without freeing, so the handle kept in stock[]
    // stays valid.
    if (h) table[h].stock = true;
    return h;
}

}  // namespace gdi

using namespace gdi;

// Gives the same handle on every call once the object exists. An index out of range, or one in
// range that names no object, gives 0.
HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index > DEFAULT_GUI_FONT) return 0;
    if (!stock[index]) stock[index] = MakeStock(index);
    return stock[index];
}

int GetObjectType(HGDIOBJ object) {
    Object* o = LookupAny(object);
    if (!o) return 0;
    switch (o->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Region: return OBJ_REGION;
    case Kind::Palette: return OBJ_PAL;
    // Every DC that is not a memory DC is reported as OBJ_DC.
    case Kind::DC: return o->dc->kind == DCKind::Memory ? OBJ_MEMDC : OBJ_DC;
    case Kind::Free: break;
    }
    return 0;
}

// ---- Pens and brushes --------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color) {
    // An unknown style falls back to a solid pen, whereas CreateHatchBrush refuses one.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
    HPEN h = NewHandle(Kind::Pen);
    if (!h) return 0;
    Pen* p = PenOf(h);
    p->style = style;
    p->width = width < 1 ? 1 : width;
    // Drops the top byte, which marks palette-relative colours, and keeps red, green and blue.
    p->color = color & 0xFFFFFF;
    return h;
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    // Only the x of lopnWidth counts, as the width of a pen has no second dimension.
    return pen ? CreatePen((int)pen->lopnStyle, pen->lopnWidth.x, pen->lopnColor) : 0;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    HBRUSH h = NewHandle(Kind::Brush);
    if (!h) return 0;
    // The style is not set here, so this depends on a new Brush being solid; FillRect relies on
    // the same default for system colours.
    BrushOf(h)->color = color & 0xFFFFFF;
    return h;
}

HBRUSH CreateHatchBrush(int style, COLORREF color) {
    if (style < HS_HORIZONTAL || style > HS_DIAGCROSS) return 0;
    HBRUSH h = NewHandle(Kind::Brush);
    if (!h) return 0;
    Brush* b = BrushOf(h);
    b->style = BS_HATCHED;
    b->hatch = style;
    b->color = color & 0xFFFFFF;
    return h;
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    Bitmap* bm = BitmapOf(bitmap);
    // An empty bitmap has no pixels to repeat, and the remainders below would divide by zero.
    if (!bm || bm->surface.width <= 0 || bm->surface.height <= 0) return 0;
    HBRUSH h = NewHandle(Kind::Brush);
    if (!h) return 0;
    bm = BitmapOf(bitmap);   // the table may have moved
    Brush* b = BrushOf(h);
    b->style = BS_PATTERN;
    // A monochrome pattern stores no colours of its own: BrushAt picks the text or background
    // colour of the DC at the time of painting. The pixels are copied, so the bitmap can be
    // deleted once the brush exists.
    b->mono = bm->bitsPixel == 1;
    // The pattern is the top-left 8 x 8 pixels, repeated where the bitmap
    // is smaller.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            b->pattern[y * 8 + x] = bm->surface.pixels[(y % bm->surface.height) * bm->surface.width +
                                                       (x % bm->surface.width)];
    return h;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return 0;
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_HATCHED: return CreateHatchBrush((int)brush->lbHatch, brush->lbColor);
    // lbHatch means a hatch style for BS_HATCHED but a bitmap handle for BS_PATTERN.
    case BS_PATTERN: return CreatePatternBrush((HBITMAP)brush->lbHatch);
    case BS_NULL: {
        HBRUSH h = NewHandle(Kind::Brush);
        if (h) BrushOf(h)->style = BS_NULL;
        return h;
    }
    default: return 0;
    }
}

BOOL UnrealizeObject(HGDIOBJ object) {
    // Changes nothing; the result only says whether the handle is live.
    return LookupAny(object) != nullptr;
}

// ---- Palettes --------------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palNumEntries == 0) return 0;
    HPALETTE h = NewHandle(Kind::Palette);
    if (!h) return 0;
    // The entries follow the header in memory, so the caller must supply as many as palNumEntries
    // says.
    PaletteOf(h)->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return h;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    Palette* p = PaletteOf(palette);
    if (!p) return 0;
    // Without a buffer the answer is the size of the whole palette, whatever start and count say.
    if (!entries) return (UINT)p->entries.size();
    UINT n = 0;
    // Stops at the end of the palette: with 20 entries, start 18 and count 5 copy two and return
    // 2.
    for (; n < count && start + n < p->entries.size(); ++n) entries[n] = p->entries[start + n];
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    Palette* p = PaletteOf(palette);
    if (!p || !entries) return 0;
    UINT n = 0;
    // Overwrites existing entries only; the palette never grows here.
    for (; n < count && start + n < p->entries.size(); ++n) p->entries[start + n] = entries[n];
    return n;
}

// Finds the entry with the smallest squared distance in red, green and blue. In the default
// palette RGB(130, 130, 130) gives entry 12, grey 128, at distance 4 + 4 + 4 = 12. An empty
// palette gives CLR_INVALID.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    Palette* p = PaletteOf(palette);
    if (!p || p->entries.empty()) return CLR_INVALID;
    UINT best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY& e = p->entries[i];
        long dr = e.peRed - GetRValue(color), dg = e.peGreen - GetGValue(color), db = e.peBlue - GetBValue(color);
        long d = dr * dr + dg * dg + db * db;
        // A negative bestDistance means nothing has been compared yet. The strict comparison lets
        // the lowest index win among equals.
        if (bestDistance < 0 || d < bestDistance) { bestDistance = d; best = (UINT)i; }
    }
    return best;
}

// ---- Select, delete, describe ------------------------------------------------------

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DC* dc = DCOf(hdc);
    Object* o = LookupAny(object);
    if (!dc || !o) return 0;
    DCState& s = dc->state;
    HGDIOBJ old = 0;
    switch (o->kind) {
    // For pens, brushes and fonts only the handle changes hands. The old one is returned so that
    // the caller can select it again later.
    case Kind::Pen: old = s.pen; s.pen = object; break;
    case Kind::Brush: old = s.brush; s.brush = object; break;
    case Kind::Font: old = s.font; s.font = object; break;
    case Kind::Region: {
        // Selecting a region sets the clip to a copy of it; the result is the
        // kind of the new clip.
        return (HGDIOBJ)SelectClipRgn(hdc, object);
    }
    case Kind::Bitmap: {
        if (dc->kind != DCKind::Memory) return 0;
        Bitmap* b = o->bitmap.get();
        // A bitmap can be in one DC at a time; selecting it again into the DC that already holds
        // it is allowed.
        if (b->selectedInto && b->selectedInto != hdc) return 0;
        old = dc->bitmap;
        // The old bitmap must be let go before the new one is claimed. If both are the same, the
        // reverse order would leave it marked as unselected.
        if (Bitmap* previous = BitmapOf(old)) previous->selectedInto = 0;
        b->selectedInto = hdc;
        dc->bitmap = object;
        // Drawing now goes straight into the bitmap's record, which has to outlive the selection;
        // DeleteObject refuses to free it until then.
        dc->surface = &b->surface;
        // The visible area becomes the whole bitmap, and ClipChanged follows once the new size is
        // in place.
        dc->visible = RECT{0, 0, b->surface.width, b->surface.height};
        ClipChanged(dc);
        break;
    }
    default: return 0;
    }
    return old;
}

// Compares the handle with what each live DC holds. Regions are not looked for, because a DC keeps
// a copy and not the handle.
static bool SelectedAnywhere(HGDIOBJ object) {
    for (HANDLE h : liveDCs) {
        const Object& o = table[h];
        // Read without a null check: NewHandle and FreeHandle keep liveDCs to handles that have a
        // DC record.
        const DCState& s = o.dc->state;
        if (s.pen == object || s.brush == object || s.font == object || s.palette == object ||
            o.dc->bitmap == object)
            return true;
    }
    return false;
}

BOOL DeleteObject(HGDIOBJ object) {
    Object* o = LookupAny(object);
    if (!o || o->kind == Kind::DC) return FALSE;
    // Tested before the selection, so deleting a stock object succeeds even while a DC uses it.
    if (o->stock) return TRUE;
    if (SelectedAnywhere(object)) return FALSE;
    FreeHandle(object);
    return TRUE;
}

int GetObject(HGDIOBJ object, int size, void* buffer) {
    Object* o = LookupAny(object);
    if (!o) return 0;
    // Without a buffer the answer is the size needed; otherwise the data is cut to the caller's
    // size and the number of bytes copied is returned.
    auto give = [&](const void* data, int n) {
        if (!buffer) return n;
        int copied = size < n ? size : n;
        if (copied > 0) memcpy(buffer, data, (size_t)copied);
        return copied;
    };
    switch (o->kind) {
    case Kind::Pen: {
        LOGPEN lp{(UINT)o->pen->style, POINT{o->pen->width, 0}, o->pen->color};
        return give(&lp, sizeof lp);
    }
    case Kind::Brush: {
        LOGBRUSH lb{(UINT)o->brush->style, o->brush->color, o->brush->hatch};
        return give(&lb, sizeof lb);
    }
    case Kind::Font: return give(&o->font->logFont, sizeof(LOGFONT));
    case Kind::Bitmap: {
        const Bitmap& b = *o->bitmap;
        BITMAP bm{};
        bm.bmWidth = b.surface.width;
        bm.bmHeight = b.surface.height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = (BYTE)b.bitsPixel;
        // Rows are reported as padded to 16 bits when monochrome: 16 pixels give 2 bytes, 17 give
        // 4. In colour 17 pixels give 68. This is not the row length of the store, which spends 4
        // bytes per pixel even on monochrome.
        bm.bmWidthBytes = b.bitsPixel == 1 ? ((b.surface.width + 15) / 16) * 2 : b.surface.width * 4;
        return give(&bm, sizeof bm);
    }
    case Kind::Palette: {
        // A palette answers with its number of entries only; GetPaletteEntries reads the colours.
        WORD n = (WORD)o->palette->entries.size();
        return give(&n, sizeof n);
    }
    default: return 0;
    }
}

// Reports what is selected without changing it. Types not listed, regions among them, give 0.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DC* dc = DCOf(hdc);
    if (!dc) return 0;
    switch (type) {
    case OBJ_PEN: return dc->state.pen;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_FONT: return dc->state.font;
    case OBJ_PAL: return dc->state.palette;
    case OBJ_BITMAP: return dc->bitmap;
    default: return 0;
    }
}
