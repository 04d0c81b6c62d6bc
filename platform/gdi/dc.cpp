// Device contexts: window DCs (made for the window manager), memory DCs,
// information and screen DCs; their attributes, saved states, mapping modes
// and clipping.
//
// A DC's clip is held in device coordinates; what it may touch is its
// visible rectangle (surface coordinates, given when it was made) cut by
// that clip.  The rectangles that result are cached until either changes.
// The screen answers device queries as a true-colour display at 96 dpi.
#include <algorithm>
#include <cstring>
#include "win.h"
#include "gdi/records.h"
#include "print/printers.h"

namespace plat {
// The window manager's; weak so that drawing works in programs without it.
bool UserWindowDrawArea(HWND hwnd, bool client, Surface** surface, POINT* origin, RECT* visible)
    __attribute__((weak));
}  // namespace plat

namespace gdi {

// Used until GdiSetScreenSize replaces them. GetDeviceCaps and GetClipBox read them at each call,
// so DCs that already exist report a new size too.
static int screenWidth = 1024;
static int screenHeight = 768;

// value * numerator / denominator, rounded half away from zero.
static int64_t Scale(int64_t value, int numerator, int denominator) {
    // A zero denominator leaves the value unscaled instead of dividing by zero.
    if (denominator == 0) return value;
    int64_t n = value * numerator, d = denominator;
    // The rounding below needs a positive divisor, so a negative sign moves to the numerator.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // Division truncates toward zero, so half the divisor is added away from zero first: 7 / 2
    // gives (7 + 1) / 2 = 4, and -7 / 2 gives (-7 - 1) / 2 = -4.
    return (n >= 0 ? n + d / 2 : n - d / 2) / d;
}

// Device coordinates stay within +-2^29, so that sums and differences of
// a few of them fit an int; nothing that far out is ever on a surface.
static int Bound(int64_t v) {
    constexpr int64_t limit = (int64_t)1 << 29;
    return (int)std::clamp<int64_t>(v, -limit, limit);
}

// Takes off the window origin, scales by viewport extent over window extent, then adds the
// viewport origin. In MM_LOENGLISH at 96 dpi the extents are 100,100 and 96,-96, so with both
// origins at zero the point (100, 100) becomes (96, -96). The result is relative to the DC's
// origin; SurfaceRect makes the step to the surface.
POINT ToDevice(const DC* dc, int x, int y) {
    const DCState& s = dc->state;
    // Text mode is one to one, so the extents are not looked at. The sums are made in 64 bits and
    // bounded afterwards, so extreme origins cannot overflow an int.
    if (s.mapMode == MM_TEXT)
        return POINT{Bound((int64_t)x - s.windowOrg.x + s.viewportOrg.x), Bound((int64_t)y - s.windowOrg.y + s.viewportOrg.y)};
    return POINT{Bound(Scale((int64_t)x - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx) + s.viewportOrg.x),
                 Bound(Scale((int64_t)y - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy) + s.viewportOrg.y)};
}

// The inverse of ToDevice, with the roles of window and viewport swapped. Rounding means a round
// trip need not be exact: in MM_LOENGLISH at 96 dpi logical 12 maps to device 12 (11.52 rounded),
// which maps back to 13 (12.5 rounded).
static POINT ToLogical(const DC* dc, int x, int y) {
    const DCState& s = dc->state;
    if (s.mapMode == MM_TEXT)
        return POINT{x - s.viewportOrg.x + s.windowOrg.x, y - s.viewportOrg.y + s.windowOrg.y};
    return POINT{(int)(Scale((int64_t)x - s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx) + s.windowOrg.x),
                 (int)(Scale((int64_t)y - s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy) + s.windowOrg.y)};
}

// Lengths are scaled by the extents alone; the origins do not matter to them. In the scaled modes
// the sign is dropped, because an axis may run backwards, while MM_TEXT hands the value back as it
// came.
int ToDeviceWidth(const DC* dc, int width) {
    if (dc->state.mapMode == MM_TEXT) return width;
    int w = Bound(Scale(width, dc->state.viewportExt.cx, dc->state.windowExt.cx));
    return w < 0 ? -w : w;
}

// The same for the y axis, where the fixed metric and English modes have a negative viewport
// extent: height 50 in MM_LOENGLISH at 96 dpi scales to -48 and is returned as 48.
int ToDeviceHeight(const DC* dc, int height) {
    if (dc->state.mapMode == MM_TEXT) return height;
    int h = Bound(Scale(height, dc->state.viewportExt.cy, dc->state.windowExt.cy));
    return h < 0 ? -h : h;
}

// Maps two opposite corners and sorts them, so that left <= right and top <= bottom hold even when
// an axis is flipped or the caller gave the corners in reverse.
RECT ToDeviceRect(const DC* dc, int left, int top, int right, int bottom) {
    POINT a = ToDevice(dc, left, top), b = ToDevice(dc, right, bottom);
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Moves a rectangle from device coordinates to surface coordinates, the space of dc->visible and
// of the cached clip rectangles. GetClipBox and EnsureClip subtract the same origin to go back.
RECT SurfaceRect(const DC* dc, RECT d) {
    return RECT{d.left + dc->origin.x, d.top + dc->origin.y, d.right + dc->origin.x, d.bottom + dc->origin.y};
}

static RECT Intersect(RECT a, RECT b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Every empty result becomes the zero rectangle, also when only the height is empty. That is
    // why callers may test right > left alone.
    if (r.left >= r.right || r.top >= r.bottom) r = RECT{0, 0, 0, 0};
    return r;
}

// Must follow any change to the clip, or to the surface and visible rectangle of a DC whose clip
// may have been asked for already; otherwise ClipRects keeps returning the old rectangles.
void ClipChanged(DC* dc) {
    dc->clipValid = false;
}

// Returns the rectangles that may be drawn on, in surface coordinates, rebuilding them if
// ClipChanged was called. The reference is to the DC's own cache, so it should not be held across
// a change to the clip or the DC's end.
const std::vector<RECT>& ClipRects(DC* dc) {
    if (dc->clipValid) return dc->clipCache;
    dc->clipCache.clear();
    RECT visible = dc->visible;
    // The visible rectangle is also cut to the surface's size, so no cached rectangle reaches
    // outside its pixels. A DC without a surface gets an empty list.
    if (dc->surface) visible = Intersect(visible, RECT{0, 0, dc->surface->width, dc->surface->height});
    else visible = RECT{0, 0, 0, 0};
    if (visible.right > visible.left) {
        if (!dc->state.hasClip) {
            dc->clipCache.push_back(visible);
        } else {
            for (const RECT& r : dc->state.clip.rects) {
                // With origin (10, 20), a clip rectangle 0,0,50,50 lies at 10,20,60,70 on the
                // surface; a visible rectangle 0,0,40,100 then leaves 10,20,40,70. Rectangles that
                // fall wholly outside are dropped.
                RECT c = Intersect(SurfaceRect(dc, r), visible);
                if (c.right > c.left) dc->clipCache.push_back(c);
            }
        }
    }
    dc->clipValid = true;
    return dc->clipCache;
}

// The smallest rectangle around all of ClipRects, in surface coordinates. It may cover parts that
// are clipped away, so it serves as a bound and not as the clip itself.
RECT ClipBox(DC* dc) {
    const std::vector<RECT>& rects = ClipRects(dc);
    if (rects.empty()) return RECT{0, 0, 0, 0};
    RECT box = rects[0];
    for (const RECT& r : rects) {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

static void InitState(DCState* s) {
    *s = DCState{};
    s->pen = GetStockObject(BLACK_PEN);
    s->brush = GetStockObject(WHITE_BRUSH);
    s->font = GetStockObject(SYSTEM_FONT);
}

// InitState asks for the same three stock objects while holding a pointer into the new DC. Having
// them made beforehand means those calls add nothing to the table, which could otherwise move the
// record under that pointer.
static HDC NewDC(DCKind kind) {
    // Stock objects first: making them may grow the table.
    GetStockObject(BLACK_PEN);
    GetStockObject(WHITE_BRUSH);
    GetStockObject(SYSTEM_FONT);
    HDC h = NewHandle(Kind::DC);
    if (!h) return 0;
    DC* dc = DCOf(h);
    dc->kind = kind;
    InitState(&dc->state);
    return h;
}

// The result kind of a DC's clip, as the clipping calls report it.
static int ClipKind(DC* dc) {
    // Judged after cutting by the visible rectangle, so a region of several rectangles with one
    // left in view counts as simple, and a DC without a surface reports NULLREGION.
    const std::vector<RECT>& rects = ClipRects(dc);
    if (rects.empty()) return NULLREGION;
    return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// A DC with no clip of its own clips to everything it may touch.
static void EnsureClip(DC* dc) {
    if (dc->state.hasClip) return;
    dc->state.hasClip = true;
    // The visible rectangle is in surface coordinates and the clip in device coordinates, so the
    // origin is taken off: with origin (10, 20), visible 10,20,110,120 becomes the clip
    // 0,0,100,100. ClipRects adds the origin again.
    RECT v = dc->visible;
    dc->state.clip.rects.assign(1, RECT{v.left - dc->origin.x, v.top - dc->origin.y, v.right - dc->origin.x,
                                        v.bottom - dc->origin.y});
}

}  // namespace gdi

using namespace gdi;

namespace plat {

// The surface is kept as a bare pointer that ClipRects later reads, so it has to live as long as
// the DC draws. The clip passed here becomes the visible rectangle; the DC starts without a clip
// region of its own.
HDC GdiCreateWindowDC(HWND hwnd, Surface* surface, POINT origin, RECT clip) {
    HDC h = NewDC(DCKind::Window);
    if (!h) return 0;
    DC* dc = DCOf(h);
    dc->hwnd = hwnd;
    dc->surface = surface;
    dc->origin = origin;
    dc->visible = clip;
    return h;
}

void GdiDestroyWindowDC(HDC hdc) {
    DC* dc = DCOf(hdc);
    // A handle that is stale or belongs to another kind of DC is ignored.
    if (dc && dc->kind == DCKind::Window) FreeHandle(hdc);
}

HWND GdiWindowOfDC(HDC hdc) {
    DC* dc = DCOf(hdc);
    return dc ? dc->hwnd : 0;
}

// A null page is allowed: the DC can then be queried for its resolution but has nothing to draw on
// until GdiSetPrinterPage supplies one.
HDC GdiCreatePrinterDC(Surface* page, int dpi, void* record) {
    if (dpi <= 0) return 0;
    HDC h = NewDC(DCKind::Printer);
    if (!h) return 0;
    DC* dc = DCOf(h);
    dc->printer = record;
    // Sets the scale of the fixed mapping modes, which SetMapMode reads from here, and the
    // resolution that GetDeviceCaps reports.
    dc->logPixels = dpi;
    GdiSetPrinterPage(h, page);
    return h;
}

void* GdiPrinterOfDC(HDC hdc) {
    DC* dc = DCOf(hdc);
    // The kind is checked so that a DC made for anything else gives null.
    return dc && dc->kind == DCKind::Printer ? dc->printer : nullptr;
}

// Switches the DC to another page, or to none, keeping its attributes and clip region. The old
// surface is no longer referred to afterwards, so a caller about to destroy a page should replace
// it here first.
void GdiSetPrinterPage(HDC hdc, Surface* page) {
    DC* dc = DCOf(hdc);
    if (!dc || dc->kind != DCKind::Printer) return;
    dc->surface = page;
    dc->visible = page ? RECT{0, 0, page->width, page->height} : RECT{0, 0, 0, 0};
    ClipChanged(dc);
}

void GdiSetScreenSize(int width, int height) {
    // Both sizes must be positive, or neither is changed.
    if (width > 0 && height > 0) {
        screenWidth = width;
        screenHeight = height;
    }
}

}  // namespace plat

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
    // The screen: a DC that answers queries and draws nowhere (nothing
    // outside the windows of this program belongs to it).  Printer DCs are
    // made by the printing layer.
    const char* name = driver ? driver : device;
    // Without a driver name the device name decides, so a null driver with device "DISPLAY" still
    // gives a screen DC. The comparison ignores case.
    if (!name || strcasecmp(name, "DISPLAY") != 0) {
        // The printing layer's function is tested before use because a program may lack it; other
        // names then fail with 0.
        if (driver && plat::PrinterCreateDC) return plat::PrinterCreateDC(driver, device, output, (const DEVMODE*)initData);
        return 0;
    }
    HDC h = NewDC(DCKind::Info);
    return h;
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
    return CreateDC(driver, device, output, initData);
}

// The DC passed in is ignored: a memory DC starts with a private 1 by 1 monochrome bitmap, and its
// size and depth follow whichever bitmap is selected later.
HDC CreateCompatibleDC(HDC) {
    HDC h = NewDC(DCKind::Memory);
    if (!h) return 0;
    HBITMAP own = 0;
    Bitmap* b = NewBitmap(1, 1, 1, &own);
    // Looked up after NewBitmap, since a new handle may grow the table and a pointer taken earlier
    // could be left dangling.
    DC* dc = DCOf(h);
    if (!b) {
        FreeHandle(h);
        return 0;
    }
    b->store[0] = 0xFFFFFF;
    // Remembered apart from the currently selected bitmap, so that DeleteDC can free it even when
    // another one is selected at the time.
    dc->ownBitmap = own;
    Lookup(own, Kind::Bitmap)->stock = true;
    SelectObject(h, own);
    return h;
}

BOOL DeleteDC(HDC hdc) {
    DC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    // The selected bitmap outlives the DC unless it is the DC's own, so it must stop naming this
    // DC as its holder.
    if (Bitmap* b = BitmapOf(dc->bitmap)) b->selectedInto = 0;
    // What is needed after the DC is gone is copied out first, as FreeHandle ends the record that
    // dc points to.
    HBITMAP own = dc->ownBitmap;
    void* printer = dc->kind == DCKind::Printer ? dc->printer : nullptr;
    FreeHandle(hdc);
    // The printing layer is told once the handle is already free, so it cannot reach the DC
    // through it any more.
    if (printer && plat::PrinterDCDeleted) plat::PrinterDCDeleted(printer);
    if (own) FreeHandle(own);
    return TRUE;
}

int SaveDC(HDC hdc) {
    DC* dc = DCOf(hdc);
    if (!dc) return 0;
    // The whole state is copied, clip region included, so later clip changes do not reach the
    // saved one. The selected bitmap, surface and origin lie outside the state and are not saved.
    dc->saved.push_back(dc->state);
    // The new depth doubles as the level to give RestoreDC, so levels start at 1 and 0 can mean
    // failure.
    return (int)dc->saved.size();
}

BOOL RestoreDC(HDC hdc, int saved) {
    DC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    int depth = (int)dc->saved.size();
    // With three states saved, -1 gives level 3 and -3 gives level 1. Zero and levels beyond the
    // depth are refused below.
    int level = saved < 0 ? depth + saved + 1 : saved;   // -1: the latest
    if (level < 1 || level > depth) return FALSE;
    dc->state = dc->saved[level - 1];
    // The restored level and all those saved after it are dropped: restoring level 1 of 3 empties
    // the stack.
    dc->saved.resize(level - 1);
    // The restored state brings its own clip, which the cached rectangles do not reflect.
    ClipChanged(dc);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    DC* dc = DCOf(hdc);
    if (!dc) return 0;
    // The screen's figures are the starting point and stay for window and information DCs. Memory
    // DCs replace the size by that of their surface, and printer DCs by that of the page, or zero
    // between pages.
    int width = screenWidth, height = screenHeight, bits = 32;
    if (dc->kind == DCKind::Memory || dc->kind == DCKind::Window) {
        if (dc->surface && dc->kind == DCKind::Memory) {
            width = dc->surface->width;
            height = dc->surface->height;
        }
        if (dc->kind == DCKind::Memory) {
            Bitmap* b = BitmapOf(dc->bitmap);
            // A monochrome bitmap is reported as 1 bit per pixel; other depths keep the 32 set
            // above.
            if (b && b->bitsPixel == 1) bits = 1;
        }
    }
    bool printer = dc->kind == DCKind::Printer;
    if (printer) {
        width = dc->surface ? dc->surface->width : 0;
        height = dc->surface ? dc->surface->height : 0;
        bits = 24;
    }
    int dpi = dc->logPixels;
    switch (index) {
    case DRIVERVERSION: return 0x030A;
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case ASPECTX: case ASPECTY: return printer ? dpi : 36;
    // The diagonal of a square pixel, length times the root of 2, rounded: 300 dpi gives 424.
    case ASPECTXY: return printer ? (int)(dpi * 1.41421356 + 0.5) : 51;
    case NUMRESERVED: return printer ? 0 : 20;
    // Pixels to millimetres: 25.4 mm to the inch, with both factors times ten to stay in integers.
    // A width of 1024 at 96 dpi gives 1024 * 254 / 960 = 271.
    case HORZSIZE: return (int)Scale(width, 254, dpi * 10);
    case VERTSIZE: return (int)Scale(height, 254, dpi * 10);
    case HORZRES: return width;
    case VERTRES: return height;
    case BITSPIXEL: return bits;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case NUMCOLORS: return -1;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7807;
    case CLIPCAPS: return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
               RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX: return dpi;
    case LOGPIXELSY: return dpi;
    case SIZEPALETTE: return 0;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return width;
    case PHYSICALHEIGHT: return height;
    default: return 0;
    }
}

DWORD GetDCOrg(HDC hdc) {
    DC* dc = DCOf(hdc);
    if (!dc) return 0;
    // A window's DC: its origin in the top-level surface, placed where the
    // top-level window is on the screen.
    POINT p = dc->origin;
    // A child window shares its top-level window's surface, so the climb goes through the parents
    // until a window without WS_CHILD is found, and its screen position is added. A DC with no
    // window returns its plain origin.
    HWND top = dc->hwnd;
    while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
    RECT r{};
    if (top && GetWindowRect(top, &r)) {
        p.x += r.left;
        p.y += r.top;
    }
    // Only the low 16 bits of each coordinate survive the packing, x in the low word; a caller
    // must read the halves as signed to get negative positions.
    return (DWORD)MAKELONG(p.x, p.y);
}

// ---- Attributes -----------------------------------------------------------------

#define DC_ATTRIBUTE(type, getName, setName, field, fail)                                         \
    type getName(HDC hdc) {                                                                       \
        DC* dc = DCOf(hdc);                                                                       \
        return dc ? (type)dc->state.field : (type)(fail);                                          \
    }
// Each use defines just the getter, which returns the last argument for a bad handle. The setters
// follow by hand, because some of them check or mask their value.
DC_ATTRIBUTE(COLORREF, GetBkColor, SetBkColor, bkColor, CLR_INVALID)
DC_ATTRIBUTE(COLORREF, GetTextColor, SetTextColor, textColor, CLR_INVALID)
DC_ATTRIBUTE(int, GetBkMode, SetBkMode, bkMode, 0)
DC_ATTRIBUTE(int, GetROP2, SetROP2, rop2, 0)
DC_ATTRIBUTE(int, GetStretchBltMode, SetStretchBltMode, stretchMode, 0)
DC_ATTRIBUTE(UINT, GetTextAlign, SetTextAlign, textAlign, 0)
DC_ATTRIBUTE(int, GetTextCharacterExtra, SetTextCharacterExtra, charExtra, 0)
DC_ATTRIBUTE(int, GetMapMode, SetMapMode, mapMode, 0)
#undef DC_ATTRIBUTE

template <typename T, typename F>
static T SetAttribute(HDC hdc, T fail, F apply) {
    // Shared frame of the setters: a bad handle gives the caller's failure value, otherwise apply
    // changes the state and its result, for the plain attributes the old value, is returned.
    DC* dc = DCOf(hdc);
    if (!dc) return fail;
    return apply(dc->state);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    // The top byte is cut off and the 24 colour bits are kept, so 0x02123456 is stored as
    // 0x123456. A stored colour can thus never equal CLR_INVALID.
    return SetAttribute<COLORREF>(hdc, CLR_INVALID, [&](DCState& s) { COLORREF o = s.bkColor; s.bkColor = color & 0xFFFFFF; return o; });
}
COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return SetAttribute<COLORREF>(hdc, CLR_INVALID, [&](DCState& s) { COLORREF o = s.textColor; s.textColor = color & 0xFFFFFF; return o; });
}
int SetBkMode(HDC hdc, int mode) {
    // Neither mode has the value 0, so 0 as a result means failure and not an old mode.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return SetAttribute<int>(hdc, 0, [&](DCState& s) { int o = s.bkMode; s.bkMode = mode; return o; });
}
int SetROP2(HDC hdc, int mode) {
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    return SetAttribute<int>(hdc, 0, [&](DCState& s) { int o = s.rop2; s.rop2 = mode; return o; });
}
int SetStretchBltMode(HDC hdc, int mode) {
    return SetAttribute<int>(hdc, 0, [&](DCState& s) { int o = s.stretchMode; s.stretchMode = mode; return o; });
}
int SetPolyFillMode(HDC hdc, int mode) {
    return SetAttribute<int>(hdc, 0, [&](DCState& s) { int o = s.polyFillMode; s.polyFillMode = mode; return o; });
}
UINT SetTextAlign(HDC hdc, UINT align) {
    return SetAttribute<UINT>(hdc, 0, [&](DCState& s) { UINT o = s.textAlign; s.textAlign = align; return o; });
}
int SetTextCharacterExtra(HDC hdc, int extra) {
    // Zero is a common old value here, so failure is reported by the most negative int instead.
    return SetAttribute<int>(hdc, 0x80000000, [&](DCState& s) { int o = s.charExtra; s.charExtra = extra; return o; });
}
// The extra space is spread over the spaces of the following text calls:
// every space gets extra / count, the first extra % count one unit more.
int SetTextJustification(HDC hdc, int extra, int count) {
    return SetAttribute<int>(hdc, FALSE, [&](DCState& s) {
        // An extra of 10 over 4 spaces makes them 3, 3, 2 and 2 wider. A count of zero or less
        // clears both fields, which switches justification off and keeps a zero divisor out of the
        // state.
        s.breakExtra = count > 0 ? extra : 0;
        s.breakCount = count > 0 ? count : 0;
        return TRUE;
    });
}

DWORD SetBrushOrg(HDC hdc, int x, int y) {
    return SetAttribute<DWORD>(hdc, 0, [&](DCState& s) {
        POINT o = s.brushOrg;
        // The origin is kept modulo 8: 10 becomes 2 and -1 becomes 7.
        s.brushOrg = POINT{x & 7, y & 7};
        return (DWORD)MAKELONG(o.x, o.y);
    });
}

// ---- Mapping modes ------------------------------------------------------------------

int SetMapMode(HDC hdc, int mode) {
    DC* dc = DCOf(hdc);
    // The modes are numbered from MM_TEXT, which is 1, so a result of 0 cannot be mistaken for an
    // old mode.
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    DCState& s = dc->state;
    int old = s.mapMode;
    s.mapMode = mode;
    int dpi = dc->logPixels;
    // Logical units per inch of the fixed modes; y grows upwards in them.
    int perInch = 0;
    switch (mode) {
    case MM_LOMETRIC: perInch = 254; break;
    case MM_HIMETRIC: perInch = 2540; break;
    case MM_LOENGLISH: perInch = 100; break;
    case MM_HIENGLISH: perInch = 1000; break;
    case MM_TWIPS: perInch = 1440; break;
    default: break;
    }
    if (mode == MM_TEXT) {
        s.windowExt = SIZE{1, 1};
        s.viewportExt = SIZE{1, 1};
    } else if (perInch) {
        s.windowExt = SIZE{perInch, perInch};
        // One inch is perInch logical units and dpi pixels, so the extents' ratio is the scale:
        // 720 twips at 96 dpi give 720 * 96 / 1440 = 48 pixels. The negative y extent makes y grow
        // upwards. Both origins stay as they were.
        s.viewportExt = SIZE{dpi, -dpi};
    } else if (old != MM_ISOTROPIC && old != MM_ANISOTROPIC) {
        // Entering a scalable mode keeps the scale of the mode before.
    }
    return old;
}

// Called after either extent changes and adjusts the viewport extent alone, so the window extent
// stays as the program set it. It does nothing outside MM_ISOTROPIC.
static void KeepIsotropic(DCState& s) {
    if (s.mapMode != MM_ISOTROPIC || s.windowExt.cx == 0 || s.windowExt.cy == 0) return;
    // Both axes get the smaller of the two scales, keeping the signs.
    double sx = (double)s.viewportExt.cx / s.windowExt.cx, sy = (double)s.viewportExt.cy / s.windowExt.cy;
    double ax = sx < 0 ? -sx : sx, ay = sy < 0 ? -sy : sy;
    // With window extents 100,100 and viewport extents 200,-300 the scales are 2 and -3; the y
    // extent is cut to -200, so both axes scale by 2 and y still points up.
    if (ax > ay) s.viewportExt.cx = (int)(s.windowExt.cx * ay * (sx < 0 ? -1 : 1));
    else if (ay > ax) s.viewportExt.cy = (int)(s.windowExt.cy * ax * (sy < 0 ? -1 : 1));
}

static bool Scalable(const DCState& s) {
    return s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) {
    DC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->state.windowOrg;
    // The clip cache stays valid here and in the other mapping calls, because the clip is held in
    // device coordinates and does not move with the mapping.
    dc->state.windowOrg = POINT{x, y};
    return TRUE;
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
    DC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->state.viewportOrg;
    dc->state.viewportOrg = POINT{x, y};
    return TRUE;
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) {
    DC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    // Filled in before any check on the new values, so the old extents are reported even when the
    // mode ignores the call or a zero extent is refused.
    if (old) *old = dc->state.windowExt;
    if (!Scalable(dc->state)) return TRUE;   // the other modes keep their extents
    // ToDevice divides by the window extent, so zero is refused and the old extents remain.
    if (x == 0 || y == 0) return FALSE;
    dc->state.windowExt = SIZE{x, y};
    // In MM_ISOTROPIC this may shrink the viewport extent to suit the new window extent, so a
    // program should set the window extent first and the viewport extent after it.
    KeepIsotropic(dc->state);
    return TRUE;
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old) {
    DC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->state.viewportExt;
    if (!Scalable(dc->state)) return TRUE;
    // A zero here would map the whole axis to one point, and ToLogical divides by it.
    if (x == 0 || y == 0) return FALSE;
    dc->state.viewportExt = SIZE{x, y};
    KeepIsotropic(dc->state);
    return TRUE;
}
BOOL GetWindowOrgEx(HDC hdc, POINT* p) { DC* dc = DCOf(hdc); if (!dc || !p) return FALSE; *p = dc->state.windowOrg; return TRUE; }
BOOL GetViewportOrgEx(HDC hdc, POINT* p) { DC* dc = DCOf(hdc); if (!dc || !p) return FALSE; *p = dc->state.viewportOrg; return TRUE; }
BOOL GetWindowExtEx(HDC hdc, SIZE* p) { DC* dc = DCOf(hdc); if (!dc || !p) return FALSE; *p = dc->state.windowExt; return TRUE; }
BOOL GetViewportExtEx(HDC hdc, SIZE* p) { DC* dc = DCOf(hdc); if (!dc || !p) return FALSE; *p = dc->state.viewportExt; return TRUE; }

static DWORD PackPoint(POINT p) { return (DWORD)MAKELONG(p.x, p.y); }
static DWORD PackSize(SIZE s) { return (DWORD)MAKELONG(s.cx, s.cy); }

// The packed forms hold 16 bits for each value, so (3, 5) returns 0x00050003. They return 0 on
// failure, which looks the same as an old value of (0, 0); the Ex forms tell the two apart.
DWORD SetWindowOrg(HDC dc, int x, int y) { POINT o{}; return SetWindowOrgEx(dc, x, y, &o) ? PackPoint(o) : 0; }
DWORD SetViewportOrg(HDC dc, int x, int y) { POINT o{}; return SetViewportOrgEx(dc, x, y, &o) ? PackPoint(o) : 0; }
DWORD SetWindowExt(HDC dc, int x, int y) { SIZE o{}; return SetWindowExtEx(dc, x, y, &o) ? PackSize(o) : 0; }
DWORD SetViewportExt(HDC dc, int x, int y) { SIZE o{}; return SetViewportExtEx(dc, x, y, &o) ? PackSize(o) : 0; }
DWORD GetWindowOrg(HDC dc) { POINT p{}; return GetWindowOrgEx(dc, &p) ? PackPoint(p) : 0; }
DWORD GetViewportOrg(HDC dc) { POINT p{}; return GetViewportOrgEx(dc, &p) ? PackPoint(p) : 0; }
DWORD GetWindowExt(HDC dc) { SIZE s{}; return GetWindowExtEx(dc, &s) ? PackSize(s) : 0; }
DWORD GetViewportExt(HDC dc) { SIZE s{}; return GetViewportExtEx(dc, &s) ? PackSize(s) : 0; }

DWORD OffsetWindowOrg(HDC hdc, int x, int y) {
    DC* dc = DCOf(hdc);
    if (!dc) return 0;
    POINT o = dc->state.windowOrg;
    dc->state.windowOrg = POINT{o.x + x, o.y + y};
    return PackPoint(o);
}
DWORD OffsetViewportOrg(HDC hdc, int x, int y) {
    DC* dc = DCOf(hdc);
    if (!dc) return 0;
    POINT o = dc->state.viewportOrg;
    dc->state.viewportOrg = POINT{o.x + x, o.y + y};
    return PackPoint(o);
}
DWORD ScaleWindowExt(HDC hdc, int xNum, int xDenom, int yNum, int yDenom) {
    DC* dc = DCOf(hdc);
    if (!dc || xDenom == 0 || yDenom == 0) return 0;
    SIZE o = dc->state.windowExt;
    // Multiplies before dividing to keep the fraction: 100 * 3 / 2 is 150. Going through
    // SetWindowExtEx leaves the fixed modes untouched, refuses an extent that comes out as zero
    // and keeps MM_ISOTROPIC even; the old extents are returned in any case.
    SetWindowExtEx(hdc, o.cx * xNum / xDenom, o.cy * yNum / yDenom, nullptr);
    return PackSize(o);
}
DWORD ScaleViewportExt(HDC hdc, int xNum, int xDenom, int yNum, int yDenom) {
    DC* dc = DCOf(hdc);
    if (!dc || xDenom == 0 || yDenom == 0) return 0;
    SIZE o = dc->state.viewportExt;
    SetViewportExtEx(hdc, o.cx * xNum / xDenom, o.cy * yNum / yDenom, nullptr);
    return PackSize(o);
}

BOOL LPtoDP(HDC hdc, POINT* points, int count) {
    DC* dc = DCOf(hdc);
    if (!dc || !points) return FALSE;
    // The points are converted in place; a count of zero or less changes nothing and still
    // succeeds.
    for (int i = 0; i < count; ++i) points[i] = ToDevice(dc, points[i].x, points[i].y);
    return TRUE;
}

BOOL DPtoLP(HDC hdc, POINT* points, int count) {
    DC* dc = DCOf(hdc);
    if (!dc || !points) return FALSE;
    for (int i = 0; i < count; ++i) points[i] = ToLogical(dc, points[i].x, points[i].y);
    return TRUE;
}

// ---- Clipping -------------------------------------------------------------------------

int SelectClipRgn(HDC hdc, HRGN region) {
    DC* dc = DCOf(hdc);
    if (!dc) return ERROR;
    Region* r = RegionOf(region);
    // A null handle is a valid request to remove the clip, while a handle that is not a region is
    // an error and leaves the present clip alone.
    if (region && !r) return ERROR;
    dc->state.hasClip = r != nullptr;
    // The region is copied, so the caller may change or delete its own afterwards. Its coordinates
    // are taken as device units, without going through the mapping mode.
    dc->state.clip = r ? *r : Region{};
    ClipChanged(dc);
    return ClipKind(dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = DCOf(hdc);
    if (!dc) return ERROR;
    // Gives a DC without a clip an explicit region to cut, starting from all it may touch. A later
    // RestoreDC or SelectClipRgn with a null region undoes this.
    EnsureClip(dc);
    RegionIntersectRect(&dc->state.clip, ToDeviceRect(dc, left, top, right, bottom));
    ClipChanged(dc);
    return ClipKind(dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = DCOf(hdc);
    if (!dc) return ERROR;
    EnsureClip(dc);
    // Taking 0,0,50,50 out of a visible 100 by 100 area leaves an L shape that no single rectangle
    // can hold, so the result is COMPLEXREGION.
    RegionSubtractRect(&dc->state.clip, ToDeviceRect(dc, left, top, right, bottom));
    ClipChanged(dc);
    return ClipKind(dc);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
    DC* dc = DCOf(hdc);
    if (!dc) return ERROR;
    // Without a clip region there is nothing to move: the visible rectangle belongs to the DC and
    // stays put.
    if (dc->state.hasClip) {
        int ddx = ToDeviceWidth(dc, dx) * (dx < 0 ? -1 : 1), ddy = ToDeviceHeight(dc, dy) * (dy < 0 ? -1 : 1);
        for (RECT& r : dc->state.clip.rects) {
            r.left += ddx; r.right += ddx; r.top += ddy; r.bottom += ddy;
        }
        ClipChanged(dc);
    }
    return ClipKind(dc);
}

int GetClipBox(HDC hdc, RECT* rect) {
    DC* dc = DCOf(hdc);
    if (!dc || !rect) return ERROR;
    RECT box = ClipBox(dc);
    int kind = ClipKind(dc);
    // Such a DC has an empty clip list, so the box and kind found above are replaced. A printer DC
    // without a page takes this way too.
    if (!dc->surface) {
        // An information DC: the whole screen.
        box = RECT{0, 0, screenWidth, screenHeight};
        kind = SIMPLEREGION;
    } else {
        box = RECT{box.left - dc->origin.x, box.top - dc->origin.y, box.right - dc->origin.x, box.bottom - dc->origin.y};
    }
    // The corners are mapped back to logical units and sorted again, since an upward y axis swaps
    // top and bottom.
    POINT a = ToLogical(dc, box.left, box.top), b = ToLogical(dc, box.right, box.bottom);
    *rect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return kind;
}

BOOL PtVisible(HDC hdc, int x, int y) {
    DC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    POINT d = ToDevice(dc, x, y);
    // The point is moved to surface coordinates by hand, as InClip is asked in the same space as
    // the cached rectangles.
    return InClip(dc, d.x + dc->origin.x, d.y + dc->origin.y);
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
    DC* dc = DCOf(hdc);
    if (!dc || !rect) return FALSE;
    // Sorted by ToDeviceRect, so a rectangle given with its corners reversed is tested like any
    // other. One that is empty in device units is never visible.
    RECT s = SurfaceRect(dc, ToDeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom));
    // Tested against each clip rectangle and not against ClipBox, so a rectangle lying wholly in a
    // hole of the clip is reported as not visible.
    for (const RECT& c : ClipRects(dc)) {
        RECT i = Intersect(s, c);
        if (i.right > i.left) return TRUE;
    }
    return FALSE;
}
