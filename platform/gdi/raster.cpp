// The rasteriser: surfaces, raster operations, lines, shapes, fills, blits
// and single pixels, with the pixel rules of the original platform.
//
// Rectangles cover left..right-1 and top..bottom-1.  A line sets the pixels
// from its start up to but not including its end.  Every write goes through
// the DC's clip rectangles, so nothing outside them is touched.  A
// monochrome bitmap stores 0 (black) or 0xFFFFFF (white) pixels; colours
// drawn into it are first turned into one of those, and blits between mono
// and colour use the text and background colours as the original did.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "win.h"
#include "gdi/records.h"
#include "plat/drawlog.h"

namespace plat {

Surface* SurfaceCreate(int width, int height) {
    Surface* s = new Surface;
    SurfaceResize(s, width, height);
    return s;
}

void SurfaceResize(Surface* s, int width, int height) {
    if (!s) return;
    width = std::clamp(width, 0, 16384);
    height = std::clamp(height, 0, 16384);
    uint32_t* pixels = width && height ? new uint32_t[(size_t)width * height] : nullptr;
    if (pixels) std::fill(pixels, pixels + (size_t)width * height, 0xFFFFFFu);
    int w = std::min(width, s->width), h = std::min(height, s->height);
    for (int y = 0; y < h; ++y) memcpy(pixels + (size_t)y * width, s->pixels + (size_t)y * s->width, (size_t)w * 4);
    delete[] s->pixels;
    s->pixels = pixels;
    s->width = width;
    s->height = height;
    s->changed = RECT{0, 0, width, height};
}

void SurfaceDestroy(Surface* s) {
    if (!s) return;
    DrawLogStop(s);
    delete[] s->pixels;
    delete s;
}

}  // namespace plat

// System colours are the window layer's.
COLORREF GetSysColor(int index) __attribute__((weak));

namespace gdi {

uint32_t PixelOf(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

COLORREF ColorOf(uint32_t p) {
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

uint32_t Rop2Apply(int rop2, uint32_t pen, uint32_t dest) {
    // (rop2 - 1) is a truth table: bit (pen << 1 | dest) gives the result.
    unsigned table = (unsigned)(rop2 - 1) & 15;
    uint32_t r = 0;
    if (table & 1) r |= ~pen & ~dest;
    if (table & 2) r |= ~pen & dest;
    if (table & 4) r |= pen & ~dest;
    if (table & 8) r |= pen & dest;
    return r & 0xFFFFFF;
}

uint32_t Rop3Apply(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
    // The high byte of the low word... bits 16-23 are the truth table:
    // bit (pattern << 2 | source << 1 | dest) gives the result.
    unsigned table = (rop >> 16) & 0xFF;
    switch (table) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x55: return ~d & 0xFFFFFF;
    case 0x5A: return (p ^ d) & 0xFFFFFF;
    case 0x66: return (s ^ d) & 0xFFFFFF;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    default: break;
    }
    uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(table & (1u << i))) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r & 0xFFFFFF;
}

bool RopUsesSource(DWORD rop) {
    unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 2) & 0x33) != (t & 0x33);
}

bool RopUsesPattern(DWORD rop) {
    unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}

static bool IsMono(const DC* dc) {
    if (dc->kind != DCKind::Memory) return false;
    Bitmap* b = BitmapOf(dc->bitmap);
    return b && b->bitsPixel == 1;
}

// A colour as the DC's surface stores it.
static uint32_t Device(const DC* dc, COLORREF c) {
    return IsMono(dc) ? MonoOf(c) : PixelOf(c);
}

bool InClip(DC* dc, int sx, int sy) {
    for (const RECT& c : ClipRects(dc))
        if (sx >= c.left && sx < c.right && sy >= c.top && sy < c.bottom) return true;
    return false;
}

// Calls f(pixel, x, y) for every pixel of a surface rectangle inside the clip.
template <typename F>
static void ForEachPixel(DC* dc, RECT r, F f) {
    if (!dc->surface || !dc->surface->pixels) return;
    for (const RECT& c : ClipRects(dc)) {
        int l = std::max(r.left, c.left), t = std::max(r.top, c.top);
        int rr = std::min(r.right, c.right), b = std::min(r.bottom, c.bottom);
        plat::SurfaceChanged(dc->surface, l, t, rr, b);
        for (int y = t; y < b; ++y) {
            uint32_t* row = dc->surface->pixels + (size_t)y * dc->surface->width;
            for (int x = l; x < rr; ++x) f(row + x, x, y);
        }
    }
}

static bool HatchBit(int hatch, int x, int y) {
    switch (hatch) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 7 || y == 7;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
    }
}

// The brush's pixel at a surface position; false where the brush leaves the
// pixel alone (hollow brushes, the gaps of a hatch on a transparent DC).
static bool BrushAt(const DC* dc, const Brush* b, int sx, int sy, uint32_t* out) {
    int px = (sx - dc->state.brushOrg.x) & 7, py = (sy - dc->state.brushOrg.y) & 7;
    switch (b->style) {
    case BS_SOLID: *out = Device(dc, b->color); return true;
    case BS_HATCHED:
        if (HatchBit(b->hatch, px, py)) {
            *out = Device(dc, b->color);
            return true;
        }
        if (dc->state.bkMode == TRANSPARENT) return false;
        *out = Device(dc, dc->state.bkColor);
        return true;
    case BS_PATTERN: {
        uint32_t p = b->pattern[py * 8 + px];
        if (b->mono) *out = Device(dc, p ? dc->state.bkColor : dc->state.textColor);
        else *out = IsMono(dc) ? MonoOf(ColorOf(p)) : p;
        return true;
    }
    default: return false;
    }
}

uint32_t BrushPixel(const DC* dc, const Brush* brush, int sx, int sy) {
    uint32_t p = 0;
    BrushAt(dc, brush, sx, sy, &p);
    return p;
}

void FillWithBrush(DC* dc, RECT device, const Brush* brush, DWORD rop) {
    if (device.left >= device.right || device.top >= device.bottom) return;
    RECT s = SurfaceRect(dc, device);
    bool pattern = RopUsesPattern(rop);
    if (pattern && (!brush || brush->style == BS_NULL)) return;
    LogFill(dc, device, brush ? brush->color : 0, rop);
    if (pattern && brush->style == BS_SOLID && ((rop >> 16) & 0xFF) == 0xF0) {
        uint32_t c = Device(dc, brush->color);
        ForEachPixel(dc, s, [&](uint32_t* px, int, int) { *px = c; });
        return;
    }
    bool mono = IsMono(dc);
    ForEachPixel(dc, s, [&](uint32_t* px, int x, int y) {
        uint32_t p = 0;
        if (pattern && !BrushAt(dc, brush, x, y, &p)) return;
        uint32_t r = Rop3Apply(rop, p, 0, *px);
        *px = mono ? MonoOf(ColorOf(r)) : r;
    });
}

// Fills with the brush by a binary raster operation (shapes use ROP2 for
// their interiors as for their outlines).
static void FillRop2(DC* dc, RECT s, const Brush* brush, int rop2) {
    if (!brush || brush->style == BS_NULL) return;
    ForEachPixel(dc, s, [&](uint32_t* px, int x, int y) {
        uint32_t p = 0;
        if (BrushAt(dc, brush, x, y, &p)) *px = Rop2Apply(rop2, p, *px);
    });
}

static void Plot(DC* dc, int sx, int sy, uint32_t pixel, int rop2) {
    if (!dc->surface || !dc->surface->pixels) return;
    if (!InClip(dc, sx, sy)) return;
    plat::SurfaceChanged(dc->surface, sx, sy, sx + 1, sy + 1);
    uint32_t* px = dc->surface->pixels + (size_t)sy * dc->surface->width + sx;
    *px = Rop2Apply(rop2, pixel, *px);
}

void PlotPen(DC* dc, int sx, int sy, uint32_t pixel, int width) {
    if (width <= 1) {
        Plot(dc, sx, sy, pixel, dc->state.rop2);
        return;
    }
    int from = -(width - 1) / 2;
    for (int dy = from; dy < from + width; ++dy)
        for (int dx = from; dx < from + width; ++dx) Plot(dc, sx + dx, sy + dy, pixel, dc->state.rop2);
}

// The on/off runs of the styled pens, in pixels.
static bool StyleOn(int style, int step) {
    static const int dash[] = {18, 6};
    static const int dot[] = {3, 3};
    static const int dashDot[] = {9, 6, 3, 6};
    static const int dashDotDot[] = {9, 3, 3, 3, 3, 3};
    const int* runs = nullptr;
    int n = 0;
    switch (style) {
    case PS_DASH: runs = dash; n = 2; break;
    case PS_DOT: runs = dot; n = 2; break;
    case PS_DASHDOT: runs = dashDot; n = 4; break;
    case PS_DASHDOTDOT: runs = dashDotDot; n = 6; break;
    default: return true;
    }
    int total = 0;
    for (int i = 0; i < n; ++i) total += runs[i];
    int at = step % total;
    for (int i = 0; i < n; ++i) {
        if (at < runs[i]) return (i & 1) == 0;
        at -= runs[i];
    }
    return true;
}

// Walks the pixels of a line from a to b, b excluded.
template <typename F>
static void WalkLine(int x0, int y0, int x1, int y1, F f) {
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int steps = std::max(dx, dy);
    int err = (dx > dy ? dx : -dy) / 2;
    int x = x0, y = y0;
    for (int i = 0; i < steps; ++i) {
        f(x, y, i);
        int e = err;
        if (e > -dx) { err -= dy; x += sx; }
        if (e < dy) { err += dx; y += sy; }
    }
}

// A wide solid line: every pixel whose centre lies within width/2 of the
// segment, so that both ends and the joins of a polyline are round. Each
// pixel is drawn once per segment, row by row over the clip box only.
static void WideLine(DC* dc, POINT a, POINT b, uint32_t c, int width) {
    int ox = dc->origin.x, oy = dc->origin.y;
    // The pen is centred where a square of `width` pixels around the 1-pixel
    // line would be.
    double off = -(width - 1) / 2 + width / 2.0;
    double ax = a.x + ox + off, ay = a.y + oy + off, bx = b.x + ox + off, by = b.y + oy + off;
    double r = width / 2.0;
    RECT box = ClipBox(dc);
    int top = std::max<int64_t>(box.top, (int64_t)std::floor(std::min(ay, by) - r));
    int bottom = std::min<int64_t>(box.bottom, (int64_t)std::ceil(std::max(ay, by) + r));
    double dx = bx - ax, dy = by - ay, len = std::sqrt(dx * dx + dy * dy);
    for (int y = top; y < bottom; ++y) {
        double yc = y + 0.5, lo = 1e300, hi = -1e300;
        auto Disc = [&](double px, double py) {
            double h = r * r - (yc - py) * (yc - py);
            if (h < 0) return;
            h = std::sqrt(h);
            lo = std::min(lo, px - h);
            hi = std::max(hi, px + h);
        };
        Disc(ax, ay);
        Disc(bx, by);
        if (len > 0 && dx != 0) {
            // The body: 0 <= projection <= len and |distance| <= r, both
            // linear in x along the row.
            double ux = dx / len, uy = dy / len;
            double t0 = (0 - (yc - ay) * uy) / ux, t1 = (len - (yc - ay) * uy) / ux;
            double bl = std::min(t0, t1), bh = std::max(t0, t1);
            // distance = (x - ax) * -uy + (yc - ay) * ux
            double n0 = -uy, base = (yc - ay) * ux;
            double d0, d1;
            if (n0 != 0) {
                d0 = (-r - base) / n0;
                d1 = (r - base) / n0;
                if (d0 > d1) std::swap(d0, d1);
            } else if (std::fabs(base) <= r) {
                d0 = -1e300;
                d1 = 1e300;
            } else {
                d0 = 1;
                d1 = 0;
            }
            double l = std::max(bl, d0), h = std::min(bh, d1);
            if (l <= h) {
                lo = std::min(lo, ax + l);
                hi = std::max(hi, ax + h);
            }
        } else if (len > 0 && yc >= std::min(ay, by) && yc <= std::max(ay, by)) {
            lo = std::min(lo, ax - r);
            hi = std::max(hi, ax + r);
        }
        if (lo > hi) continue;
        // Pixels whose centres fall in [lo, hi].
        int64_t from = std::max<int64_t>(box.left, (int64_t)std::ceil(lo - 0.5));
        int64_t to = std::min<int64_t>(box.right, (int64_t)std::floor(hi - 0.5) + 1);
        for (int64_t x = from; x < to; ++x) Plot(dc, (int)x, y, c, dc->state.rop2);
    }
}

static void PenLine(DC* dc, POINT a, POINT b) {
    Pen* pen = PenOf(dc->state.pen);
    if (!pen || pen->style == PS_NULL) return;
    LogLine(dc, a, b, pen->color, dc->state.rop2);
    uint32_t c = Device(dc, pen->color);
    uint32_t back = Device(dc, dc->state.bkColor);
    int width = ToDeviceWidth(dc, pen->width);
    if (width < 1) width = 1;
    bool styled = pen->style != PS_SOLID && pen->style != PS_INSIDEFRAME && width == 1;
    if (width > 1) {
        WideLine(dc, a, b, c, width);
        return;
    }
    int ox = dc->origin.x, oy = dc->origin.y;
    // A line far longer than any surface is cut to the clip box first (it
    // would otherwise walk millions of pixels that draw nothing); lines of
    // ordinary length keep their exact pixels.
    if (std::abs((int64_t)b.x - a.x) + std::abs((int64_t)b.y - a.y) > 65536) {
        RECT box = ClipBox(dc);
        double x0 = a.x, y0 = a.y, dx = (double)b.x - a.x, dy = (double)b.y - a.y, t0 = 0, t1 = 1;
        double lo[2] = {box.left - ox - 2.0 - width, box.top - oy - 2.0 - width};
        double hi[2] = {box.right - ox + 2.0 + width, box.bottom - oy + 2.0 + width};
        double p[4] = {-dx, dx, -dy, dy}, q[4] = {x0 - lo[0], hi[0] - x0, y0 - lo[1], hi[1] - y0};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0) return;
                continue;
            }
            double r = q[i] / p[i];
            if (p[i] < 0) t0 = std::max(t0, r);
            else t1 = std::min(t1, r);
        }
        if (t0 >= t1) return;
        b = POINT{(int)std::lround(x0 + t1 * dx), (int)std::lround(y0 + t1 * dy)};
        a = POINT{(int)std::lround(x0 + t0 * dx), (int)std::lround(y0 + t0 * dy)};
    }
    WalkLine(a.x, a.y, b.x, b.y, [&](int x, int y, int step) {
        if (!styled || StyleOn(pen->style, step)) PlotPen(dc, x + ox, y + oy, c, width);
        else if (dc->state.bkMode == OPAQUE) Plot(dc, x + ox, y + oy, back, dc->state.rop2);
    });
}

static DC* Drawable(HDC hdc) {
    DC* dc = DCOf(hdc);
    return dc;
}

}  // namespace gdi

using namespace gdi;

// ---- Lines ----------------------------------------------------------------------------

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
    DC* dc = Drawable(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->state.position;
    dc->state.position = POINT{x, y};
    return TRUE;
}

DWORD MoveTo(HDC hdc, int x, int y) {
    POINT old{};
    return MoveToEx(hdc, x, y, &old) ? (DWORD)MAKELONG(old.x, old.y) : 0;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* p) {
    DC* dc = Drawable(hdc);
    if (!dc || !p) return FALSE;
    *p = dc->state.position;
    return TRUE;
}

DWORD GetCurrentPosition(HDC hdc) {
    POINT p{};
    return GetCurrentPositionEx(hdc, &p) ? (DWORD)MAKELONG(p.x, p.y) : 0;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DC* dc = Drawable(hdc);
    if (!dc) return FALSE;
    POINT a = ToDevice(dc, dc->state.position.x, dc->state.position.y);
    POINT b = ToDevice(dc, x, y);
    PenLine(dc, a, b);
    dc->state.position = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    DC* dc = Drawable(hdc);
    if (!dc || !points || count < 2) return FALSE;
    for (int i = 1; i < count; ++i)
        PenLine(dc, ToDevice(dc, points[i - 1].x, points[i - 1].y), ToDevice(dc, points[i].x, points[i].y));
    return TRUE;
}

void LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data) {
    if (!proc) return;
    WalkLine(x1, y1, x2, y2, [&](int x, int y, int) { proc(x, y, data); });
}

// Fills and outlines a shape given as one span [from, to) of device x per
// row of d. The outline of a row reaches to where the rows within the pen
// width beside it begin, so that the curve has no gaps; inside it the brush
// fills.
static void DrawSpans(DC* dc, RECT d, const std::vector<int>& from, const std::vector<int>& to, int w) {
    int bh = d.bottom - d.top;
    Brush* brush = BrushOf(dc->state.brush);
    Pen* pen = PenOf(dc->state.pen);
    uint32_t c = pen ? Device(dc, pen->color) : 0;
    if (brush && brush->style != BS_NULL) LogFill(dc, d, brush->color, PATCOPY);
    int ox = dc->origin.x, oy = dc->origin.y;
    for (int i = 0; i < bh; ++i) {
        int outerFrom = from[i], outerTo = to[i];
        int innerFrom = outerFrom, innerTo = outerTo;
        if (w > 0) {
            int nf = outerFrom, nt = outerTo;
            for (int k = -w; k <= w; ++k) {
                if (k == 0) continue;
                int j = i + k;
                if (j < 0 || j >= bh) { nf = outerTo; nt = outerFrom; break; }
                nf = std::max(nf, from[j]);
                nt = std::min(nt, to[j]);
            }
            innerFrom = std::max(outerFrom + w, nf);
            innerTo = std::min(outerTo - w, nt);
            if (innerTo < innerFrom) innerTo = innerFrom;
        }
        int y = d.top + i + oy;
        if (innerTo > innerFrom) FillRop2(dc, RECT{innerFrom + ox, y, innerTo + ox, y + 1}, brush, dc->state.rop2);
        if (w > 0) {
            for (int x = outerFrom; x < innerFrom; ++x) Plot(dc, x + ox, y, c, dc->state.rop2);
            for (int x = std::max(innerTo, innerFrom); x < outerTo; ++x) Plot(dc, x + ox, y, c, dc->state.rop2);
        }
    }
}


// ---- Shapes ---------------------------------------------------------------------------

static int PenWidth(DC* dc) {
    Pen* pen = PenOf(dc->state.pen);
    if (!pen || pen->style == PS_NULL) return 0;
    return std::max(1, ToDeviceWidth(dc, pen->width));
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = Drawable(hdc);
    if (!dc) return FALSE;
    RECT d = ToDeviceRect(dc, left, top, right, bottom);
    int w = PenWidth(dc);
    Brush* brush = BrushOf(dc->state.brush);
    if (w == 0) {
        // Without a pen the shape is one pixel smaller to the right and below.
        RECT inner{d.left, d.top, d.right - 1, d.bottom - 1};
        if (brush && brush->style != BS_NULL) LogFill(dc, inner, brush->color, PATCOPY);
        FillRop2(dc, SurfaceRect(dc, inner), brush, dc->state.rop2);
        return TRUE;
    }
    if (d.right - d.left < 2 || d.bottom - d.top < 2) {
        d.right = std::max(d.right, d.left + 1);
        d.bottom = std::max(d.bottom, d.top + 1);
    }
    RECT inner{d.left + w, d.top + w, d.right - w, d.bottom - w};
    if (inner.left < inner.right && inner.top < inner.bottom) {
        if (brush && brush->style != BS_NULL) LogFill(dc, inner, brush->color, PATCOPY);
        FillRop2(dc, SurfaceRect(dc, inner), brush, dc->state.rop2);
    }
    // The frame, w pixels wide inside the rectangle, each pixel once.
    Pen* pen = PenOf(dc->state.pen);
    LogLine(dc, POINT{d.left, d.top}, POINT{d.right, d.bottom}, pen->color, dc->state.rop2);
    uint32_t c = Device(dc, pen->color);
    RECT s = SurfaceRect(dc, d);
    RECT si = SurfaceRect(dc, inner);
    ForEachPixel(dc, s, [&](uint32_t* px, int x, int y) {
        if (x >= si.left && x < si.right && y >= si.top && y < si.bottom) return;
        *px = Rop2Apply(dc->state.rop2, c, *px);
    });
    return TRUE;
}


BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    DC* dc = Drawable(hdc);
    if (!dc) return FALSE;
    RECT d = ToDeviceRect(dc, left, top, right, bottom);
    POINT o = ToDevice(dc, 0, 0), e = ToDevice(dc, ellipseWidth, ellipseHeight);
    int ew = std::abs(e.x - o.x), eh = std::abs(e.y - o.y);
    if (ew <= 1 || eh <= 1) return Rectangle(hdc, left, top, right, bottom);
    int w = PenWidth(dc);
    if (w == 0) {
        d.right -= 1;
        d.bottom -= 1;
    }
    int bw = d.right - d.left, bh = d.bottom - d.top;
    if (bw <= 0 || bh <= 0) return TRUE;
    if (bw > 65536 || bh > 65536) return FALSE;
    // The corners are quarters of an ew x eh ellipse, no larger than the box.
    double a = std::min(ew, bw) / 2.0, b = std::min(eh, bh) / 2.0;
    std::vector<int> from(bh), to(bh);
    for (int i = 0; i < bh; ++i) {
        double yc = i + 0.5, inset = 0;
        double dy = yc < b ? (b - yc) / b : yc > bh - b ? (yc - (bh - b)) / b : 0;
        if (dy > 0) inset = a - (dy < 1 ? a * std::sqrt(1 - dy * dy) : 0);
        from[i] = (int)std::lround(d.left + inset);
        to[i] = (int)std::lround(d.right - inset);
        if (to[i] <= from[i]) {
            from[i] = (int)std::floor(d.left + bw / 2.0);
            to[i] = from[i] + 1;
        }
    }
    DrawSpans(dc, d, from, to, w);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = Drawable(hdc);
    if (!dc) return FALSE;
    RECT d = ToDeviceRect(dc, left, top, right, bottom);
    int w = PenWidth(dc);
    if (w == 0) {
        d.right -= 1;
        d.bottom -= 1;
    }
    int bw = d.right - d.left, bh = d.bottom - d.top;
    if (bw <= 0 || bh <= 0) return TRUE;
    // Beyond the 16-bit coordinates of the original platform nothing is drawn.
    if (bw > 65536 || bh > 65536) return FALSE;
    // For each row the span the ellipse covers (pixel centres inside it).
    double cx = d.left + bw / 2.0, cy = d.top + bh / 2.0, a = bw / 2.0, b = bh / 2.0;
    std::vector<int> from(bh), to(bh);
    for (int i = 0; i < bh; ++i) {
        double dy = (d.top + i + 0.5 - cy) / b;
        double half = dy * dy < 1 ? a * std::sqrt(1 - dy * dy) : 0;
        from[i] = (int)std::lround(cx - half);
        to[i] = (int)std::lround(cx + half);
        if (to[i] <= from[i]) {
            from[i] = (int)std::floor(cx);
            to[i] = from[i] + 1;
        }
    }
    DrawSpans(dc, d, from, to, w);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    DC* dc = Drawable(hdc);
    if (!dc || !points || count < 2) return FALSE;
    std::vector<POINT> p(count);
    for (int i = 0; i < count; ++i) p[i] = ToDevice(dc, points[i].x, points[i].y);
    Brush* brush = BrushOf(dc->state.brush);
    if (brush && brush->style != BS_NULL) {
        int top = p[0].y, bottom = p[0].y;
        for (const POINT& q : p) { top = std::min(top, q.y); bottom = std::max(bottom, q.y); }
        std::vector<double> xs;
        // Rows outside the clip box draw nothing.
        RECT box = ClipBox(dc);
        top = std::max(top, box.top - dc->origin.y);
        bottom = std::min(bottom, box.bottom - dc->origin.y);
        for (int y = top; y < bottom; ++y) {
            double yc = y + 0.5;
            xs.clear();
            std::vector<std::pair<double, int>> crossings;
            for (int i = 0; i < count; ++i) {
                POINT a = p[i], b = p[(i + 1) % count];
                if ((a.y <= yc) == (b.y <= yc)) continue;
                double x = a.x + (yc - a.y) * (b.x - a.x) / (double)(b.y - a.y);
                crossings.push_back({x, b.y > a.y ? 1 : -1});
            }
            std::sort(crossings.begin(), crossings.end());
            int wind = 0;
            for (size_t k = 0; k + 1 < crossings.size(); ++k) {
                wind += crossings[k].second;
                bool inside = dc->state.polyFillMode == WINDING ? wind != 0 : (k % 2) == 0;
                if (!inside) continue;
                int x0 = (int)std::ceil(crossings[k].first - 0.5), x1 = (int)std::ceil(crossings[k + 1].first - 0.5);
                if (x1 > x0) FillRop2(dc, SurfaceRect(dc, RECT{x0, y, x1, y + 1}), brush, dc->state.rop2);
            }
        }
    }
    for (int i = 0; i < count; ++i) PenLine(dc, p[i], p[(i + 1) % count]);
    return TRUE;
}

// ---- Rectangles -----------------------------------------------------------------------

int FillRect(HDC hdc, const RECT* rect, HBRUSH hbrush) {
    DC* dc = Drawable(hdc);
    if (!dc || !rect) return FALSE;
    // A brush may be given as a system colour index + 1.
    Brush* brush = BrushOf(hbrush);
    Brush system;
    if (!brush && hbrush > 0 && hbrush <= 32 && GetSysColor) {
        system.color = GetSysColor(hbrush - 1) & 0xFFFFFF;
        brush = &system;
    }
    if (!brush) return FALSE;
    // Empty unless it covers pixels in device space: in the metric modes
    // y grows upwards, so a logical top above the bottom is the usual case.
    POINT a = ToDevice(dc, rect->left, rect->top), b = ToDevice(dc, rect->right, rect->bottom);
    if (b.x <= a.x || b.y <= a.y) return TRUE;
    FillWithBrush(dc, RECT{a.x, a.y, b.x, b.y}, brush, PATCOPY);
    return TRUE;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH hbrush) {
    DC* dc = Drawable(hdc);
    Brush* brush = BrushOf(hbrush);
    if (!dc || !rect || !brush) return FALSE;
    RECT d = ToDeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    if (d.right <= d.left || d.bottom <= d.top) return TRUE;
    FillWithBrush(dc, RECT{d.left, d.top, d.right, d.top + 1}, brush, PATCOPY);
    if (d.bottom - d.top > 1) FillWithBrush(dc, RECT{d.left, d.bottom - 1, d.right, d.bottom}, brush, PATCOPY);
    FillWithBrush(dc, RECT{d.left, d.top + 1, d.left + 1, d.bottom - 1}, brush, PATCOPY);
    if (d.right - d.left > 1) FillWithBrush(dc, RECT{d.right - 1, d.top + 1, d.right, d.bottom - 1}, brush, PATCOPY);
    return TRUE;
}

void InvertRect(HDC hdc, const RECT* rect) {
    DC* dc = Drawable(hdc);
    if (!dc || !rect) return;
    static const Brush none;
    FillWithBrush(dc, ToDeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom), &none, DSTINVERT);
}

void DrawFocusRect(HDC hdc, const RECT* rect) {
    DC* dc = Drawable(hdc);
    if (!dc || !rect) return;
    // A dotted frame inverted pixel by pixel: drawn twice it is gone.
    RECT d = SurfaceRect(dc, ToDeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom));
    if (d.right <= d.left || d.bottom <= d.top) return;
    LogFill(dc, ToDeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom), 0, DSTINVERT);
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0) Plot(dc, x, y, 0, R2_NOT);
    };
    for (int x = d.left; x < d.right; ++x) {
        dot(x, d.top);
        if (d.bottom - 1 > d.top) dot(x, d.bottom - 1);
    }
    for (int y = d.top + 1; y < d.bottom - 1; ++y) {
        dot(d.left, y);
        if (d.right - 1 > d.left) dot(d.right - 1, y);
    }
}

// ---- Pixels ---------------------------------------------------------------------------

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DC* dc = Drawable(hdc);
    if (!dc || !dc->surface) return CLR_INVALID;
    POINT d = ToDevice(dc, x, y);
    int sx = d.x + dc->origin.x, sy = d.y + dc->origin.y;
    if (!InClip(dc, sx, sy)) return CLR_INVALID;
    uint32_t p = Device(dc, color);
    plat::SurfaceChanged(dc->surface, sx, sy, sx + 1, sy + 1);
    dc->surface->pixels[(size_t)sy * dc->surface->width + sx] = p;
    return ColorOf(p);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DC* dc = Drawable(hdc);
    if (!dc || !dc->surface) return CLR_INVALID;
    POINT d = ToDevice(dc, x, y);
    int sx = d.x + dc->origin.x, sy = d.y + dc->origin.y;
    if (!InClip(dc, sx, sy)) return CLR_INVALID;
    return ColorOf(dc->surface->pixels[(size_t)sy * dc->surface->width + sx]);
}

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
    DC* dc = Drawable(hdc);
    if (!dc) return CLR_INVALID;
    // Palette-relative colours mean their RGB part on a true-colour screen.
    return ColorOf(Device(dc, color & 0xFFFFFF));
}

// ---- Blits ----------------------------------------------------------------------------

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    DC* dc = Drawable(hdc);
    if (!dc) return FALSE;
    if (RopUsesSource(rop)) return FALSE;
    RECT d = ToDeviceRect(dc, x, y, x + width, y + height);
    static const Brush none;
    Brush* brush = BrushOf(dc->state.brush);
    FillWithBrush(dc, d, brush ? brush : &none, rop);
    return TRUE;
}

BOOL StretchBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
    DC* dc = Drawable(hdest);
    if (!dc) return FALSE;
    if (!RopUsesSource(rop)) return PatBlt(hdest, x, y, width, height, rop);
    DC* src = Drawable(hsrc);
    if (!src) return FALSE;
    if (!dc->surface || !src->surface || !src->surface->pixels) return TRUE;
    POINT d0 = ToDevice(dc, x, y), d1 = ToDevice(dc, x + width, y + height);
    POINT s0 = ToDevice(src, srcX, srcY), s1 = ToDevice(src, srcX + srcWidth, srcY + srcHeight);
    int dw = d1.x - d0.x, dh = d1.y - d0.y, sw = s1.x - s0.x, sh = s1.y - s0.y;
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return TRUE;
    // Mirroring: a negative extent on either side flips that axis.
    bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
    RECT dr{std::min(d0.x, d1.x), std::min(d0.y, d1.y), std::max(d0.x, d1.x), std::max(d0.y, d1.y)};
    int sl = std::min(s0.x, s1.x) + src->origin.x, st = std::min(s0.y, s1.y) + src->origin.y;
    int aw = std::abs(dw), ah = std::abs(dh), asw = std::abs(sw), ash = std::abs(sh);
    LogBlit(dc, dr, rop);

    bool srcMonoFast = IsMono(src), dstMonoFast = IsMono(dc);
    if (aw == asw && ah == ash && !flipX && !flipY && ((rop >> 16) & 0xFF) == 0xCC) {
        // A plain copy of the same size: row by row, through a copy of the
        // source so that a DC may blit onto itself with overlap.  Between
        // monochrome and colour the pixels are turned as below: white bits
        // into the background colour and black ones into the text colour,
        // the source's background colour into white and the rest into black.
        RECT sourceRect{sl, st, sl + asw, st + ash};
        RECT bounds{0, 0, src->surface->width, src->surface->height};
        RECT valid{};
        if (!IntersectRect(&valid, &sourceRect, &bounds)) return TRUE;
        int w = valid.right - valid.left, h = valid.bottom - valid.top;
        std::vector<uint32_t> rows((size_t)w * h);
        for (int j = 0; j < h; ++j)
            memcpy(&rows[(size_t)j * w], src->surface->pixels + (size_t)(valid.top + j) * src->surface->width + valid.left,
                   (size_t)w * 4);
        if (srcMonoFast && !dstMonoFast) {
            const uint32_t back = PixelOf(dc->state.bkColor), fore = PixelOf(dc->state.textColor);
            for (uint32_t& p : rows) p = p ? back : fore;
        } else if (!srcMonoFast && dstMonoFast) {
            const uint32_t srcBack = PixelOf(src->state.bkColor);
            for (uint32_t& p : rows) p = p == srcBack ? 0xFFFFFF : 0;
        }
        RECT sr = SurfaceRect(dc, dr);
        RECT target{sr.left + (valid.left - sl), sr.top + (valid.top - st), 0, 0};
        target.right = target.left + w;
        target.bottom = target.top + h;
        if (!dc->surface->pixels) return TRUE;
        for (const RECT& c : ClipRects(dc)) {
            RECT part{};
            if (!IntersectRect(&part, &c, &target)) continue;
            plat::SurfaceChanged(dc->surface, part.left, part.top, part.right, part.bottom);
            for (int y = part.top; y < part.bottom; ++y)
                memcpy(dc->surface->pixels + (size_t)y * dc->surface->width + part.left,
                       &rows[(size_t)(y - target.top) * w + (part.left - target.left)], (size_t)(part.right - part.left) * 4);
        }
        return TRUE;
    }

    // The source is read before anything is written, so a DC may blit onto
    // itself with overlap.
    std::vector<uint32_t> copy((size_t)asw * ash);
    std::vector<bool> valid((size_t)asw * ash);
    bool srcMono = IsMono(src), dstMono = IsMono(dc);
    uint32_t srcBack = srcMono ? 0 : PixelOf(src->state.bkColor);
    for (int j = 0; j < ash; ++j)
        for (int i = 0; i < asw; ++i) {
            int sx = sl + i, sy = st + j;
            bool ok = sx >= 0 && sy >= 0 && sx < src->surface->width && sy < src->surface->height;
            valid[(size_t)j * asw + i] = ok;
            if (!ok) continue;
            uint32_t p = src->surface->pixels[(size_t)sy * src->surface->width + sx];
            if (srcMono && !dstMono) p = PixelOf(p ? dc->state.bkColor : dc->state.textColor);
            else if (!srcMono && dstMono) p = p == srcBack ? 0xFFFFFF : 0;
            copy[(size_t)j * asw + i] = p;
        }
    Brush* brush = BrushOf(dc->state.brush);
    bool pattern = RopUsesPattern(rop);
    if (pattern && (!brush || brush->style == BS_NULL)) pattern = false;
    RECT sr = SurfaceRect(dc, dr);
    // Shrinking drops source pixels; the stretch mode says how the dropped
    // ones count: ANDed in (black on white survives), ORed in (white on
    // black survives), or not at all.
    int mode = dc->state.stretchMode;
    bool combine = (asw > aw || ash > ah) && (mode == BLACKONWHITE || mode == WHITEONBLACK);
    ForEachPixel(dc, sr, [&](uint32_t* px, int sx, int sy) {
        int i0 = (int)((int64_t)(sx - sr.left) * asw / aw), j0 = (int)((int64_t)(sy - sr.top) * ash / ah);
        int i1 = combine ? std::max(i0 + 1, (int)((int64_t)(sx - sr.left + 1) * asw / aw)) : i0 + 1;
        int j1 = combine ? std::max(j0 + 1, (int)((int64_t)(sy - sr.top + 1) * ash / ah)) : j0 + 1;
        bool any = false;
        uint32_t source = mode == WHITEONBLACK ? 0 : 0xFFFFFF;
        for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i) {
                int ii = flipX ? asw - 1 - i : i, jj = flipY ? ash - 1 - j : j;
                size_t k = (size_t)jj * asw + ii;
                if (!valid[k]) continue;
                if (!any || !combine) source = copy[k];
                else source = mode == WHITEONBLACK ? (source | copy[k]) : (source & copy[k]);
                any = true;
            }
        if (!any) return;
        uint32_t p = 0;
        if (pattern) BrushAt(dc, brush, sx, sy, &p);
        uint32_t r = Rop3Apply(rop, p, source, *px);
        *px = dstMono ? MonoOf(ColorOf(r)) : r;
    });
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    DC* dc = Drawable(dest);
    DC* s = DCOf(src);
    if (!dc) return FALSE;
    if (!RopUsesSource(rop)) return PatBlt(dest, x, y, width, height, rop);
    if (!s) return FALSE;
    // The source covers as many device pixels as the destination.
    POINT d0 = ToDevice(dc, x, y), d1 = ToDevice(dc, x + width, y + height);
    int dw = std::abs(d1.x - d0.x), dh = std::abs(d1.y - d0.y);
    POINT s0 = ToDevice(s, srcX, srcY);
    DCState keep = s->state;
    s->state.mapMode = MM_TEXT;
    s->state.windowOrg = POINT{0, 0};
    s->state.viewportOrg = POINT{0, 0};
    DCState keepDest = dc->state;
    dc->state.mapMode = MM_TEXT;
    dc->state.windowOrg = POINT{0, 0};
    dc->state.viewportOrg = POINT{0, 0};
    int left = std::min(d0.x, d1.x), top = std::min(d0.y, d1.y);
    BOOL ok = StretchBlt(dest, left, top, dw, dh, src, s0.x, s0.y, dw, dh, rop);
    keep.clip = s->state.clip;
    s->state.mapMode = keep.mapMode;
    s->state.windowOrg = keep.windowOrg;
    s->state.viewportOrg = keep.viewportOrg;
    dc->state.mapMode = keepDest.mapMode;
    dc->state.windowOrg = keepDest.windowOrg;
    dc->state.viewportOrg = keepDest.viewportOrg;
    return ok;
}

BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect) {
    DC* dc = Drawable(hdc);
    if (!dc) return FALSE;
    RECT box = ClipBox(dc);   // surface coordinates
    RECT area = box;
    if (scroll) {
        RECT s = SurfaceRect(dc, ToDeviceRect(dc, scroll->left, scroll->top, scroll->right, scroll->bottom));
        IntersectRect(&area, &area, &s);
    }
    RECT limit = area;
    if (clip) {
        RECT c = SurfaceRect(dc, ToDeviceRect(dc, clip->left, clip->top, clip->right, clip->bottom));
        IntersectRect(&limit, &box, &c);
    }
    int ddx = dx, ddy = dy;
    if (dc->state.mapMode != MM_TEXT) {
        ddx = ToDeviceWidth(dc, dx) * (dx < 0 ? -1 : 1);
        ddy = ToDeviceHeight(dc, dy) * (dy < 0 ? -1 : 1);
    }
    // Pixels move from the scroll area to where they land inside the limit.
    RECT moved = area;
    OffsetRect(&moved, ddx, ddy);
    RECT target{};
    IntersectRect(&target, &moved, &limit);
    if (dc->surface && dc->surface->pixels && !IsRectEmpty(&target)) {
        LogBlit(dc, RECT{target.left - dc->origin.x, target.top - dc->origin.y, target.right - dc->origin.x,
                         target.bottom - dc->origin.y}, SRCCOPY);
        int w = target.right - target.left, h = target.bottom - target.top;
        std::vector<uint32_t> copy((size_t)w * h);
        Surface* s = dc->surface;
        for (int j = 0; j < h; ++j)
            memcpy(&copy[(size_t)j * w], s->pixels + (size_t)(target.top + j - ddy) * s->width + target.left - ddx,
                   (size_t)w * 4);
        for (const RECT& c : ClipRects(dc)) {
            RECT part{};
            if (!IntersectRect(&part, &c, &target)) continue;
            plat::SurfaceChanged(s, part.left, part.top, part.right, part.bottom);
            for (int y = part.top; y < part.bottom; ++y)
                memcpy(s->pixels + (size_t)y * s->width + part.left,
                       &copy[(size_t)(y - target.top) * w + (part.left - target.left)],
                       (size_t)(part.right - part.left) * 4);
        }
    }
    // What the move did not fill within the limit needs painting.
    Region uncovered;
    RECT within{};
    IntersectRect(&within, &area, &limit);
    RegionAddRect(&uncovered, within);
    RegionSubtractRect(&uncovered, target);
    RECT u = RegionBox(&uncovered);
    if (!IsRectEmpty(&u)) {
        OffsetRect(&u, -dc->origin.x, -dc->origin.y);
        POINT a{u.left, u.top}, b{u.right, u.bottom};
        DPtoLP(hdc, &a, 1);
        DPtoLP(hdc, &b, 1);
        u = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    if (updateRect) *updateRect = u;
    if (Region* r = RegionOf(update)) {
        r->rects.clear();
        for (RECT piece : uncovered.rects) {
            OffsetRect(&piece, -dc->origin.x, -dc->origin.y);
            r->rects.push_back(piece);
        }
    }
    return TRUE;
}

// Icons belong to the window layer and its resources; it hands their
// pixels over for drawing (plat::UserIconImage).
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    DC* dc = Drawable(hdc);
    if (!dc || !icon || !plat::UserIconImage) return FALSE;
    int w = 0, h = 0;
    const uint32_t* colour = nullptr;
    const uint8_t* mask = nullptr;
    if (!plat::UserIconImage(icon, &w, &h, &colour, &mask) || !colour) return FALSE;
    POINT d = ToDevice(dc, x, y);
    RECT r = SurfaceRect(dc, RECT{d.x, d.y, d.x + w, d.y + h});
    LogBlit(dc, RECT{d.x, d.y, d.x + w, d.y + h}, SRCCOPY);
    // AND with the mask, then XOR with the colour image, as icons draw.
    ForEachPixel(dc, r, [&](uint32_t* px, int sx, int sy) {
        size_t k = (size_t)(sy - r.top) * w + (sx - r.left);
        uint32_t m = mask && mask[k] ? 0xFFFFFF : 0;
        *px = ((*px & m) ^ colour[k]) & 0xFFFFFF;
    });
    return TRUE;
}
