// Text on a DC: TextOut and ExtTextOut (advances, opaque and clipped
// boxes, alignment and the current position, escapement in quarter turns),
// DrawText, tabbed text, and the measuring calls.
//
// Text is Shift-JIS.  In a fixed-pitch font a character advances by one
// half-width cell a byte, so a double-byte character is exactly two cells;
// in a proportional one by its glyph.  Given advances count per byte: a
// double-byte character moves by the sum of its two entries.  A vertical
// ('@') face draws double-byte characters upright in their cells, in the
// face's vertical forms where it has them, and turns the others with the
// line; without a vertical form, punctuation that follows the line's
// direction (brackets, long vowel marks, dashes) turns too.
#include <algorithm>
#include <cstring>
#include "win.h"
#include "gdi/fonts.h"
#include "gdi/records.h"

namespace gdi {

// One decoded character of a run: the code point picks the glyph, the byte count decides how many
// cells it takes and whether a vertical face may stand it upright, and the advance moves the pen.
struct TextChar {
    char32_t cp;
    int bytes;
    int advance;     // device pixels
};

// In a fixed face the glyph's own width is ignored: with half-width cells of 8 pixels, a one-byte
// character moves 8 and a double-byte one 16.
static int Advance(FontFace* f, const TextChar& c) {
    if (f->fixed) return c.bytes * f->half;
    return GlyphOf(f, c.cp).advance;
}

// The advances of the characters of a run; without explicit advances each
// takes the character extra and, when `justify`, the spaces share the
// justification extra.
static std::vector<TextChar> Layout(FontFace* f, const DC* dc, const char* text, int count, const int* dx,
                                    bool justify = true) {
    std::vector<TextChar> out;
    int breaks = 0;
    // Explicit advances switch the justification extra off, and so does a caller that passes
    // justify as false. The break count is used as a divisor only where there is an extra to
    // share.
    int breakExtra = justify && !dx ? dc->state.breakExtra : 0, breakCount = dc->state.breakCount;
    const unsigned char* s = (const unsigned char*)text;
    int i = 0;
    while (i < count) {
        char32_t cp = 0;
        int n = DecodeSjis(s + i, (size_t)(count - i), &cp);
        // A byte that does not decode is shown as U+FFFD and used up alone, so the loop moves on
        // and the entries of dx stay in step with the bytes.
        if (n <= 0) { cp = 0xFFFD; n = 1; }
        TextChar c{cp, n, 0};
        if (dx) {
            int a = 0;
            for (int k = 0; k < n; ++k) a += dx[i + k];
            // In MM_TEXT logical units are pixels. In other modes the sum is scaled as a whole
            // rather than entry by entry, so a double-byte character is rounded once.
            c.advance = dc->state.mapMode == MM_TEXT ? a : ToDeviceWidth(dc, a) * (a < 0 ? -1 : 1);
        } else {
            c.advance = Advance(f, c) + ToDeviceWidth(dc, dc->state.charExtra);
            if (breakExtra && cp == ' ') {
                int sign = breakExtra < 0 ? -1 : 1;
                // The remainder goes to the first spaces, one unit each: an extra of 10 over 4
                // breaks gives 3, 3, 2 and 2. The division is done in logical units, before
                // scaling.
                int share = std::abs(breakExtra) / breakCount + (breaks < std::abs(breakExtra) % breakCount ? 1 : 0);
                c.advance += sign * ToDeviceWidth(dc, share);
                ++breaks;
            }
        }
        out.push_back(c);
        i += n;
    }
    return out;
}

// Characters a vertical face keeps turned with the line although they are
// double-byte: their shapes follow the direction of writing.
static bool TurnsWithLine(char32_t cp) {
    switch (cp) {
    case 0x30FC: case 0x2015: case 0x2010: case 0x2014: case 0xFF0D: case 0xFF5E: case 0x301C:
    case 0x2026: case 0x2025: case 0xFF08: case 0xFF09: case 0x300C: case 0x300D: case 0x300E:
    case 0x300F: case 0x3010: case 0x3011: case 0x3014: case 0x3015: case 0xFF3B: case 0xFF3D:
    case 0xFF5B: case 0xFF5D: case 0x3008: case 0x3009: case 0x300A: case 0x300B: case 0xFF1C:
    case 0xFF1E: case 0xFF1D: case 0x2192: case 0x2190: case 0xFF5C: case 0xFF3F: case 0x2225:
        return true;
    default: return false;
    }
}

// The frame text is drawn in: a (along the line) and b (down across it)
// map to device offsets a*u + b*v.
struct Frame {
    // Unit steps in device space, where y grows downwards: (ux, uy) is one pixel along the line
    // and (vx, vy) one pixel from the top of the text towards its bottom.
    int ux, uy, vx, vy;
};

// Escapement counts tenths of a degree anticlockwise, so 900 makes the line run up the device,
// with u = (0, -1). A value that is not one of the three turns gives the plain horizontal frame.
static Frame FrameOf(int escapement) {
    switch (escapement) {
    case 900: return Frame{0, -1, 1, 0};
    case 1800: return Frame{-1, 0, 0, -1};
    case 2700: return Frame{0, 1, -1, 0};
    default: return Frame{1, 0, 0, 1};
    }
}

// The device pixel covering the text-space pixel (a, b) from the origin.
static POINT PixelAt(const Frame& fr, POINT origin, int a, int b) {
    // Where an axis points left or up, a pixel lies on the lower side of its starting edge, hence
    // the extra -1. At 1800 with the origin at x = 100, pixel a = 0 lands on 99, which is the
    // column BoxAt gives for the box from 0 to 1.
    return POINT{origin.x + a * fr.ux + b * fr.vx + std::min(fr.ux, 0) + std::min(fr.vx, 0),
                 origin.y + a * fr.uy + b * fr.vy + std::min(fr.uy, 0) + std::min(fr.vy, 0)};
}

// The device rectangle of a text-space box [a0, a1) x [b0, b1).
static RECT BoxAt(const Frame& fr, POINT origin, int a0, int b0, int a1, int b1) {
    // Edges are mapped here, not pixels, so no correction is needed, but a turn can swap them and
    // they are sorted again. At 900 from (50, 80), a box 10 along and 16 across becomes 50, 70,
    // 66, 80.
    int x0 = origin.x + a0 * fr.ux + b0 * fr.vx, y0 = origin.y + a0 * fr.uy + b0 * fr.vy;
    int x1 = origin.x + a1 * fr.ux + b1 * fr.vx, y1 = origin.y + a1 * fr.uy + b1 * fr.vy;
    return RECT{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// Puts the pixels of one run on the DC's surface: Blend for glyphs and lines, Fill for
// backgrounds. Both keep to the clip region and to the optional box. The surface must exist and
// have pixels, which DrawRun checks before it calls either.
struct Painter {
    DC* dc;
    bool hasBox;
    RECT box;          // surface coordinates: ETO_CLIPPED
    // Already a surface pixel value from DevicePixel, not a COLORREF, so it can be stored as it
    // is.
    uint32_t colour;
    bool mono;

    void Blend(int sx, int sy, uint8_t cov) {
        if (!cov) return;
        Surface* s = dc->surface;
        // Glyphs may hang over the edges of the surface, so this test has to come before the pixel
        // index is formed.
        if (sx < 0 || sy < 0 || sx >= s->width || sy >= s->height) return;
        if (hasBox && (sx < box.left || sx >= box.right || sy < box.top || sy >= box.bottom)) return;
        if (!InClip(dc, sx, sy)) return;
        plat::SurfaceChanged(s, sx, sy, sx + 1, sy + 1);
        uint32_t& px = s->pixels[(size_t)sy * s->width + sx];
        // A mono surface has no shades: coverage of 128 or more sets the pixel and less leaves it
        // alone. Full coverage on a colour surface needs no mixing.
        if (mono || cov == 255) {
            if (!mono || cov >= 128) px = colour;
            return;
        }
        uint32_t out = 0;
        // Each of the three low bytes moves towards the text colour in proportion to the coverage,
        // in signed arithmetic because the colour may be the darker one: from 200 to 0 at coverage
        // 128 gives 100. The top byte comes out as zero.
        for (int shift = 0; shift < 24; shift += 8) {
            int d = (px >> shift) & 0xFF, c = (colour >> shift) & 0xFF;
            out |= (uint32_t)(d + (c - d) * cov / 255) << shift;
        }
        px = out;
    }

    // Takes a device rectangle and converts it to surface coordinates before it meets the box,
    // which is held in those. The pixels are overwritten, not blended.
    void Fill(RECT device, uint32_t pixel) {
        RECT s = SurfaceRect(dc, device);
        if (hasBox) IntersectRect(&s, &s, &box);
        // The clip region is a list of rectangles, so the fill is done piece by piece, and a piece
        // that misses the area is skipped.
        for (const RECT& c : ClipRects(dc)) {
            RECT r{};
            if (!IntersectRect(&r, &s, &c)) continue;
            plat::SurfaceChanged(dc->surface, r.left, r.top, r.right, r.bottom);
            for (int y = r.top; y < r.bottom; ++y)
                std::fill(dc->surface->pixels + (size_t)y * dc->surface->width + r.left,
                          dc->surface->pixels + (size_t)y * dc->surface->width + r.right, pixel);
        }
    }
};

// Only a memory DC can be mono here, through a selected bitmap of one bit a pixel; if the bitmap
// handle gives nothing, the DC counts as colour.
static bool IsMonoDC(const DC* dc) {
    if (dc->kind != DCKind::Memory) return false;
    Bitmap* b = BitmapOf(dc->bitmap);
    return b && b->bitsPixel == 1;
}

// Text and background colours both go through this, so that they are in the same form as the
// surface's pixels.
static uint32_t DevicePixel(const DC* dc, COLORREF c) {
    return IsMonoDC(dc) ? MonoOf(c) : PixelOf(c);
}

// The sum can be negative when the caller gave negative advances.
static int TotalAdvance(const std::vector<TextChar>& chars) {
    int w = 0;
    for (const TextChar& c : chars) w += c.advance;
    return w;
}

// The two ranges of Shift-JIS lead bytes. The gap between them holds the half-width katakana,
// which are single bytes.
static bool Lead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// A device distance in logical units, keeping its sign.
static int LogicalDeltaX(const DC* dc, int device) {
    // A distance is scaled by the ratio of the extents alone, without the origins. With a window
    // of 200 over a viewport of 100, 30 pixels become 60 units. The product is taken in 64 bits so
    // that it cannot overflow before the division.
    const DCState& s = dc->state;
    if (s.mapMode == MM_TEXT || s.viewportExt.cx == 0) return device;
    return (int)((int64_t)device * s.windowExt.cx / s.viewportExt.cx);
}

// In a mode whose y axis points up the result has the opposite sign to the device distance, which
// is what moving the current position needs.
static int LogicalDeltaY(const DC* dc, int device) {
    const DCState& s = dc->state;
    if (s.mapMode == MM_TEXT || s.viewportExt.cy == 0) return device;
    return (int)((int64_t)device * s.windowExt.cy / s.viewportExt.cy);
}

// Sizes are reported without a sign, so a mirrored axis does not give a negative width.
static int LogicalWidth(const DC* dc, int device) {
    return std::abs(LogicalDeltaX(dc, device));
}

static int LogicalHeight(const DC* dc, int device) {
    return std::abs(LogicalDeltaY(dc, device));
}

// Shared by all the text calls. The order matters: the opaque box and the cell background go down
// before the glyphs, and the lines are drawn over them. A run with a count of zero still fills its
// opaque box.
static BOOL DrawRun(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, int count,
                    const int* dx) {
    DC* dc = DCOf(hdc);
    // ExtTextOut passes an unsigned count, so one too large for an int arrives negative and is
    // refused here. A null text is accepted only with a count of zero.
    if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
    FontFace* f = FaceOfDC(dc);
    if (!f) return FALSE;
    UINT align = dc->state.textAlign;
    // With TA_UPDATECP the caller's x and y are ignored and the run starts where the last one
    // ended.
    if (align & TA_UPDATECP) {
        x = dc->state.position.x;
        y = dc->state.position.y;
    }
    POINT ref = ToDevice(dc, x, y);
    Painter p{dc, false, RECT{}, DevicePixel(dc, dc->state.textColor), IsMonoDC(dc)};
    RECT boxDevice{};
    if (rect) boxDevice = ToDeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    // Without a surface nothing is painted, but the run is still logged and the current position
    // still moves.
    bool drawable = dc->surface && dc->surface->pixels;
    if (rect && (options & ETO_OPAQUE)) {
        if (drawable) p.Fill(boxDevice, DevicePixel(dc, dc->state.bkColor));
        LogFill(dc, boxDevice, dc->state.bkColor, PATCOPY);
    }
    if (rect && (options & ETO_CLIPPED)) {
        p.hasBox = true;
        // Kept in surface coordinates because Blend compares it with surface pixels.
        p.box = SurfaceRect(dc, boxDevice);
    }
    std::vector<TextChar> chars = Layout(f, dc, text, count, dx);
    int width = TotalAdvance(chars);
    Frame fr = FrameOf(f->escapement);

    // The cell's top-left corner in text space, from the alignment.
    int a0 = 0, b0 = 0;
    // The bits of TA_CENTER include that of TA_RIGHT, so the field is masked and compared whole;
    // testing for TA_RIGHT alone would catch centred text too. TA_BASELINE includes TA_BOTTOM in
    // the same way.
    switch (align & TA_CENTER) {
    case TA_RIGHT: a0 = -width; break;
    case TA_CENTER: a0 = -width / 2; break;
    default: break;
    }
    switch (align & TA_BASELINE) {
    case TA_BOTTOM: b0 = -f->height; break;
    // This puts the baseline, at b0 plus the ascent, on the reference point: with an ascent of 13
    // the cell starts 13 pixels above it.
    case TA_BASELINE: b0 = -f->ascent; break;
    default: break;
    }
    RECT cell = BoxAt(fr, ref, a0, b0, a0 + width, b0 + f->height);
    // When the caller's rectangle has been filled already, the cell is not filled a second time.
    if (dc->state.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE)) && count > 0) {
        if (drawable) p.Fill(cell, DevicePixel(dc, dc->state.bkColor));
    }
    LogText(dc, ref, cell, text, count, dx, dc->state.bkMode == OPAQUE || (rect && (options & ETO_OPAQUE)));

    // Glyphs go to the printer as outlines only if both platform hooks are set and the printer
    // takes this run. The hooks are tested before PrinterTextRun is called, and otherwise the run
    // is painted as pixels.
    bool vectorText = dc->kind == DCKind::Printer && dc->printer && plat::PrinterGlyph && plat::PrinterTextRun &&
                      plat::PrinterTextRun(dc->printer);
    if (drawable) {
        // The glyphs are placed in surface coordinates, while the cell and the log stay in device
        // coordinates; the DC's origin is the difference.
        POINT surfaceRef{ref.x + dc->origin.x, ref.y + dc->origin.y};
        // Hands over one glyph by its start on the baseline and the frame it is drawn in, so the
        // printer side needs no knowledge of alignment or escapement.
        auto print = [&](const Frame& gfr, double ox, double oy, unsigned index, char32_t cp) {
            plat::PrintedGlyph pg{f->path.c_str(), f->index, f->emX, f->emY, f->bold, f->italic, index, cp,
                                  ox, oy, gfr.ux, gfr.uy, gfr.vx, gfr.vy, p.colour};
            plat::PrinterGlyph(dc->printer, pg);
        };
        int pen = a0;
        for (const TextChar& c : chars) {
            // A vertical face draws its double-byte characters a quarter
            // turn anticlockwise from the line: upright on a line running
            // down, lying on their side on a line running across.
            bool lineVertical = f->vertical && c.bytes == 2;
            const Glyph* form = lineVertical ? VerticalGlyphOf(f, c.cp) : nullptr;
            const Glyph& g = form ? *form : GlyphOf(f, c.cp);
            // A double-byte character without a form still stands upright unless its shape follows
            // the line; the rest fall through to the line's own frame.
            bool upright = lineVertical && (form || !TurnsWithLine(c.cp));
            if (upright) {
                // Centred in the cell the character covers, in the turned frame.
                Frame gf = FrameOf((f->escapement + 900) % 3600);
                RECT box = BoxAt(fr, surfaceRef, pen, b0, pen + c.advance, b0 + f->height);
                int bw = box.right - box.left, bh = box.bottom - box.top;
                // The cell measured in the glyph's own directions, since its frame is a quarter
                // turn from the line's. On a line running down, with a height of 18 and an advance
                // of 16, along is 18 and across is 16.
                int along = std::abs(gf.ux) * bw + std::abs(gf.uy) * bh;
                int across = std::abs(gf.vx) * bw + std::abs(gf.vy) * bh;
                // The corner from which both glyph axes point into the box. One of ux and vx is
                // zero, so their sum is the horizontal direction, and likewise for y. At
                // escapement 0 the glyph frame runs up and to the right, which gives the bottom
                // left corner.
                POINT corner{gf.ux + gf.vx > 0 ? box.left : box.right, gf.uy + gf.vy > 0 ? box.top : box.bottom};
                // A glyph without a positive advance is taken to fill the cell, so it gets no
                // centring offset.
                int natural = g.advance > 0 ? g.advance : along;
                int left = (along - natural) / 2;
                // The font's height is centred across the cell: across 16, height 18 and ascent 15
                // put the baseline at 14.
                int baseline = (across - f->height) / 2 + f->ascent;
                // Without a vertical form of their own, small marks (、。)
                // are moved to the upper right of the cell.
                if (!form && (c.cp == 0x3001 || c.cp == 0x3002 || c.cp == 0xFF0C || c.cp == 0xFF0E)) {
                    // In a cell of 16 by 16 the mark moves 8 + 2 = 10 pixels to the right and, in
                    // the next line, 10 up.
                    left += along / 2 + along / 8;
                    baseline -= across / 2 + across / 8;
                }
                if (vectorText) {
                    // The printer draws by glyph index, so the same substitution that gave the
                    // form must be applied to the index, or the printed shape would differ from
                    // the one on screen. Index 0 is not looked up.
                    unsigned index = GlyphIndexOf(f, c.cp);
                    uint16_t v = 0;
                    if (form && index && VerticalForm(f->ft, (uint16_t)index, &v)) index = v;
                    print(gf, corner.x + left * gf.ux + baseline * gf.vx, corner.y + left * gf.uy + baseline * gf.vy,
                          index, c.cp);
                } else {
                    // Both arrays hold one byte a pixel in rows of the glyph's width; the mono
                    // surface uses the ink set and others the graded coverage.
                    const std::vector<uint8_t>& cover = p.mono ? g.ink : g.coverage;
                    for (int j = 0; j < g.height; ++j)
                        for (int i = 0; i < g.width; ++i) {
                            // The glyph's top counts upwards from the baseline and its left from
                            // the start position, hence the minus and the plus.
                            POINT at = PixelAt(gf, corner, left + g.left + i, baseline - g.top + j);
                            p.Blend(at.x, at.y, cover[(size_t)j * g.width + i]);
                        }
                }
            } else if (vectorText) {
                // Here the character is turned with the line, so its baseline is that of the run.
                int b = b0 + f->ascent;
                print(fr, surfaceRef.x + pen * fr.ux + b * fr.vx, surfaceRef.y + pen * fr.uy + b * fr.vy,
                      GlyphIndexOf(f, c.cp), c.cp);
            } else {
                const std::vector<uint8_t>& cover = p.mono ? g.ink : g.coverage;
                for (int j = 0; j < g.height; ++j)
                    for (int i = 0; i < g.width; ++i) {
                        POINT at = PixelAt(fr, surfaceRef, pen + g.left + i, b0 + f->ascent - g.top + j);
                        p.Blend(at.x, at.y, cover[(size_t)j * g.width + i]);
                    }
            }
            // The pen moves by the laid-out advance however the glyph was drawn, so the run ends
            // at a0 + width, as the cell and the lines assume.
            pen += c.advance;
        }
        // Underline and strike-out: lines across the run, a pixel thick (more
        // in large fonts).
        int thick = std::max(1, f->height / 24);
        // The line goes through PixelAt and Blend like the glyphs, so it turns with the text and
        // is clipped in the same way.
        auto line = [&](int b) {
            for (int t = 0; t < thick; ++t)
                for (int a = a0; a < a0 + width; ++a) {
                    POINT at = PixelAt(fr, surfaceRef, a, b + t);
                    p.Blend(at.x, at.y, 255);
                }
        };
        // The minimum keeps the whole thickness inside the cell. With height 16, ascent 13 and
        // descent 3 the line is on row 14.
        if (f->underline) line(b0 + std::min(f->height - thick, f->ascent + std::max(1, f->descent / 2)));
        // A third of the way up from the baseline to the top of the letters: ascent 13 and
        // internal leading 1 give row 9.
        if (f->strikeOut) line(b0 + f->ascent - (f->ascent - f->internalLeading) / 3);
    }
    if (align & TA_UPDATECP) {
        // The position moves along the line by the run's width.
        dc->state.position.x += LogicalDeltaX(dc, fr.ux * width);
        dc->state.position.y += LogicalDeltaY(dc, fr.uy * width);
    }
    return TRUE;
}

// Measures with the same Layout as DrawRun, so the width includes the character extra and the
// justification. The size is that of the line before any turn, and is zero by zero without a face.
static SIZE Extent(DC* dc, const char* text, int count) {
    SIZE size{0, 0};
    FontFace* f = FaceOfDC(dc);
    if (!f) return size;
    std::vector<TextChar> chars = Layout(f, dc, text, count, nullptr);
    size.cx = LogicalWidth(dc, TotalAdvance(chars));
    size.cy = LogicalHeight(dc, f->height);
    return size;
}

}  // namespace gdi

using namespace gdi;

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* advances) {
    return DrawRun(dc, x, y, options, rect, text, (int)count, advances);
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
    return DrawRun(dc, x, y, 0, nullptr, text, count, nullptr);
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size) {
    DC* dc = DCOf(hdc);
    // An empty string may come with a null pointer; it measures zero wide and one line high.
    if (!dc || !size || count < 0 || (count && !text)) return FALSE;
    // Extent reports a missing face as an empty size, so the face is tested here to turn that into
    // a failure.
    if (!FaceOfDC(dc)) return FALSE;
    *size = Extent(dc, text, count);
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
    SIZE s{};
    if (!GetTextExtentPoint(hdc, text, count, &s)) return 0;
    // Width in the low word, height in the high word, each cut to 16 bits.
    return (DWORD)MAKELONG(s.cx, s.cy);
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics) {
    DC* dc = DCOf(hdc);
    if (!dc || !metrics) return FALSE;
    FontFace* f = FaceOfDC(dc);
    if (!f) return FALSE;
    FaceMetrics(f, metrics);
    // The face's metrics are in device pixels. Heights are converted by the vertical scale and
    // widths by the horizontal one, since the two can differ.
    if (dc->state.mapMode != MM_TEXT) {
        metrics->tmHeight = LogicalHeight(dc, metrics->tmHeight);
        metrics->tmAscent = LogicalHeight(dc, metrics->tmAscent);
        metrics->tmDescent = LogicalHeight(dc, metrics->tmDescent);
        metrics->tmInternalLeading = LogicalHeight(dc, metrics->tmInternalLeading);
        metrics->tmExternalLeading = LogicalHeight(dc, metrics->tmExternalLeading);
        metrics->tmAveCharWidth = LogicalWidth(dc, metrics->tmAveCharWidth);
        metrics->tmMaxCharWidth = LogicalWidth(dc, metrics->tmMaxCharWidth);
    }
    return TRUE;
}

// The caller's array must have room for last - first + 1 entries.
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths) {
    DC* dc = DCOf(hdc);
    if (!dc || !widths || last < first) return FALSE;
    FontFace* f = FaceOfDC(dc);
    if (!f) return FALSE;
    // Codes above 0xFF are double-byte characters, lead byte high.
    for (UINT c = first; c <= last; ++c) {
        unsigned char bytes[2];
        int n = 0;
        if (c > 0xFF) {
            bytes[0] = (unsigned char)(c >> 8);
            bytes[1] = (unsigned char)c;
            n = 2;
        } else {
            bytes[0] = (unsigned char)c;
            n = 1;
        }
        // Justification is left out, or the width of a space would depend on the line set up last.
        std::vector<TextChar> chars = Layout(f, dc, (const char*)bytes, n, nullptr, false);
        // Layout adds the character extra once for each character it decodes, so it is taken off
        // as many times; a pair that does not decode as one character counts as two.
        widths[c - first] = LogicalWidth(dc, TotalAdvance(chars) - ToDeviceWidth(dc, dc->state.charExtra) *
                                                                       (int)chars.size());
    }
    return TRUE;
}

int GetTextFace(HDC hdc, int size, LPSTR face) {
    DC* dc = DCOf(hdc);
    if (!dc) return 0;
    FontFace* f = FaceOfDC(dc);
    if (!f) return 0;
    const std::string& name = f->reported;
    // Without a buffer the answer is the room needed, with the terminator; with one it is the
    // number of bytes copied, without it. A name of 9 bytes gives 10 and 9.
    if (!face) return (int)name.size() + 1;
    if (size <= 0) return 0;
    int n = std::min((int)name.size(), size - 1);
    memcpy(face, name.data(), (size_t)n);
    face[n] = 0;
    return n;
}

// ---- Tabs ------------------------------------------------------------------------

// Lays out text with tabs: calls run(x, text, count) for each piece
// between tabs and returns the width.
template <typename F>
static int TabbedPieces(DC* dc, const char* text, int count, int tabCount, const int* tabs, int origin, F run) {
    FontFace* f = FaceOfDC(dc);
    // Stops default to every 8 average characters. All positions here are logical units from the
    // start of the text.
    int defaultTab = 8 * (f ? LogicalWidth(dc, f->aveWidth) : 8);
    // A single tab value is a spacing, repeated across the line, and not one stop.
    if (tabCount == 1 && tabs && tabs[0] > 0) defaultTab = tabs[0];
    int x = 0, start = 0;
    // The pass at i == count flushes the piece after the last tab.
    for (int i = 0; i <= count; ++i) {
        if (i < count && text[i] != '\t') {
            // The trail byte is stepped over, so a double-byte character is not split between
            // pieces.
            if (Lead((unsigned char)text[i]) && i + 1 < count) ++i;
            continue;
        }
        if (i > start) {
            run(x, text + start, i - start);
            x += Extent(dc, text + start, i - start).cx;
        }
        if (i < count) {
            int next = -1;
            if (tabCount > 1 && tabs) {
                // The first listed stop beyond x is taken, so the stops are expected in rising
                // order. With an origin of 0, stops at 40 and 100 and x at 55, the text goes on at
                // 100.
                for (int k = 0; k < tabCount; ++k)
                    if (tabs[k] - origin > x) { next = tabs[k] - origin; break; }
            }
            // Past the last listed stop, or without a list, the next multiple is used: with a
            // spacing of 64, x = 70 goes to 128. Text that ends exactly on 64 also moves to 128,
            // so a tab leaves a gap.
            if (next < 0) next = (x / defaultTab + 1) * defaultTab;
            x = next;
        }
        start = i + 1;
    }
    return x;
}

LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount, const int* tabs, int tabOrigin) {
    DC* dc = DCOf(hdc);
    if (!dc || !text || count < 0) return 0;
    FontFace* f = FaceOfDC(dc);
    if (!f) return 0;
    UINT align = dc->state.textAlign;
    // With TA_UPDATECP set, DrawRun would ignore the position of each piece and start at the
    // current position. The flag is taken off for the pieces and the caller's alignment put back
    // afterwards.
    dc->state.textAlign = align & ~TA_UPDATECP;
    int w = TabbedPieces(dc, text, count, tabCount, tabs, tabOrigin - x,
                         [&](int at, const char* piece, int n) { DrawRun(hdc, x + at, y, 0, nullptr, piece, n, nullptr); });
    dc->state.textAlign = align;
    return MAKELONG(w, LogicalHeight(dc, f->height));
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount, const int* tabs) {
    DC* dc = DCOf(hdc);
    if (!dc || !text || count < 0) return 0;
    FontFace* f = FaceOfDC(dc);
    if (!f) return 0;
    // Runs the same walk as TabbedTextOut with a callback that draws nothing, and uses the width
    // it returns.
    int w = TabbedPieces(dc, text, count, tabCount, tabs, 0, [](int, const char*, int) {});
    return (DWORD)MAKELONG(w, LogicalHeight(dc, f->height));
}

// ---- DrawText ---------------------------------------------------------------------

namespace {

struct TextLine {
    std::string text;       // '&' prefixes removed
    // -1 when the line has no prefixed character. The offset counts in the stripped text, not in
    // the source.
    int underline = -1;     // byte offset of the prefixed character
};

}  // namespace

// "&File" becomes "File" with the underline at 0, and "A&&B" becomes "A&B" with none.
static TextLine StripPrefix(const std::string& s, bool noPrefix) {
    TextLine line;
    if (noPrefix) {
        line.text = s;
        return line;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        // An '&' that ends the string has nothing to mark and is kept as text.
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            // The first prefix wins; later ones are removed without moving the underline.
            if (s[i] != '&' && line.underline < 0) line.underline = (int)line.text.size();
        }
        line.text += s[i];
        if (Lead((unsigned char)s[i]) && i + 1 < s.size()) line.text += s[++i];
    }
    return line;
}

// Works in stages: split the text into lines, wrap them, then either measure or place and draw
// each line through DrawRun. Lines keep their '&' until they are measured or drawn, so that a
// prefix survives wrapping. The result is the height of all the lines.
int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
    DC* dc = DCOf(hdc);
    if (!dc || !text || !rect) return 0;
    FontFace* f = FaceOfDC(dc);
    if (!f) return 0;
    if (count < 0) count = (int)strlen(text);
    int lineHeight = LogicalHeight(dc, f->height + ((format & DT_EXTERNALLEADING) ? f->externalLeading : 0));
    int limit = rect->right - rect->left;
    // DT_TABSTOP: the high byte gives the tab width in average characters.
    int tabChars = (format & DT_TABSTOP) ? (int)((format >> 8) & 0xFF) : 8;
    if (tabChars <= 0) tabChars = 8;
    int tabWidth = tabChars * LogicalWidth(dc, f->aveWidth);
    // The second byte held the tab width, not flags, so it is cleared: a width of 4 is 0x400 and
    // would otherwise be read as DT_CALCRECT.
    if (format & DT_TABSTOP) format &= 0xFF | DT_TABSTOP;
    // Wrapping, DT_CALCRECT and alignment all measure through this, so they agree on whether a tab
    // takes up room.
    auto width = [&](const std::string& s) {
        if (format & DT_EXPANDTABS)
            return (int)LOWORD(GetTabbedTextExtent(hdc, s.data(), (int)s.size(), 1, &tabWidth));
        return (int)Extent(dc, s.data(), (int)s.size()).cx;
    };

    // Lines: broken at CR, LF or CR LF unless single-line; with word
    // breaking, also where the next word would pass the right edge
    // (double-byte characters may break anywhere).
    std::vector<std::string> lines;
    // A copy, as the single-line case overwrites line breaks in it.
    std::string all(text, (size_t)count);
    if (format & DT_SINGLELINE) {
        for (char& c : all)
            if (c == '\r' || c == '\n') c = ' ';
        lines.push_back(all);
    } else {
        std::string current;
        // The extra pass at the end stores the last line, so "a" followed by a newline gives "a"
        // and an empty line, and an empty text gives one empty line.
        for (size_t i = 0; i <= all.size(); ++i) {
            if (i == all.size() || all[i] == '\n' || all[i] == '\r') {
                lines.push_back(current);
                current.clear();
                // CR LF is one break; without this step the LF would add an empty line.
                if (i < all.size() && all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
                if (i == all.size()) break;
                continue;
            }
            current += all[i];
            if (Lead((unsigned char)all[i]) && i + 1 < all.size()) current += all[++i];
        }
        if (lines.empty()) lines.push_back("");
        if (format & DT_WORDBREAK) {
            std::vector<std::string> wrapped;
            for (const std::string& l : lines) {
                std::string rest = l;
                // The width is taken without prefixes, since an '&' that marks a character is not
                // drawn.
                while (!rest.empty() && width(StripPrefix(rest, format & DT_NOPREFIX).text) > limit) {
                    // The longest head that fits, preferring to end at a blank.
                    size_t fit = 0, blank = std::string::npos;
                    for (size_t i = 0; i < rest.size();) {
                        size_t n = Lead((unsigned char)rest[i]) && i + 1 < rest.size() ? 2 : 1;
                        // The whole head is measured again for each added character, because tabs
                        // and prefixes make its width more than a sum of single characters.
                        if (width(StripPrefix(rest.substr(0, i + n), format & DT_NOPREFIX).text) > limit) break;
                        i += n;
                        fit = i;
                        // The position after the blank is kept, so the cut takes the blank along
                        // with the head.
                        if (rest[i - 1] == ' ') blank = i;
                        else if (n == 2) blank = i;
                    }
                    // At least the first character goes, whole, so that the
                    // loop always moves on.
                    size_t first = Lead((unsigned char)rest[0]) && rest.size() > 1 ? 2 : 1;
                    // With room for four equal characters, "aa bbb" has fit 4 and blank 3, so it
                    // is cut into "aa" and "bbb". A word with no blank is cut at fit, and by one
                    // character when not even that fits.
                    size_t cut = blank != std::string::npos && blank > 0 ? blank : std::max(fit, first);
                    std::string head = rest.substr(0, cut);
                    while (!head.empty() && head.back() == ' ') head.pop_back();
                    wrapped.push_back(head);
                    rest.erase(0, cut);
                    while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
                }
                // A line that was empty in the source stays as a blank line, while one used up by
                // wrapping, such as by trailing blanks, adds nothing.
                if (!rest.empty() || wrapped.empty() || l.empty()) wrapped.push_back(rest);
            }
            lines.swap(wrapped);
        }
    }

    int total = lineHeight * (int)lines.size();
    // Only the right and bottom edges of the caller's rectangle change, and nothing is drawn.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::string& l : lines) widest = std::max(widest, width(StripPrefix(l, format & DT_NOPREFIX).text));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int y = rect->top;
    // Vertical placement applies to single-line text only; several lines start at the top. Text
    // taller than the rectangle goes above its top: a height of 16 centred in 10 starts at -3.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
    }
    UINT align = dc->state.textAlign;
    // The x and y worked out below are top left corners, so the DC's alignment is replaced while
    // drawing and restored before the return.
    dc->state.textAlign = TA_TOP | TA_LEFT;
    UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    for (const std::string& l : lines) {
        TextLine line = StripPrefix(l, format & DT_NOPREFIX);
        int w = width(line.text);
        int x = rect->left;
        // Text wider than the rectangle sticks out equally on both sides: 120 in 100 starts at
        // -10.
        if (format & DT_CENTER) x = rect->left + (limit - w) / 2;
        else if (format & DT_RIGHT) x = rect->right - w;
        if (format & DT_EXPANDTABS) {
            // Tabs: the pieces drawn one by one, clipped to the rectangle.
            TabbedPieces(dc, line.text.data(), (int)line.text.size(), 1, &tabWidth, 0, [&](int at, const char* piece, int n) {
                DrawRun(hdc, x + at, y, options, rect, piece, n, nullptr);
            });
        } else {
            DrawRun(hdc, x, y, options, rect, line.text.data(), (int)line.text.size(), nullptr);
        }
        if (line.underline >= 0 && line.underline < (int)line.text.size()) {
            int from = x + Extent(dc, line.text.data(), line.underline).cx;
            int n = Lead((unsigned char)line.text[line.underline]) ? 2 : 1;
            int to = from + Extent(dc, line.text.data() + line.underline, n).cx;
            // One pixel below the baseline, converted to logical units.
            int uy = y + LogicalHeight(dc, f->ascent + 1);
            RECT u{from, uy, to, uy + 1};
            // FillRect takes no clipping box, so the underline is cut to the rectangle by hand.
            if (!(format & DT_NOCLIP)) IntersectRect(&u, &u, rect);
            HBRUSH brush = CreateSolidBrush(dc->state.textColor);
            FillRect(hdc, &u, brush);
            DeleteObject(brush);
        }
        y += lineHeight;
    }
    dc->state.textAlign = align;
    return total;
}

BOOL GrayString(HDC hdc, HBRUSH, void* outputProc, LPARAM data, int count, int x, int y, int, int) {
    DC* dc = DCOf(hdc);
    if (!dc) return FALSE;
    // Without an output procedure the data is the text; it is drawn in the
    // grey of disabled text.
    typedef BOOL (*OutputProc)(HDC, LPARAM, int);
    // A given procedure does the whole drawing, with the DC's colours untouched, and its result is
    // returned.
    if (outputProc) return ((OutputProc)outputProc)(hdc, data, count);
    const char* text = (const char*)data;
    if (!text) return FALSE;
    // A count of zero or less means that the text is zero-terminated.
    if (count <= 0) count = (int)strlen(text);
    // The text colour and background mode are saved and put back, so the DC leaves as it came.
    COLORREF old = SetTextColor(hdc, RGB(128, 128, 128));
    int mode = SetBkMode(hdc, TRANSPARENT);
    BOOL ok = TextOut(hdc, x, y, text, count);
    SetBkMode(hdc, mode);
    SetTextColor(hdc, old);
    return ok;
}
