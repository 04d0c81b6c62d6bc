// Rectangle arithmetic (inclusive left/top, exclusive right/bottom), which
// drawing needs before anything else.  The calls belong to the window layer;
// these definitions are weak so that its own take their place once they
// exist.
#include <algorithm>
#include "win.h"

// An inverted rectangle counts as empty too, not just one of zero size: {5, 0, 3, 10} is empty
// because 5 >= 3.
static bool Empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// Rectangles that do not overlap give an inverted result, so callers must test it with Empty: {0,
// 0, 4, 4} and {6, 0, 9, 4} give {6, 0, 4, 4}.
static RECT Meet(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}


__attribute__((weak)) BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

__attribute__((weak)) BOOL SetRectEmpty(RECT* rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

__attribute__((weak)) BOOL CopyRect(RECT* dest, const RECT* src) {
    if (!dest || !src) return FALSE;
    *dest = *src;
    return TRUE;
}

__attribute__((weak)) BOOL IsRectEmpty(const RECT* rect) {
    return !rect || Empty(*rect);
}

// Since right and bottom are excluded, a point on an edge shared by two adjoining rectangles
// belongs to only one of them.
__attribute__((weak)) BOOL PtInRect(const RECT* rect, POINT p) {
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

__attribute__((weak)) BOOL OffsetRect(RECT* rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Negative amounts shrink, and may invert: left 0, right 4 with dx -3 become 3 and 1, which Empty
// reports as empty.
__attribute__((weak)) BOOL InflateRect(RECT* rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

__attribute__((weak)) BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    // Computed in full before dest is written, so dest may be a or b itself.
    RECT m = Meet(*a, *b);
    if (Empty(m)) {
        *dest = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dest = m;
    return TRUE;
}

__attribute__((weak)) BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    // An empty input is ignored, so that its stray coordinates cannot stretch the union. When both
    // are empty, b is copied here and zeroed by the test below.
    if (Empty(*a)) *dest = *b;
    else if (Empty(*b)) *dest = *a;
    else
        *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                     std::max(a->bottom, b->bottom)};
    if (Empty(*dest)) {
        *dest = RECT{0, 0, 0, 0};
        return FALSE;
    }
    return TRUE;
}

__attribute__((weak)) BOOL SubtractRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    // Only a rectangle can result: b must cover a whole side of a.
    RECT r = *a;
    if (b->top <= r.top && b->bottom >= r.bottom) {
        // The min stops left at the right edge when b covers all of a: {0, 0, 10, 10} minus {0, 0,
        // 20, 10} gives left 10, hence empty. A b strictly between the two sides matches neither
        // branch and leaves a whole.
        if (b->left <= r.left && b->right > r.left) r.left = std::min(b->right, r.right);
        else if (b->right >= r.right && b->left < r.right) r.right = std::max(b->left, r.left);
    } else if (b->left <= r.left && b->right >= r.right) {
        if (b->top <= r.top && b->bottom > r.top) r.top = std::min(b->bottom, r.bottom);
        else if (b->bottom >= r.bottom && b->top < r.bottom) r.bottom = std::max(b->top, r.top);
    }
    if (Empty(r)) {
        *dest = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

// Coordinates are compared as they stand, so two empty rectangles at different places are unequal.
__attribute__((weak)) BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
