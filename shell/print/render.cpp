// Page rendering.  One routine serves the print job (every sheet on the
// printer DC), the preview (one sheet, scaled, on a window) and the page
// count (no drawing): lines are cut into rows, rows fill the line slots
// of a column, columns a page and pages a sheet.
//
// Vertical printing ('@' face): the rows still run across the paper, in a
// face whose Japanese characters lie a quarter turn anticlockwise, so that
// the sheet turned a quarter clockwise reads in vertical columns from right
// to left; the header and footer run up the paper's left and right edges
// in a turned font, and the pages of a sheet stand one above the other.
#include "shell/print/render.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/heading.h"
#include "display/syntax.h"
#include "display/widthcache.h"
#include "editing/select.h"
#include "shell/print/formats.h"
#include "shell/print/headers.h"
#include "shell/print/markup.h"
#include "shell/print/pagelayout.h"
#include "shell/print/printer.h"
#include "shell/print/printrows.h"
#include "shell/print/printsub.h"
#include "textstore/document.h"
#include "textstore/errorlog.h"
#include "textstore/loader.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/trace.h"
#include "textstore/wrap.h"

// Lays a document out on sheets and draws them, measuring on the printer so that the preview
// breaks its rows where the paper does. RenderPrintPages prepares the fonts and the geometry, then
// runs nested loops over sheets, pages, columns and rows, with one LineCursor carrying the place
// in the text through all of them. TakeLine prepares each line once, and DrawPrintRow takes one
// row of it and reports the bytes left. PrintRender holds the state shared with the row drawing,
// so renders must not overlap. Fonts have to exist before the first line is taken, because the
// choice of a heading font tests their handles.
[[maybe_unused]] static const char Version[] = "@(#)render.cpp version=3";

// RenderPrintPages sets the fonts, pens and geometry at its start and zeroes the handles at its
// end. ScaleBase and Cancel are read here but come from outside.
PrintRenderState PrintRender = {};

// Converts printer units to target units. Both axes use the same ratio, so the preview keeps the
// page's proportions. With HorzRes 4800 and ScaleBase 600, 400 becomes 50; the product is taken in
// 64 bits so that it cannot overflow.
int32_t ScaleToTarget(int32_t x) {
    int32_t res = CurrentPrintLayout.HorzRes;
    // Without a valid resolution there is nothing to divide by, and with equal scales the units
    // are already the target's.
    if (res <= 0 || PrintRender.ScaleBase == res) return x;
    return int32_t(int64_t(x) * PrintRender.ScaleBase / res);
}

// RenderPrintPages does not call this, so the references and ruby texts outlive a single render.
void FreePrintRenderBuffers() {
    FreeMarkupReferences();
    FreeRubyTexts();
}

// The null brush leaves the inside untouched. The DC's own pen and brush are put back, so the
// caller may delete the pen afterwards.
static void Outline(HDC dc, HPEN pen, int l, int t, int r, int b) {
    HGDIOBJ old = SelectObject(dc, pen);
    HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, l, t, r, b);
    SelectObject(dc, brush);
    SelectObject(dc, old);
}

static void Line(HDC dc, HPEN pen, int x0, int y0, int x1, int y1) {
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, x0, y0);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
}

// A right button press waiting in the queue cancels a count.
static bool CountCancelled() {
    // The press is taken off the queue, so it cancels one count only. The message filter leaves
    // other input waiting.
    MSG msg;
    return PeekMessage(&msg, 0, WM_RBUTTONDOWN, WM_RBUTTONDOWN, PM_REMOVE | PM_NOYIELD) != 0;
}

static void ShowProgress(int id, const char* text) {
    if (PrintRender.Progress) SetDlgItemText(PrintRender.Progress, id, text);
}

// The place in the text, carried over rows, columns, pages and sheets. Offset and Length index the
// marked-up copy and not the document's own line, and the attributes and classes run parallel to
// that copy.
struct LineCursor {
    Document* Doc;
    uint8_t* Classes;     // syntax classes for the shading, or null
    char* ColorCopy;
    LineIter It;
    LineRecord* Record;
    int32_t Number;       // 0-based line index
    int32_t Shown;        // the number printed before the line: 1-based, or its row's with row numbering
    char* Copy;           // the line's bytes, marked up
    char* Attributes;
    int Length;
    int Offset;           // bytes already printed
    int Heading;          // heading font 0..2, -1 none
    int32_t Hang;         // hanging indent in columns
    int Quoted;           // a quote or mail header line
    int UprightState;     // the last row ended without a double-byte character
};

// The room that ApplyPrintMarkup is told it has. The scratch buffers behind Copy and Attributes
// must be at least this large.
static constexpr int BUFFER_SIZE = 4096;

// The heading font of a heading kind (0..9 heading strings, 10 number,
// 11 letter, 12 "第"/"§"): 0..2, -1 none.
static int HeadingFontOfKind(int kind) {
    const PrintFormat& F = PrintFormatStore.Working;
    int index = kind >= 0 && kind < 10 ? F.CapIndex[kind]
                : kind == 10           ? F.CapIndexNum
                : kind == 11           ? F.CapIndexAlp
                : kind == 12           ? F.CapIndexDai
                                       : 0;
    // The stored choice counts from 1, with 0 for none, so 0 becomes -1 and 1..3 become fonts
    // 0..2. A font that was not made gives -1 too, and the line is then printed as body text.
    index -= 1;
    return index >= 0 && index < PRINT_HEADING_FONTS && PrintRender.HeadingFonts[index] ? index : -1;
}

// Turns the cursor's record into a line ready to print and starts it at its first byte. Everything
// decided here holds for all rows of the line.
static void TakeLine(LineCursor& c) {
    const PrintLayout& L = CurrentPrintLayout;
    const PrintFormat& F = PrintFormatStore.Working;
    const char* text = LineText(c.Record);
    // A longer line is cut at 4096 - 16 = 4080 bytes. The length goes into the markup and comes
    // back as that of the marked-up copy.
    uint16_t len = uint16_t(std::min<int>(LineLength(c.Record), BUFFER_SIZE - 16));
    int level = -1;
    ApplyPrintMarkup(text, &len, c.Copy, c.Attributes, BUFFER_SIZE, &level);
    c.Length = len;
    c.Offset = 0;
    c.UprightState = 0;
    c.Hang = 0;
    Document* doc = c.Doc;
    c.Quoted = (doc->MailText || doc->ArticleFormat) && IsQuoteOrHeaderLine(doc, c.Copy, len, 1);
    if (L.CharWidth && doc->ArticleFormat && !c.Quoted) {
        // The indent of an itemised line, for rows as wide as the print's.
        int16_t width = doc->Width;
        // The indent is worked out from the document's own width field, so the field is borrowed
        // for the call and restored after it. A negative indent is raised to 0.
        doc->Width = L.CharsPerLine;
        c.Hang = std::max(0, GetLineHangingIndent(doc, c.Copy, len));
        doc->Width = width;
    }
    // A level set by the markup wins; only without one is the line's text examined, and only if
    // headings are printed at all.
    int kind = level >= 0 ? level : F.CaptionPrint ? GetHeadingKind(doc, c.Copy, len) : -1;
    // With heading printing off, even a level from the markup leaves the line in the body font.
    c.Heading = F.CaptionPrint ? HeadingFontOfKind(kind) : -1;
    if (c.Classes) {
        // Plain past what the colouring takes.
        std::memset(c.Classes, 10, len);
        // Works on the marked-up copy, so that the classes match the bytes printed. It follows the
        // fill above, whose value stays on the bytes past the limit.
        ColorLineForPrint(doc, c.Copy, c.Classes, std::min<int>(len, PRINT_LINE_BUFFER_SIZE - 1), c.ColorCopy);
    }
}

// A heading face follows the body's writing: a leading '@' when the body
// has one, none otherwise.
static void HeadingFace(char* out, size_t size, const char* face, bool verticalBody) {
    // A leading '@' is taken off before one may be added, so it is never doubled: "@X" gives "X"
    // for a horizontal body and "@X" again for a vertical one.
    const char* bare = face[0] == '@' ? face + 1 : face;
    std::snprintf(out, size, "%s%s", verticalBody ? "@" : "", bare);
}

// Owns the fonts made for one render, so that all of them can be deleted in one place. Keep passes
// its argument through, which lets a font be made, recorded and assigned in one expression.
struct RenderFonts {
    HFONT Made[20];
    int Count;
    HFONT Keep(HFONT f) {
        // CreateRenderFonts makes at most 15: two for the body, nine for headings, two for ruby,
        // one upright and one for headers. A font without a place would not be deleted, so the
        // array has to grow with that number.
        if (f && Count < 20) Made[Count++] = f;
        return f;
    }
    void DeleteAll() {
        for (int i = 0; i < Count; ++i) DeleteObject(Made[i]);
        Count = 0;
    }
};

// The fonts of a render on the target and on the measuring DC.
static void CreateRenderFonts(HDC dc, RenderFonts& made, int count) {
    const PrintLayout& L = CurrentPrintLayout;
    const PrintFormat& F = PrintFormatStore.Working;
    PrintRenderState& R = PrintRender;
    HDC pdc = R.MeasureDC;
    // Width, height and the third value go to CreatePrintFont by address, so they are set afresh
    // before each call.
    int16_t w = 0, h = L.CharHeight, fixed = 0;
    R.PrinterBodyFont = made.Keep(CreatePrintFont(pdc, L.Font, &w, &h, &fixed, 0, 0, 400, 0));
    w = 0;
    h = R.LineHeight;
    fixed = 0;
    // A count draws nothing and makes no target font; its character width comes from the layout.
    // Otherwise w has received the width of the font just made.
    R.BodyFont = count ? 0 : made.Keep(CreatePrintFont(dc, L.Font, &w, &h, &fixed, 0, 0, 400, 0));
    R.CharWidth = count ? int16_t(L.CharWidth) : w;
    if (F.CaptionPrint) {
        const char* faces[PRINT_HEADING_FONTS] = {F.FontCap1, F.FontCap2, F.FontCap3};
        const int16_t italic[PRINT_HEADING_FONTS] = {F.Italic1, F.Italic2, F.Italic3};
        const int16_t bold[PRINT_HEADING_FONTS] = {F.Bold1, F.Bold2, F.Bold3};
        for (int i = 0; i < PRINT_HEADING_FONTS; ++i) {
            char face[84];
            HeadingFace(face, sizeof face, faces[i], R.VerticalFace != 0);
            int weight = bold[i] ? 700 : 400;
            int16_t hw = 0, hh = L.CapHeights[i], hf = 0;
            // This one, at the printer's height, is for measuring; the next one, at the target's
            // height, is for drawing.
            R.PrinterHeadingFonts[i] = made.Keep(CreatePrintFont(pdc, face, &hw, &hh, &hf, 0, italic[i], weight, 0));
            hw = 0;
            hh = R.HeadingHeights[i];
            hf = 0;
            // A count uses the measuring font here too. The handle must not be zero, or
            // HeadingFontOfKind would treat headings as body text and the page count would miss
            // their height.
            R.HeadingFonts[i] =
                count ? R.PrinterHeadingFonts[i] : made.Keep(CreatePrintFont(dc, face, &hw, &hh, &hf, 0, italic[i], weight, 0));
            // Skipping the first character of the face below is right because a vertical face has
            // made HeadingFace put an '@' there.
            if (!count && R.VerticalFace && F.Kumimoji) {
                // Upright pairs of a heading row: its face without '@', turned.
                hw = 0;
                hh = R.HeadingHeights[i];
                hf = 0;
                R.UprightHeadingFonts[i] =
                    made.Keep(CreatePrintFont(dc, face + 1, &hw, &hh, &hf, 1, italic[i], weight, 0));
            }
        }
    }
    // The ruby: the body face at 2/5 of the line.
    int16_t rw = 0, rh = int16_t(std::max(1, L.CharHeight * 2 / 5)), rf = 0;
    // A body height of 50 gives a ruby height of 20; a height below 3 would come to 0, so 1 is the
    // floor.
    HFONT printerRuby = count ? 0 : made.Keep(CreatePrintFont(pdc, L.Font, &rw, &rh, &rf, 0, 0, 400, 0));
    R.PrinterRubyCharWidth = rw;
    if (!count) {
        rw = 0;
        rh = int16_t(std::max(1, R.LineHeight * 2 / 5));
        rf = 0;
        R.RubyFont = made.Keep(CreatePrintFont(dc, L.Font, &rw, &rh, &rf, 0, 0, 400, 0));
        R.RubyHeight = rh;
        R.RubyCharWidth = rw;
        // A width of 0 marks the proportional face. With a body height of 50 the printer's ruby
        // cell becomes 10, half of the ruby's 20.
        if (printerRuby && !rw) {
            // A proportional face: its half-width cell is half its height.
            R.PrinterRubyCharWidth = int16_t(std::max(1, L.CharHeight / 5));
            R.RubyCharWidth = int16_t(std::max(1, rh / 2));
        }
    }
    const char* bare = L.Font[0] == '@' ? L.Font + 1 : L.Font;
    // The body's counterpart of the upright heading fonts: the face without its '@', made with the
    // same flag set.
    if (!count && R.VerticalFace) {
        int16_t uw = 0, uh = R.LineHeight, uf = 0;
        R.UprightFont = made.Keep(CreatePrintFont(dc, bare, &uw, &uh, &uf, 1, 0, 400, 0));
    }
    if (!count) {
        // Headers never use an '@' face; on a vertical page the font itself is turned instead. An
        // empty header face falls back on the body's.
        const char* headerFace = L.FontH[0] == '@' ? L.FontH + 1 : L.FontH;
        int16_t hw = 0, hh = R.HeaderHeight, hf = 0;
        R.HeaderFont = made.Keep(
            CreatePrintFont(dc, headerFace[0] ? headerFace : bare, &hw, &hh, &hf, R.Vertical ? 1 : 0, 0, 400, 0));
    }
}

// The header and footer bands of a page outlined in the preview, and the
// rules along their inner edges.
// The outline of a column's text block: in the preview in the out-of-range
// pen when one is given, else black with Frame on, else blue; on paper only
// with Frame on, in black.
// The printer's thin pen: a thousandth of the printable width.
static int ThinPenWidth() { return std::max(1, CurrentPrintLayout.HorzRes / 1000); }

static void DrawPageFrame(HDC dc, HPEN blue, bool preview, int columnOffset, HPEN outOfRange) {
    const PrintRenderState& R = PrintRender;
    const bool frame = PrintFormatStore.Working.Frame;
    HPEN pen = preview ? (outOfRange ? outOfRange : frame ? R.BlackPen : blue) : frame ? R.BlackPen : 0;
    if (!pen) return;
    // The outline lies around the block, its pen clear of the rows' first
    // and last pixels.
    const int width = pen == outOfRange ? 3 : preview ? 1 : ThinPenWidth();
    // Half of a pen's width lies on each side of the line it draws, so the outline moves out by
    // that half and one more: by 2 for a pen of 3, by 1 for a pen of 1.
    const int out = width / 2 + 1;
    const int top = R.TextY + columnOffset;
    Outline(dc, pen, R.ColumnLeft - out, top - out, R.ColumnLeft + R.ScaledTextWidth + out,
            top + R.ScaledTextHeight + out);
}

// On a vertical page the bands stand upright at fixed x positions and the rules run down;
// otherwise they lie at fixed y positions and the rules run across. The outlines belong to the
// preview, the rules to paper as well.
static void DrawHeaderFooterRules(HDC dc, HPEN blue, int pageLeft, int pageTop, bool preview) {
    const PrintLayout& L = CurrentPrintLayout;
    const PrintFormat& F = PrintFormatStore.Working;
    const PrintRenderState& R = PrintRender;
    HPEN black = R.BlackPen ? R.BlackPen : (HPEN)GetStockObject(BLACK_PEN);
    // One unit more than the header's height, so that the rule falls outside the header's own
    // line.
    const int band = R.HeaderHeight + 1;
    // The preview's bands are outlined around their lines, clear of the text.
    if (R.Vertical) {
        int top = pageTop, bottom = pageTop + R.ScaledTextHeight;
        if (preview && L.HeaderPresent) Outline(dc, blue, R.HeaderX - 1, top - 1, R.HeaderX + band, bottom + 1);
        if (preview && L.FooterPresent) Outline(dc, blue, R.FooterX - 1, top - 1, R.FooterX + band, bottom + 1);
        if (L.HeaderPresent && F.HeaderRule) Line(dc, black, R.HeaderX + band, top, R.HeaderX + band, bottom);
        if (L.FooterPresent && F.FooterRule) Line(dc, black, R.FooterX - 1, top, R.FooterX - 1, bottom);
    } else {
        int left = pageLeft, right = pageLeft + R.ScaledTextWidth;
        if (preview && L.HeaderPresent) Outline(dc, blue, left - 1, R.HeaderY - 1, right + 1, R.HeaderY + band);
        if (preview && L.FooterPresent) Outline(dc, blue, left - 1, R.FooterY - 1, right + 1, R.FooterY + band);
        if (L.HeaderPresent && F.HeaderRule) Line(dc, black, left, R.HeaderY + band, right, R.HeaderY + band);
        if (L.FooterPresent && F.FooterRule) Line(dc, black, left, R.FooterY - 1, right, R.FooterY - 1);
    }
}

// A preview returns 1 if it drew a row and 0 if not. A print job or a count that was cancelled
// returns a negative value, and so does a job whose StartPage or EndPage failed. A missing DC,
// document or scratch buffer returns 1 before anything is drawn.
int RenderPrintPages(HDC dc, const RECT* clip, int preview, int count, int32_t* resumeLine, int16_t* resumeOffset,
                     int16_t* sheetOut) {
    if (!dc) {
        LOG_ERROR0();
        return 1;
    }
    Document* doc = EscapeDocument;
    if (!doc) return 1;
    const PrintLayout& L = CurrentPrintLayout;
    const PrintFormat& F = PrintFormatStore.Working;
    PrintRenderState& R = PrintRender;
    TakeCurrentDateTime();
    R.Preview = preview;
    // A preview must have its scale set before the call. Printing and counting work in printer
    // units, where ScaleToTarget returns its argument unchanged.
    R.ScaleBase = preview ? R.ScaleBase : L.HorzRes;
    // A strong reduction could scale a height down to 0, so each height is kept at 1 or more.
    R.LineHeight = int16_t(std::max<int32_t>(1, ScaleToTarget(L.CharHeight)));
    R.HeaderHeight = int16_t(std::max<int32_t>(1, ScaleToTarget(L.HeaderCharHeight)));
    // Cleared for each render, since CreateRenderFonts fills the heading fonts only when headings
    // are printed, and old handles would have been deleted.
    for (int i = 0; i < PRINT_HEADING_FONTS; ++i) {
        R.HeadingHeights[i] = int16_t(std::max<int32_t>(1, ScaleToTarget(L.CapHeights[i])));
        R.HeadingFonts[i] = R.PrinterHeadingFonts[i] = R.UprightHeadingFonts[i] = 0;
    }
    // VerticalFace says that the body has an '@' face and decides on faces; Vertical also needs
    // PrintVertOld off and decides on the page's geometry.
    R.VerticalFace = L.Font[0] == '@';
    R.Vertical = R.VerticalFace && !PrintVertOld;
    R.BodyFont = R.PrinterBodyFont = R.HeaderFont = R.RubyFont = R.UprightFont = 0;
    R.BlackPen = R.ThickPen = 0;
    // Rows are measured on the printer; the preview's window only shows them.
    R.MeasureDC = preview ? GetPrinterDC() : dc;
    // Without a printer the preview measures its rows on its own window.
    if (!R.MeasureDC) R.MeasureDC = dc;

    char* copy = TakeScratchBuffer();
    char* attrs = TakeScratchBuffer();
    // If just one buffer could be had, it is given back before leaving.
    if (!copy || !attrs) {
        if (copy) ReleaseScratchBuffer(copy);
        if (attrs) ReleaseScratchBuffer(attrs);
        LOG_ERROR0();
        return 1;
    }
    RenderFonts made{};
    // Has to come before the first TakeLine, which looks for heading fonts.
    CreateRenderFonts(dc, made, count);

    // Geometry in printer units, then scaled.
    const int HR = L.HorzRes, VR = L.VertRes;
    const int hcell = L.HeaderCharHeight;
    const int gh = L.HeaderPresent ? L.HeaderGap : 0, gf = L.FooterPresent ? L.FooterGap : 0;
    // Both are divisors below, so a layout with 0 of either counts as 1.
    const int pages = std::max<int16_t>(L.PagesPerSheet, 1), columns = std::max<int16_t>(L.ColumnsPerPage, 1);
    int32_t textWidth, textHeight;
    // Kept in printer units and scaled only after a column's offset has been added, so that
    // rounding does not build up from column to column.
    const int32_t originX = R.Vertical && L.HeaderPresent ? L.LeftOffset + hcell + gh : L.LeftOffset;
    // On a vertical page header and footer take their room from the width, pages share the height
    // and columns the width. The other branch swaps these roles.
    if (R.Vertical) {
        R.HeaderX = ScaleToTarget(L.LeftOffset);
        // Header and footer both start at the bottom margin, because their turned text runs up the
        // paper.
        R.HeaderY = ScaleToTarget(VR - L.BottomOffset);
        R.FooterX = ScaleToTarget(HR - L.RightOffset - hcell);
        R.FooterY = R.HeaderY;
        R.TextX = ScaleToTarget(L.HeaderPresent ? L.LeftOffset + hcell + gh : L.LeftOffset);
        R.TextY = ScaleToTarget(L.TopOffset);
        textWidth = HR - L.LeftOffset - L.RightOffset - (L.HeaderPresent ? hcell + gh : 0) -
                    (L.FooterPresent ? hcell + gf : 0);
        textHeight = VR - L.TopOffset - L.BottomOffset;
        // The gaps between pages come off before the division: a height of 3000 with two pages and
        // a gap of 100 leaves (3000 - 100) / 2 = 1450 each.
        textHeight = (textHeight - (pages - 1) * L.PageGap) / pages;
        textWidth = (textWidth - (columns - 1) * L.ColumnGap) / columns;
    } else {
        R.HeaderX = ScaleToTarget(L.LeftOffset);
        R.HeaderY = ScaleToTarget(L.TopOffset);
        R.FooterX = R.HeaderX;
        R.FooterY = ScaleToTarget(L.FooterPresent ? VR - L.BottomOffset - hcell : VR - L.BottomOffset);
        R.TextX = ScaleToTarget(L.LeftOffset);
        R.TextY = ScaleToTarget(L.HeaderPresent ? L.TopOffset + hcell + gh : L.TopOffset);
        textWidth = HR - L.LeftOffset - L.RightOffset;
        // Header and footer each take one line and their gap from the height, but only when
        // present; the gaps are already 0 otherwise.
        textHeight = VR - L.TopOffset - L.BottomOffset - gh - gf - (L.HeaderPresent ? hcell : 0) -
                     (L.FooterPresent ? hcell : 0);
        textWidth = (textWidth - (pages - 1) * L.PageGap) / pages;
        textHeight = (textHeight - (columns - 1) * L.ColumnGap) / columns;
    }
    R.TextWidth = textWidth;
    R.TextHeight = textHeight;
    R.ScaledTextWidth = ScaleToTarget(textWidth);
    R.ScaledTextHeight = ScaleToTarget(textHeight);

    HPEN blue = 0, red = 0;
    RECT movedClip{};
    const RECT* rowClip = nullptr;
    if (preview) {
        red = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
        blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
        R.BlackPen = (HPEN)GetStockObject(BLACK_PEN);
        R.ThickPen = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
        // The paper, white, outlined in blue.
        HGDIOBJ oldPen = SelectObject(dc, blue);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        // The paper is the printable area with its border on both sides. It is drawn before the
        // origin moves, so that it starts at the window's corner.
        Rectangle(dc, 0, 0, ScaleToTarget(HR + 2 * L.LeftBorder), ScaleToTarget(VR + 2 * L.TopBorder));
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        int ox = ScaleToTarget(L.LeftBorder), oy = ScaleToTarget(L.TopBorder);
        // Puts the origin at the corner of the printable area, so that the positions worked out
        // for the printer hold in the preview as well.
        SetWindowOrg(dc, -ox, -oy);
        if (clip) {
            // The clip arrives in window coordinates and must follow the moved origin: a left edge
            // of 100 with a border of 20 becomes 80.
            movedClip = RECT{clip->left - ox, clip->top - oy, clip->right - ox, clip->bottom - oy};
            rowClip = &movedClip;
        }
    } else if (!count) {
        int thin = ThinPenWidth();
        R.BlackPen = CreatePen(PS_SOLID, thin, RGB(0, 0, 0));
        R.ThickPen = CreatePen(PS_SOLID, 3 * thin, RGB(0, 0, 0));
    }

    // Start and end of the text.
    int32_t firstLine = 0, lastLine = -1;
    // An end of -1, for the line as for the byte, sets no limit.
    int16_t firstOffset = 0, lastByte = -1;
    bool empty = false;
    if (L.SelectionOnly) {
        SelectionRange range{};
        // An empty selection still runs through the rest of the function, so that the buffers and
        // fonts are released in one place.
        if (!GetSelectionRange(doc, &range)) {
            empty = true;
        } else {
            firstLine = range.StartLine;
            // With Memo set whole lines are printed, so the bytes at both ends of the selection
            // are ignored.
            firstOffset = L.Memo ? 0 : range.StartByte;
            lastLine = range.EndLine;
            lastByte = range.EndByte;
            if (lastByte == 0 && lastLine > firstLine) {
                --lastLine;
                lastByte = -1;
            }
            if (L.Memo) lastByte = -1;
        }
    } else {
        LoadUpToRow(doc, 10000);
    }
    // A place to resume from overrides the start found above; a negative line keeps it.
    if (resumeLine && *resumeLine >= 0) {
        firstLine = *resumeLine;
        firstOffset = resumeOffset ? *resumeOffset : 0;
    }
    // Used for the percentage alone; -1 switches it off for a preview or when the text's end is
    // not yet known.
    int32_t endLine = doc->FullyLoaded && !preview ? RowToLine(doc, doc->RowCount - 1) : -1;

    LineCursor c{};
    c.Copy = copy;
    c.Attributes = attrs;
    c.Doc = doc;
    // The shading of syntax classes, fixed pitch only.
    uint8_t* classes = nullptr;
    char* colorCopy = nullptr;
    if (!count && !empty && L.Ami && L.CharWidth) {
        classes = reinterpret_cast<uint8_t*>(TakeScratchBuffer());
        colorCopy = TakeScratchBuffer();
        // If a buffer is lacking, printing goes on without shading. From here classes and
        // colorCopy are either both set or both null.
        if (!classes || !colorCopy) {
            if (classes) ReleaseScratchBuffer(classes);
            if (colorCopy) ReleaseScratchBuffer(colorCopy);
            classes = nullptr;
            colorCopy = nullptr;
        } else {
            ColorLineForPrint(doc, nullptr, nullptr, 0, nullptr);
            LoadShadingBrushes();
        }
    }
    c.Classes = classes;
    c.ColorCopy = colorCopy;
    // Proportional rows break by the printer's widths of the body font.
    if (!empty && R.PrinterBodyFont) BeginWidthCache(R.MeasureDC, R.PrinterBodyFont);
    c.Record = empty ? nullptr : LineIterBegin(doc, firstLine, &c.It);
    c.Number = firstLine;
    c.Shown = firstLine + 1;
    bool more = c.Record != nullptr;
    if (more) {
        TakeLine(c);
        // An offset past the line's end is brought back to it, so that the first row cannot have a
        // negative length.
        c.Offset = std::min<int>(firstOffset, c.Length);
    }

    int16_t sheet = sheetOut && *sheetOut > 0 ? *sheetOut : 0;
    // A start page of 0 counts as 1. On sheet 2 with four pages a sheet and a start page of 5, the
    // number is 2 * 4 + 5 = 13.
    unsigned pageNumber = unsigned(sheet * pages + F.StartPage + (F.StartPage == 0 ? 1 : 0));
    // Counts pages from the start of the text, from 0. The page range is checked against this
    // index and not against the printed number.
    int pageIndex = sheet * pages;
    int result = 1, counted = 0;
    // drewRow: a row of the range was drawn; laidRow: any row was laid out.
    bool drewRow = false, laidRow = false, stop = false, pageOpen = false;
    int lastPercent = -1;
    // An end page of 0 or 9999 means that no range was set.
    const bool ranged = F.ToPage != 0 && F.ToPage != 9999;
    MarkupCounter countersAtStart[MARKUP_COUNTERS];
    // This copy goes back into MarkupCounters if a preview ends without laying out a row.
    std::memcpy(countersAtStart, MarkupCountersAtLine, sizeof countersAtStart);

    // The text's end clears more and a cancel sets stop. The loops for pages, columns and rows
    // test both as well, so one flag ends all four levels.
    while (more && !stop) {
        // A sheet.
        if (count && CountCancelled()) {
            result = -1;
            stop = true;
            break;
        }
        bool printing = !preview && !count;
        // Tested before StartPage, so that no blank sheet comes out after the range's last page.
        if (printing && ranged && pageIndex + 1 > F.ToPage) break;
        // A sheet whose pages all lie before the range is laid out only: the
        // printer gets no page for it, and the preview passes over it.
        bool skipSheet = !count && F.FromPage > 0 && ranged && pageIndex + pages < F.FromPage;
        if (skipSheet) DebugPrintf("skip %d %d", pageIndex, F.FromPage);
        // With four pages a sheet and a first page of 6, the sheet at index 0 is skipped, as 0 + 4
        // < 6, and the sheet at index 4 gets its page.
        if (printing && !skipSheet) {
            DebugPrintf("-----startpage-----\n");
            int r = StartPage(dc);
            // A failed start leaves the loop with the printer's code as the result and without a
            // call to EndPage.
            if (r < 0) {
                DebugPrintf("StartPage ERR");
                result = r;
                break;
            }
            pageOpen = true;
            result = r;
        }
        // StartPage may reset the DC's attributes, so they are set again for each sheet.
        if (!count) {
            SetBkMode(dc, TRANSPARENT);
            if (R.BodyFont) SelectObject(dc, R.BodyFont);
        }
        for (int k = 0; k < pages && more && !stop; ++k) {
            PageFirstLineNumber = c.Number + 1;
            // When the range ends in the middle of a sheet, the remaining places stay blank.
            if (printing && ranged && pageIndex + 1 > F.ToPage) break;
            // On paper a page before the range is laid out, to find where the next one starts, but
            // its place stays blank. The preview draws such a page if its sheet is not skipped.
            bool outside = F.FromPage > 0 && pageIndex + 1 < F.FromPage;
            bool drawPage = !count && !skipSheet && !(printing && outside);
            bool outputPage = false;
            // Where the page lies: across the sheet, or down it when vertical.
            const int pageLeft = R.Vertical ? R.TextX : ScaleToTarget(L.LeftOffset + k * (textWidth + L.PageGap));
            // Pages of a vertical sheet stand below each other, so the page's offset goes into y
            // here and pageLeft stays the same.
            const int pageDown = R.Vertical ? (R.ScaledTextHeight + ScaleToTarget(L.PageGap)) * k : 0;
            for (int l = 0; l < columns && more && !stop; ++l) {
                if (R.Cancel) {
                    stop = true;
                    break;
                }
                // Columns stand side by side when vertical, one above the other otherwise.
                R.ColumnLeft = R.Vertical ? ScaleToTarget(originX + l * (textWidth + L.ColumnGap)) : pageLeft;
                // The left edge reaches DrawPrintRow through PrintRender, while this offset goes
                // into the y of each row.
                int columnOffset = R.Vertical ? pageDown : (R.ScaledTextHeight + ScaleToTarget(L.ColumnGap)) * l;
                // Only a page's first column counts it. Pages that are merely laid out are counted
                // too.
                if (l == 0) ++counted;
                char text[64];
                std::snprintf(text, sizeof text, "%u ページ目を印刷中", unsigned(counted));
                ShowProgress(27101, text);
                DebugPrintf("(%u)", unsigned(counted));
                const int top = R.TextY + columnOffset;
                const int bottom = top + R.ScaledTextHeight;
                if (!count && !skipSheet) {
                    const bool outOfRange =
                        F.FromPage > 0 && ranged && (pageIndex + 1 < F.FromPage || pageIndex + 1 > F.ToPage);
                    DrawPageFrame(dc, blue, preview, columnOffset, outOfRange ? red : 0);
                }
                // The height the lines do not need, shared among them in hundredths of a unit:
                // 1000 with 18 lines of 50 gives 100 * 100 / 18 = 555. The sum in used has the
                // same unit, which keeps the fractions.
                int64_t leading = L.LinesPerPage > 0
                                      ? int64_t(textHeight - L.LinesPerPage * L.CharHeight) * 100 / L.LinesPerPage
                                      : 0;
                int64_t used = 0;
                int surplus = 0;
                const int pitch = L.LinesPerPage > 0 ? R.ScaledTextHeight / L.LinesPerPage : R.LineHeight;
                for (int m = 0; m < L.LinesPerPage && more && !stop; ++m) {
                    if (R.Cancel) {
                        stop = true;
                        break;
                    }
                    // Worked out from the row's index and not by adding the pitch, so that
                    // rounding does not build up: with 18 slots in 1000, slot 17 lies at 944,
                    // where 17 * 55 would give 935. The surplus of earlier headings comes on top.
                    int y = top + int(int64_t(m) * R.ScaledTextHeight / L.LinesPerPage) + surplus;
                    const int heading = c.Heading;
                    const int rowHeight = heading >= 0 ? L.CapHeights[heading] : L.CharHeight;
                    // Heading rows can be taller than a slot, so a column may fill up before its
                    // number of lines is reached. The row not placed here opens the next column.
                    if (used + int64_t(rowHeight) * 100 > int64_t(textHeight) * 100) break;
                    if (drawPage && L.RuleInterval > 0 && m > 0 && m % L.RuleInterval == 0) {
                        // The spare height between rows. With a pitch of 60 and a line height of
                        // 50, the rule lies 5 above the row, in the middle of the gap; vertical
                        // rows sit low in their slots, so there it lies 2 below the slot's top.
                        int shift = pitch > R.LineHeight ? pitch - R.LineHeight : 0;
                        int ry = R.Vertical ? y + shift / 5 : y - shift / 2;
                        Line(dc, R.BlackPen ? R.BlackPen : (HPEN)GetStockObject(BLACK_PEN), R.ColumnLeft, ry,
                             R.ColumnLeft + R.ScaledTextWidth, ry);
                    }
                    // Vertical rows sit at the bottom of their slots.
                    int rowY = R.Vertical && pitch > R.LineHeight ? y + pitch - R.LineHeight : y;
                    PageLastLineNumber = c.Number + 1;
                    int formFeed = 0;
                    // Only a line's first row carries the number; continuation rows get -1.
                    const bool firstRow = c.Offset == 0;
                    int32_t number = firstRow ? c.Shown : -1;
                    PrintRowRequest row{};
                    // Text, classes and attributes all start at the same offset, which keeps them
                    // in step byte for byte.
                    row.Text = c.Copy + c.Offset;
                    row.Classes = c.Classes ? c.Classes + c.Offset : nullptr;
                    row.Attributes = c.Attributes + c.Offset;
                    row.Length = c.Length - c.Offset;
                    row.Y = rowY;
                    row.LineNumber = number;
                    row.NoDraw = !drawPage;
                    row.Counting = count;
                    row.Clip = rowClip;
                    row.Heading = heading;
                    row.TextBottom = bottom;
                    row.DisplayRow = 0;
                    row.FirstRow = firstRow;
                    row.Hang = c.Hang;
                    row.Quoted = c.Quoted;
                    int left = DrawPrintRow(dc, row, doc, &c.UprightState, &formFeed);
                    laidRow = true;
                    // Rows that are only laid out do not count here, so their page gets no header
                    // and a preview of nothing else returns 0.
                    if (drawPage) {
                        outputPage = true;
                        drewRow = true;
                    }
                    // Moves the later rows by the difference in height: a heading of 80 against
                    // lines of 50 pushes them down by 29.
                    if (heading >= 0) surplus += R.HeadingHeights[heading] - R.LineHeight - 1;
                    used += int64_t(rowHeight) * 100 + leading;
                    bool finished = left <= 0 ||
                                    (lastByte >= 0 && c.Number == lastLine && c.Length - left >= lastByte);
                    // The line is done when no bytes are left, or when the bytes printed reach the
                    // end of the selection on its last line. The next record is then taken, if it
                    // still lies within the range.
                    if (finished) {
                        c.Record = LineIterNext(&c.It);
                        ++c.Number;
                        ++c.Shown;
                        if (!c.Record || (lastLine >= 0 && c.Number > lastLine)) {
                            more = false;
                        } else if (LineLength(c.Record) == 0 && doc->FullyLoaded &&
                                   c.Number >= RowToLine(doc, doc->RowCount - 1)) {
                            // The empty line after the text's last line end.
                            more = false;
                        } else {
                            TakeLine(c);
                        }
                    } else {
                        // The next row starts where this one stopped: a length of 200 with 80 left
                        // gives 120.
                        c.Offset = c.Length - left;
                        // With row numbering a continuation row uses up a number although it
                        // prints none, so the next line's number counts the rows before it.
                        if (doc->LineScr) ++c.Shown;
                    }
                    // Kept up to date after each row, since the sheet may end after any of them. A
                    // line of -1 tells the caller that the text is used up.
                    if (preview && resumeLine) {
                        *resumeLine = more ? c.Number : -1;
                        if (resumeOffset) *resumeOffset = int16_t(c.Offset);
                    }
                    // Leaves only the row loop, so the text goes on in the next column, or on the
                    // next page after the last one.
                    if (formFeed) break;
                    // Looked at on every tenth row of a column, and only if the last line is known
                    // and no page range is set. The text is sent only when the percentage has
                    // changed.
                    if (m % 10 == 9 && !count && !preview && !ranged && endLine > firstLine) {
                        int percent = int(int64_t(c.Number - firstLine) * 100 / (endLine - firstLine));
                        if (percent != lastPercent) {
                            lastPercent = percent;
                            std::snprintf(text, sizeof text, "%u %%", unsigned(std::min(percent, 100)));
                            ShowProgress(27102, text);
                        }
                    }
                }
            }
            // Comes after the rows, because only then is it known whether the page printed
            // anything; a page without rows gets neither header nor rules.
            if (!count && outputPage && !R.Cancel) {
                HeaderFooterPlace place{};
                place.Vertical = R.Vertical;
                place.HeaderX = R.Vertical ? R.HeaderX : pageLeft;
                place.HeaderY = R.HeaderY;
                place.FooterX = R.FooterX;
                place.FooterY = R.FooterY;
                place.Room = R.Vertical ? R.ScaledTextHeight : R.ScaledTextWidth;
                place.Bottom = R.TextY + R.ScaledTextHeight + pageDown;
                DrawHeaderFooter(dc, pageNumber, place, R.HeaderFont ? R.HeaderFont : R.BodyFont, R.CharWidth,
                                 R.LineHeight, &R.Cancel);
                DrawHeaderFooterRules(dc, blue, pageLeft, R.TextY + pageDown, preview != 0);
            }
            // Both also move on for pages not drawn, so that printing a range gives its pages the
            // same numbers as printing everything.
            ++pageNumber;
            ++pageIndex;
        }
        if (printing && pageOpen) {
            DebugPrintf("-----endpage-----\n");
            int r = EndPage(dc);
            pageOpen = false;
            if (r < 0) {
                DebugPrintf("EndPage ERR");
                result = r;
                break;
            }
            result = r;
        }
        ++sheet;
        // A preview handles one sheet for each call, a skipped one included. The result is then 0,
        // but the sheet and the place to resume from have moved on, so the caller can call again.
        if (preview) break;
    }
    // A cancel replaces a successful result but does not hide an earlier printer error.
    if (R.Cancel && !count && result > 0) result = -1;

    if (preview) {
        if (!laidRow) std::memcpy(MarkupCounters, countersAtStart, sizeof countersAtStart);
        // Hands back the index of the next sheet, or -1 when the text has ended.
        if (sheetOut) *sheetOut = more ? sheet : int16_t(-1);
        result = drewRow ? 1 : 0;
        SetWindowOrg(dc, 0, 0);
    } else if (count) {
        result = result < 0 ? -1 : pageIndex + 1;
    }
    EndWidthCache();
    // The render's font must be out of the DC before it is deleted.
    if (!count) SelectObject(dc, GetStockObject(SYSTEM_FONT));
    made.DeleteAll();
    // PrintRender outlives the render, so the deleted handles must not stay in it.
    R.BodyFont = R.PrinterBodyFont = R.HeaderFont = R.RubyFont = R.UprightFont = 0;
    for (int i = 0; i < PRINT_HEADING_FONTS; ++i)
        R.HeadingFonts[i] = R.PrinterHeadingFonts[i] = R.UprightHeadingFonts[i] = 0;
    if (red) DeleteObject(red);
    if (blue) DeleteObject(blue);
    // The preview's black pen is a stock object; only the one made for paper is deleted. The thick
    // pen was created in both cases.
    if (R.BlackPen && !preview) DeleteObject(R.BlackPen);
    if (R.ThickPen) DeleteObject(R.ThickPen);
    R.BlackPen = R.ThickPen = 0;
    // Set only if the shading brushes were loaded and both buffers taken, so this one test covers
    // all three releases.
    if (classes) {
        FreeShadingBrushes();
        ReleaseScratchBuffer(classes);
        ReleaseScratchBuffer(colorCopy);
    }
    ReleaseScratchBuffer(copy);
    ReleaseScratchBuffer(attrs);
    return result;
}
