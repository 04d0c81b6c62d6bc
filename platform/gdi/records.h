// The records behind GDI handles, shared by the modules of the drawing layer.
//
// Every object and DC lives in one handle table (objects.cpp); a handle is
// the index of its slot, never 0.  A DC draws into a Surface: a window's
// top-level surface (at the window's origin, clipped to what of the window
// is visible) or the pixels of the bitmap selected into a memory DC.
// Coordinates pass logical -> device (the DC's own pixels, mapping mode
// applied) -> surface (device + origin).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "win/types.h"
#include "win/gdi.h"
#include "gdi/surface.h"

namespace gdi {

using plat::Surface;

enum class Kind : uint8_t { Free, Pen, Brush, Font, Bitmap, Region, Palette, DC };

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Brush {
    int style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    // BS_PATTERN: 8x8 colours; when mono, 0 bits take the text colour and
    // 1 bits the background colour of the DC, as monochrome blits do.
    bool mono = false;
    uint32_t pattern[64] = {};
};

struct FontFace;   // a realised font (text.cpp)

struct Font {
    LOGFONT logFont = {};
    FontFace* face = nullptr;   // realised on first use
};

struct Bitmap {
    Surface surface;                 // pixels point into store
    std::vector<uint32_t> store;
    int bitsPixel = 32;              // 1 for monochrome bitmaps (pixels 0 or 0xFFFFFF)
    HDC selectedInto = 0;
};

// A region is a list of disjoint rectangles (device coordinates).
struct Region {
    std::vector<RECT> rects;
};

struct Palette {
    std::vector<PALETTEENTRY> entries;
};

enum class DCKind : uint8_t { Window, Memory, Info, Printer };

struct DCState {
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HPALETTE palette = 0;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = 0;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    int charExtra = 0;
    int breakExtra = 0;             // SetTextJustification: logical units spread
    int breakCount = 0;             // over this many break characters
    int mapMode = MM_TEXT;
    POINT windowOrg = {0, 0};
    SIZE windowExt = {1, 1};
    POINT viewportOrg = {0, 0};
    SIZE viewportExt = {1, 1};
    POINT position = {0, 0};        // current position, logical
    POINT brushOrg = {0, 0};
    bool hasClip = false;
    Region clip;                    // device coordinates, when hasClip
};

struct DC {
    DCKind kind = DCKind::Memory;
    HWND hwnd = 0;
    Surface* surface = nullptr;     // null for an information DC
    POINT origin = {0, 0};          // device (0,0) in the surface
    RECT visible = {0, 0, 0, 0};    // surface coordinates the DC may touch
    HBITMAP bitmap = 0;             // memory DCs: the selected bitmap
    DCState state;
    std::vector<DCState> saved;
    void* printer = nullptr;        // printer DCs: the printing layer's own record
    int logPixels = 96;
    HBITMAP ownBitmap = 0;          // memory DCs: the 1 x 1 monochrome bitmap they start with
    std::vector<RECT> clipCache;    // ClipRects, valid while clipValid
    bool clipValid = false;
};

struct Object {
    Kind kind = Kind::Free;
    bool stock = false;
    std::unique_ptr<Pen> pen;
    std::unique_ptr<Brush> brush;
    std::unique_ptr<Font> font;
    std::unique_ptr<Bitmap> bitmap;
    std::unique_ptr<Region> region;
    std::unique_ptr<Palette> palette;
    std::unique_ptr<DC> dc;
};

// objects.cpp: the handle table.
HANDLE NewHandle(Kind kind);
Object* Lookup(HANDLE handle, Kind kind);
Pen* PenOf(HANDLE handle);
Brush* BrushOf(HANDLE handle);
Font* FontOf(HANDLE handle);
Bitmap* BitmapOf(HANDLE handle);
Region* RegionOf(HANDLE handle);
Palette* PaletteOf(HANDLE handle);
DC* DCOf(HANDLE handle);
void FreeHandle(HANDLE handle);
Bitmap* NewBitmap(int width, int height, int bitsPixel, HBITMAP* handle);
uint32_t MonoOf(COLORREF color);     // 0 or 0xFFFFFF, as a monochrome surface stores it

// dc.cpp: coordinates and clipping.
POINT ToDevice(const DC* dc, int x, int y);
int ToDeviceWidth(const DC* dc, int width);    // a logical x distance in pixels
int ToDeviceHeight(const DC* dc, int height);
RECT ToDeviceRect(const DC* dc, int left, int top, int right, int bottom);   // normalised
// The rectangles (surface coordinates) a DC may draw into, its clip applied.
const std::vector<RECT>& ClipRects(DC* dc);
RECT ClipBox(DC* dc);                          // surface coordinates
void ClipChanged(DC* dc);
RECT SurfaceRect(const DC* dc, RECT device);   // device -> surface

// region.cpp: rectangle sets.
void RegionAddRect(Region* region, RECT rect);
void RegionSubtractRect(Region* region, RECT rect);
void RegionIntersectRect(Region* region, RECT rect);
RECT RegionBox(const Region* region);
int RegionKind(const Region* region);

// raster.cpp: pixels.  Colours are 0x00RRGGBB in surfaces and COLORREF
// (0x00BBGGRR) in calls.
uint32_t PixelOf(COLORREF color);
COLORREF ColorOf(uint32_t pixel);
uint32_t Rop2Apply(int rop2, uint32_t pen, uint32_t dest);
uint32_t Rop3Apply(DWORD rop, uint32_t pattern, uint32_t source, uint32_t dest);
bool RopUsesSource(DWORD rop);
bool RopUsesPattern(DWORD rop);
// Fills a device rectangle of the DC with its brush (or a given one) by a ROP3.
void FillWithBrush(DC* dc, RECT device, const Brush* brush, DWORD rop);
void PlotPen(DC* dc, int sx, int sy, uint32_t pixel, int width);   // surface coordinates
uint32_t BrushPixel(const DC* dc, const Brush* brush, int sx, int sy);
bool InClip(DC* dc, int sx, int sy);

// text.cpp: the realised font of a DC.
FontFace* FaceOfDC(DC* dc);
void FaceRelease(FontFace* face);

// drawlog.cpp: recording.
void LogFill(DC* dc, RECT device, COLORREF color, DWORD rop);
void LogLine(DC* dc, POINT fromDevice, POINT toDevice, COLORREF color, int rop2);
void LogBlit(DC* dc, RECT device, DWORD rop);
void LogText(DC* dc, POINT refDevice, RECT cellDevice, const char* text, int count, const int* advances,
             bool opaque);

}  // namespace gdi
