// Regions as sets of disjoint rectangles, and the region calls.
//
// Rectangles are inclusive at left/top and exclusive at right/bottom; an
// empty rectangle is never kept in a region.  Combining keeps the pieces
// disjoint, so a region's area is the sum of its rectangles' areas.
#include <algorithm>
#include "win.h"
#include "gdi/records.h"

namespace gdi {

static bool Empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

static RECT Meet(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// The parts of a outside b, at most four, appended to out.
static void Cut(const RECT& a, const RECT& b, std::vector<RECT>* out) {
    RECT m = Meet(a, b);
    // Without overlap, which includes an empty b, a survives whole.
    if (Empty(m)) {
        out->push_back(a);
        return;
    }
    // The top and bottom pieces take the full width of a; the side pieces span only the rows of m,
    // so no two pieces overlap. Cutting {3, 3, 7, 7} from {0, 0, 10, 10} leaves areas 30, 30, 12
    // and 12, which is 100 - 16.
    if (a.top < m.top) out->push_back(RECT{a.left, a.top, a.right, m.top});
    if (m.bottom < a.bottom) out->push_back(RECT{a.left, m.bottom, a.right, a.bottom});
    if (a.left < m.left) out->push_back(RECT{a.left, m.top, m.left, m.bottom});
    if (m.right < a.right) out->push_back(RECT{m.right, m.top, a.right, m.bottom});
}

void RegionSubtractRect(Region* region, RECT rect) {
    if (Empty(rect)) return;
    // The pieces go to a second list because Cut may append several for one rectangle while the
    // old list is still being walked.
    std::vector<RECT> out;
    for (const RECT& r : region->rects) Cut(r, rect, &out);
    region->rects.swap(out);
}

void RegionAddRect(Region* region, RECT rect) {
    if (Empty(rect)) return;
    // Clearing the area first keeps the list disjoint. Adding {0, 0, 10, 10} to {5, 5, 15, 15}
    // leaves {5, 10, 15, 15} and {10, 5, 15, 10}, then appends the new rectangle.
    RegionSubtractRect(region, rect);
    region->rects.push_back(rect);
}

// Shrinking disjoint rectangles cannot make them overlap, so no subtraction is needed. An empty
// rect empties the region.
void RegionIntersectRect(Region* region, RECT rect) {
    std::vector<RECT> out;
    for (const RECT& r : region->rects) {
        RECT m = Meet(r, rect);
        if (!Empty(m)) out.push_back(m);
    }
    region->rects.swap(out);
}

RECT RegionBox(const Region* region) {
    if (region->rects.empty()) return RECT{0, 0, 0, 0};
    RECT box = region->rects[0];
    for (const RECT& r : region->rects) {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

// The kind follows from the number of pieces, not the shape: adjoining rectangles are not merged,
// so two that together form one rectangle still give COMPLEXREGION.
int RegionKind(const Region* region) {
    if (region->rects.empty()) return NULLREGION;
    return region->rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

static int64_t Area(const Region& region) {
    int64_t a = 0;
    // Widened before the multiplication, so that a large rectangle does not overflow int.
    for (const RECT& r : region.rects) a += (int64_t)(r.right - r.left) * (r.bottom - r.top);
    return a;
}

}  // namespace gdi

using namespace gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    HRGN h = NewHandle(Kind::Region);
    if (!h) return 0;
    // The corners may come in any order. With no width or height nothing is added, and the handle
    // names an empty region.
    RegionAddRect(RegionOf(h), RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                                    std::max(top, bottom)});
    return h;
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    Region* r = RegionOf(region);
    if (!r) return FALSE;
    r->rects.clear();
    RegionAddRect(r, RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
    return TRUE;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    Region* d = RegionOf(dest);
    Region* a = RegionOf(src1);
    Region* b = RegionOf(src2);
    if (!d || !a || (mode != RGN_COPY && !b)) return ERROR;
    // Built apart from dest, so that dest may also be one of the sources. An unknown mode returns
    // before the swap and leaves dest as it was.
    Region result;
    switch (mode) {
    case RGN_COPY: result = *a; break;
    case RGN_AND:
        // Overlaps of pairs from two disjoint lists are themselves disjoint, so they are appended
        // directly.
        for (const RECT& ra : a->rects)
            for (const RECT& rb : b->rects) {
                RECT m = Meet(ra, rb);
                if (!Empty(m)) result.rects.push_back(m);
            }
        break;
    case RGN_OR:
        result = *a;
        for (const RECT& rb : b->rects) RegionAddRect(&result, rb);
        break;
    case RGN_DIFF:
        result = *a;
        for (const RECT& rb : b->rects) RegionSubtractRect(&result, rb);
        break;
    case RGN_XOR: {
        // The result is a without b plus b without a. These two halves cannot overlap, which is
        // why the second is appended without RegionAddRect.
        Region other = *b;
        result = *a;
        for (const RECT& rb : b->rects) RegionSubtractRect(&result, rb);
        for (const RECT& ra : a->rects) RegionSubtractRect(&other, ra);
        for (const RECT& r : other.rects) result.rects.push_back(r);
        break;
    }
    default: return ERROR;
    }
    d->rects.swap(result.rects);
    return RegionKind(d);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    Region* r = RegionOf(region);
    if (!r) return ERROR;
    for (RECT& x : r->rects) OffsetRect(&x, dx, dy);
    return RegionKind(r);
}

int GetRgnBox(HRGN region, RECT* rect) {
    Region* r = RegionOf(region);
    if (!r || !rect) return ERROR;
    *rect = RegionBox(r);
    return RegionKind(r);
}

BOOL PtInRegion(HRGN region, int x, int y) {
    Region* r = RegionOf(region);
    if (!r) return FALSE;
    for (const RECT& c : r->rects)
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return TRUE;
    return FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
    Region* r = RegionOf(region);
    if (!r || !rect) return FALSE;
    for (const RECT& c : r->rects)
        if (!Empty(Meet(c, *rect))) return TRUE;
    return FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    Region* ra = RegionOf(a);
    Region* rb = RegionOf(b);
    if (!ra || !rb) return ERROR;
    // Equal when neither has area outside the other.
    Region d1 = *ra, d2 = *rb;
    // One area can be cut into rectangles in many ways, so the lists are not compared; what
    // remains of each after removing the other is measured instead.
    for (const RECT& r : rb->rects) RegionSubtractRect(&d1, r);
    for (const RECT& r : ra->rects) RegionSubtractRect(&d2, r);
    return Area(d1) == 0 && Area(d2) == 0;
}

static BOOL FillRegionWith(HDC hdc, HRGN region, const Brush* brush, DWORD rop) {
    DC* dc = DCOf(hdc);
    Region* r = RegionOf(region);
    if (!dc || !r || !brush) return FALSE;
    // Each rectangle is taken as logical coordinates and mapped by the DC. That they are disjoint
    // matters to InvertRgn, since a pixel inverted twice would return to its old value.
    for (const RECT& c : r->rects) {
        RECT d = ToDeviceRect(dc, c.left, c.top, c.right, c.bottom);
        FillWithBrush(dc, d, brush, rop);
    }
    return TRUE;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    return FillRegionWith(dc, region, BrushOf(brush), PATCOPY);
}

BOOL PaintRgn(HDC hdc, HRGN region) {
    DC* dc = DCOf(hdc);
    return dc ? FillRegionWith(hdc, region, BrushOf(dc->state.brush), PATCOPY) : FALSE;
}

BOOL InvertRgn(HDC hdc, HRGN region) {
    // DSTINVERT depends only on the destination, so this brush merely satisfies the null check in
    // FillRegionWith.
    static const Brush none;
    return FillRegionWith(hdc, region, &none, DSTINVERT);
}
