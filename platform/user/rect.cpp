// Rectangle arithmetic: left and top inside, right and bottom outside; an
// empty rectangle has no width or no height.
#include <algorithm>
#include "win.h"

// Works on the caller's structs alone and keeps no state between calls. One emptiness test, which
// also counts crossed edges as empty, steers intersection, union and subtraction, and these store
// 0,0,0,0 when nothing is left. Each computes its result before writing it, so dst may be one of
// the sources.
static bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dst, LPCRECT src) {
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}

// A null pointer counts as empty.
BOOL IsRectEmpty(LPCRECT rect) { return !rect || Empty(*rect); }

BOOL PtInRect(LPCRECT rect, POINT p) {
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Both sides move, so the width changes by twice dx. Negative values shrink and may cross the
// edges: 0..10 with dx -6 becomes 6..4, which is empty.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect)
        return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b)
        return FALSE;
    // Rectangles that only touch do not meet: 0..10 and 10..20 give 10..10.
    RECT r = {std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
              std::min(a->bottom, b->bottom)};
    if (Empty(r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b)
        return FALSE;
    if (Empty(*a) && Empty(*b)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    // An empty operand is left out, so its position cannot stretch the union.
    if (Empty(*a)) {
        *dst = *b;
        return TRUE;
    }
    if (Empty(*b)) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

// a less b, when that is a rectangle; otherwise a itself.  False when
// nothing remains.
BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b)
        return FALSE;
    RECT r = *a;
    RECT both;
    if (Empty(r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (!IntersectRect(&both, a, b)) {
        *dst = r;
        return TRUE;
    }
    // Only a strip across the full height can go: 0..10 less 6..20 leaves 0..6. A strip from the
    // middle matches neither side, and a stays whole.
    if (both.top == r.top && both.bottom == r.bottom) {
        if (both.left == r.left)
            r.left = both.right;
        else if (both.right == r.right)
            r.right = both.left;
    } else if (both.left == r.left && both.right == r.right) {
        if (both.top == r.top)
            r.top = both.bottom;
        else if (both.bottom == r.bottom)
            r.bottom = both.top;
    }
    // Reached when b covers a: left has moved up to right.
    if (Empty(r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL EqualRect(LPCRECT a, LPCRECT b) {
    // Edges are compared, so two empty rectangles at different places differ.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
