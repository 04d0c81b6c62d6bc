// Painting of edit windows: the one code that draws a document into its
// window.  A paint draws only the rows that meet the paint rectangle: per
// row the mark strip, line numbers, the row's cells, a hanging indent, the
// line-end or end-of-file mark and the background with its rules.  Text
// runs go through a one-row off-screen buffer while FlashLess is on, so that
// a row appears at once.  Layout is horizontal; vertical writing maps every
// call through the wrappers of display/vertical.h.
#include "display/paint.h"

#include <cstdio>
#include <cstring>

#include "display/cellruns.h"
#include "display/cells.h"
#include "display/colors.h"
#include "display/services.h"
#include "display/glyphs.h"
#include "display/heading.h"
#include "display/statusline.h"
#include "display/vertical.h"
#include "display/widthcache.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "textstore/errorlog.h"
#include "textstore/linereader.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"
#include "textstore/wrap.h"

// Draws the visible part of a document row by row. PaintEditWindow prepares the device contexts,
// turns the paint rectangle into layout coordinates and row indexes, and gives each row to DrawRow
// or, past the text, to DrawRowPastEnd, followed by PaintRowGutter. The global Paint carries
// brushes, gutter widths, the row buffer and two flags between these functions: GapRule reserves a
// pixel line for the rule under a row, and NormalColors says that the text colours are set. The
// gutter widths must be computed before the first row is drawn, and fills use whichever brush is
// selected in the device context.
[[maybe_unused]] static const char Version[] = "@(#)paint.cpp version=1";

PaintState Paint;

inline constexpr int MAX_PAINT_ROWS = 140;

// Indexed by the BRUSH_ constants, so both must keep the same order.
static constexpr int BrushColor[PAINT_BRUSH_COUNT] = {CI_TEXT_BACK, CI_TEXT, CI_MODIFY, CI_MODIFY2,
                                                      CI_MARK, CI_TOOL_LIST_BACK, CI_NUM_BACK};

// The brushes copy the colours of this moment; after a colour change they have to be deleted and
// created again. Calling this twice without DeletePaintObjects between loses the first handles.
void CreatePaintObjects(HDC dc)
{
    Paint.GlyphDc = CreateCompatibleDC(dc);
    Paint.TabDc = CreateCompatibleDC(dc);
    for (int i = 0; i < PAINT_BRUSH_COUNT; ++i) Paint.Brushes[i] = CreateSolidBrush(CurrentColors[BrushColor[i]]);
}

void DeletePaintObjects()
{
    if (Paint.GlyphDc) DeleteDC(Paint.GlyphDc);
    if (Paint.TabDc) DeleteDC(Paint.TabDc);
    // A zero GlyphDc is what makes the next PaintEditWindow create the objects again.
    Paint.GlyphDc = Paint.TabDc = 0;
    for (HBRUSH& b : Paint.Brushes) {
        if (b) DeleteObject(b);
        b = 0;
    }
}

// The returned brush still belongs to Paint, so the caller must not delete it.
HBRUSH SetToolListColors(HDC dc)
{
    SetItemColors(dc, CI_TOOL_LIST, CI_TOOL_LIST_BACK);
    return Paint.Brushes[BRUSH_TOOL_LIST_BACK];
}

void SetItemColors(HDC dc, int textItem, int backItem)
{
    SetTextColor(dc, CurrentColors[textItem]);
    SetBkColor(dc, CurrentColors[backItem]);
}

static int CellW(const Document* doc) { return CellWidth(doc); }

// Here y is the top of the spacing, that is the row's y plus CharHeight, and the fill takes the
// brush selected in dc.
void FillInterLine(Document* doc, HDC dc, int x, int y, int width)
{
    int h = doc->InterLinePixels;
    if (doc->TateYoko) {
        if (h > 0) VPatBlt(doc, dc, x, y - doc->CharHeight + h, width, h, PATCOPY);  // the strip beside the row
        return;
    }
    // The first pixel line is left for the rule that DrawRow draws there. With 4 pixels of
    // spacing, 3 are filled from y + 1.
    if (Paint.GapRule) {
        ++y;
        --h;
        // This brush stays selected on return; callers that need their own brush afterwards
        // restore it.
        if (doc->SelectState != 5 && doc->SelectState != 6) SelectObject(dc, Paint.Brushes[BRUSH_TEXT_BACK]);
    }
    if (h > 0 && width > 0) PatBlt(dc, x, y, width, h, PATCOPY);
}

// Returns the run's width in pixels, by which callers move x. Drawing starts at the current
// position, so dc must be in TA_UPDATECP mode, and count must not exceed CELL_BUFFER_SIZE. With a
// row buffer the run is drawn at the buffer's origin and then copied to (x, y) in one step.
int DrawTextRun(Document* doc, HDC dc, int x, int y, const char* text, int count, int withGap,
                int uniformDigits, int bold, int vertical)
{
    if (count <= 0) return 0;
    int advances[CELL_BUFFER_SIZE];
    bool fixed = doc->FixedPitch;
    HDC buffer = Paint.RowBuffer;
    HDC target = buffer ? buffer : dc;
    // A run whose direction differs from the document's gets no extra dot spacing: with CharWidth
    // 8 and xDotSpace 1 a cell advances 8 instead of 9.
    bool upright = fixed && vertical != doc->TateYoko;
    int cellAdvance = doc->CharWidth + (upright ? 0 : doc->xDotSpace);
    // Callers set colours on dc, so a colour buffer has to take them over for each run. A
    // monochrome buffer stays black on white and receives dc's colours during the copy.
    if (buffer && UseColorBitmap == 1) {
        SetTextColor(buffer, GetTextColor(dc));
        SetBkColor(buffer, GetBkColor(dc));
    }
    // Text position: the buffer's origin, or the run's place in the window.
    auto moveTo = [&](int dx, int dy) {
        if (buffer)
            MoveToEx(buffer, dx, dy, nullptr);
        else
            VMoveTo(doc, dc, x + dx, y + dy);
    };
    // The overprint of a bold run draws no background, so that it keeps
    // the first pass.
    auto drawOnce = [&](int dx, int dy, bool overprint) -> int {
        moveTo(dx, dy);
        POINT before{}, after{};
        GetCurrentPositionEx(target, &before);
        if (fixed && doc->xDotSpace && !uniformDigits) {
            for (int i = 0; i < count; ++i) advances[i] = cellAdvance;
            // VExtTextOut is given x and y without the shift, so the second pass of a bold run
            // must start from the position set by moveTo.
            if (buffer || overprint) {
                ExtTextOut(target, 0, 0, 0, nullptr, text, UINT(count), advances);
            } else {
                VExtTextOut(doc, target, x, y, text, count, advances);
            }
            return count * cellAdvance;
        }
        if (fixed) {
            TextOut(target, 0, 0, text, count);
            return count * doc->CharWidth;
        }
        // Digits of a proportional font all get DigitWidth, which keeps line numbers aligned in
        // columns.
        if (uniformDigits) {
            for (int i = 0; i < count; ++i) advances[i] = doc->DigitWidth;
            ExtTextOut(target, 0, 0, 0, nullptr, text, UINT(count), advances);
            return count * doc->DigitWidth;
        }
        TextOut(target, 0, 0, text, count);
        // The width of a proportional run is not known beforehand; it is read from how far GDI
        // moved the current position.
        GetCurrentPositionEx(target, &after);
        return vertical ? after.y - before.y : after.x - before.x;
    };
    // An upright pair lies across the column of the turned buffer, drawn
    // from its top; a monochrome buffer's paper is white.
    UINT bufferAlign = 0;
    if (buffer && upright) {
        HGDIOBJ old = SelectObject(buffer, Paint.Brushes[BRUSH_TEXT_BACK]);
        PatBlt(buffer, 0, 0, count * cellAdvance + 1, doc->CharHeight, UseColorBitmap == 1 ? PATCOPY : WHITENESS);
        SelectObject(buffer, old);
        // Drops the TA_BOTTOM that vertical writing sets on the buffer; the old alignment returns
        // after the bold pass, which needs this one too.
        bufferAlign = SetTextAlign(buffer, TA_UPDATECP);
    }
    int width = drawOnce(0, 0, false);
    if (bold && !(uniformDigits && !fixed)) {
        int mode = SetBkMode(target, TRANSPARENT);
        // One pixel right, or down the column in vertical writing.  Drawn
        // directly, layout x + 1 is both; the row buffer holds device
        // orientation, where a fixed-pitch run still goes one pixel right.
        bool down = buffer && doc->TateYoko && !fixed;
        drawOnce(down ? 0 : 1, down ? 1 : 0, true);
        SetBkMode(target, mode);
    }
    if (buffer && upright) SetTextAlign(buffer, bufferAlign);
    // The width is that of the first pass, so the pixel a bold run gains at its end is not copied
    // and cannot spill into the next run.
    if (buffer) VBitBlt(doc, dc, x, y, width, doc->CharHeight, buffer, 0, 0, SRCCOPY);
    if (withGap && doc->InterLinePixels) FillInterLine(doc, dc, x, y + doc->CharHeight, width);
    return width;
}

// Returns the y of the next row: 40 with CharHeight 16 and spacing 4 gives 60. With a zero dc it
// draws nothing and just sets the widths in Paint.
int PaintRowGutter(Document* doc, HDC dc, int y, uint16_t lineFlags)
{
    Paint.MarkStrip = MarkStripWidth(doc);
    Paint.Gap = MarkStripGap(doc);
    Paint.LeftGutter = LeftGutterWidth(doc);
    Paint.TextOrigin = Paint.LeftGutter + LineNumberWidth(doc);
    if (!dc) return y;
    HBRUSH mark = 0;
    // One colour is shown per line: a mark hides the change state, and an unsaved change hides a
    // saved one.
    if (lineFlags & LINE_MARKED)
        mark = Paint.Brushes[BRUSH_MARK];
    else if (doc->PrintModify && (lineFlags & LINE_CHANGED))
        mark = Paint.Brushes[BRUSH_MODIFY];
    else if (doc->PrintModify && (lineFlags & LINE_CHANGED_SAVED))
        mark = Paint.Brushes[BRUSH_MODIFY2];
    HGDIOBJ old;
    if (mark) {
        old = SelectObject(dc, mark);
        VPatBlt(doc, dc, 0, y, Paint.MarkStrip, doc->CharHeight, PATCOPY);
        // The text background is selected again before the gap and the spacing are filled, so the
        // mark colour ends with the row's own height.
        SelectObject(dc, Paint.Brushes[BRUSH_TEXT_BACK]);
        if (!doc->PrintNumber) VPatBlt(doc, dc, Paint.MarkStrip, y, Paint.Gap, doc->CharHeight, PATCOPY);
    } else {
        old = SelectObject(dc, Paint.Brushes[BRUSH_TEXT_BACK]);
        VPatBlt(doc, dc, 0, y, Paint.LeftGutter, doc->CharHeight, PATCOPY);
    }
    if (doc->InterLinePixels) FillInterLine(doc, dc, 0, y + doc->CharHeight, Paint.LeftGutter);
    SelectObject(dc, old);
    return y + doc->CharHeight + doc->InterLinePixels;
}

// Copies one cell of the mark glyphs at layout (x, y).
static void CopyGlyph(Document* doc, HDC dc, int x, int y, int glyph, int glyphRow, int height)
{
    int cw = CellW(doc);
    // In vertical writing rows run from the right edge leftwards. With VerticalExtent 600, a row
    // at y 40 with height 16 lands at device x 544, layout x becomes device y, and the glyph sheet
    // is read with its axes exchanged.
    if (doc->TateYoko)
        BitBlt(dc, doc->VerticalExtent - y - height, x, height, cw, Paint.GlyphDc, glyphRow, glyph * cw, SRCCOPY);
    else
        BitBlt(dc, x, y, cw, height, Paint.GlyphDc, glyph * cw, glyphRow, SRCCOPY);
}

int DrawSeparatorGlyph(Document* doc, HDC dc, int x, int y, int selectedGlyphRow)
{
    CopyGlyph(doc, dc, x, y, GLYPH_SEPARATOR, selectedGlyphRow, doc->CharHeight);
    // The line continues over the line spacing below the cell.
    for (int k = 0; k < doc->InterLinePixels; k += doc->CharHeight) {
        // Spacing taller than a cell is covered in slices, the last one cut: 20 pixels with
        // CharHeight 16 take 16 and then 4.
        int h = doc->InterLinePixels - k < doc->CharHeight ? doc->InterLinePixels - k : doc->CharHeight;
        CopyGlyph(doc, dc, x, y + doc->CharHeight + k, GLYPH_SEPARATOR, selectedGlyphRow, h);
    }
    return CellW(doc);
}

// Returns the width drawn, or 0 when this mark is switched off or the kind is unknown, so the
// caller can add the result to x in any case.
int DrawLineEndMark(Document* doc, HDC dc, int x, int y, int selectedGlyphRow, int endKind)
{
    int glyph;
    uint8_t on;
    switch (endKind) {
    case LINE_END_CRLF: glyph = GLYPH_RETURN; on = doc->PrintReturn; break;
    case LINE_END_LF: glyph = GLYPH_RETURN_LF; on = doc->PrintReturn; break;
    case LINE_END_NONE: glyph = GLYPH_PRETURN; on = doc->PrintReturn; break;
    case LINE_END_WRAPPED: glyph = GLYPH_FOLD; on = doc->PrintFold; break;
    case LINE_END_CR: glyph = GLYPH_RETURN_CR; on = doc->PrintReturn; break;
    // Not a stored line end: DrawRow passes 1000 for certain wrapped rows while MailTextNeedCr is
    // set.
    case 1000: glyph = GLYPH_FRM_RETURN; on = doc->PrintReturn; break;
    default:
        LOG_ERROR("%d", endKind);
        return 0;
    }
    if (!on) return 0;
    CopyGlyph(doc, dc, x, y, glyph, selectedGlyphRow, doc->CharHeight);
    int cw = CellW(doc);
    if (doc->InterLinePixels) FillInterLine(doc, dc, x, y + doc->CharHeight, cw);
    return cw;
}

// Here x is where the row's content ended. Selected colours reach into the rest only in selection
// states 5 and 6.
void FillRowRest(Document* doc, HDC dc, int x, int y, int selectedGlyphRow, int right, int wrapX)
{
    bool lineSelected = selectedGlyphRow && (doc->SelectState == 5 || doc->SelectState == 6);
    HGDIOBJ old = SelectObject(dc, Paint.Brushes[lineSelected ? BRUSH_TEXT : BRUSH_TEXT_BACK]);
    int cw = CellW(doc);
    // Text that runs past the wrap column suppresses the rule, which would otherwise be drawn over
    // it.
    bool rule = doc->PrintWidthRule && x <= wrapX && wrapX < right;
    if (rule) {
        if (wrapX + cw < right) VPatBltRow(doc, dc, wrapX + cw, y, right - wrapX - cw, PATCOPY);
        DrawSeparatorGlyph(doc, dc, wrapX, y, lineSelected ? selectedGlyphRow : 0);
        if (wrapX > x) {
            if (doc->TateYoko || !Paint.GapRule) {
                VPatBltRow(doc, dc, x, y, wrapX - x, PATCOPY);
            } else {
                PatBlt(dc, x, y, wrapX - x, doc->CharHeight, PATCOPY);
                // The pixel line at y + CharHeight is left to the line rule: with RowPitch 20 and
                // CharHeight 16, 3 pixels are filled from y + 17.
                int spacing = doc->RowPitch - doc->CharHeight;
                if (spacing > 1) PatBlt(dc, x, y + doc->CharHeight + 1, wrapX - x, spacing - 1, PATCOPY);
            }
        }
    } else if (right > x) {
        VPatBltRow(doc, dc, x, y, right - x, PATCOPY);
    }
    if (doc->PrVertRule && doc->VertKeta && !lineSelected && cw > 0) {
        // The flag saves setting the colours again when they are already the normal ones.
        if (!Paint.NormalColors) {
            SetItemColors(dc, CI_TEXT, CI_TEXT_BACK);
            Paint.NormalColors = 1;
        }
        // This may be negative when scrolled: TextOrigin 50, XLeft 10 and cells of 8 pixels give
        // -30.
        int origin = Paint.TextOrigin - doc->XLeft * cw;  // column 0 of the document
        // Rounds up to the first column starting at or after x. With origin -30 and x 100 that is
        // column 17, at pixel 106; for rules each 10 columns the loop then starts at column 20.
        int first = (x - origin + cw - 1) / cw;
        if (first < 0) first = 0;
        for (int col = ((first + doc->VertKeta - 1) / doc->VertKeta) * doc->VertKeta;; col += doc->VertKeta) {
            int cx = origin + col * cw;
            if (cx >= right || cx >= wrapX + (rule ? 0 : cw)) break;
            if (rule && cx == wrapX) continue;
            if (cx < x) continue;
            // Columns at or beyond the wrap position get no vertical rule.
            if (cx >= wrapX) break;
            CopyGlyph(doc, dc, cx, y, GLYPH_VERT_RULE, 0, doc->CharHeight);
        }
    }
    SelectObject(dc, old);
}

// Writes exactly five bytes and no NUL. 42 becomes three blanks and "42"; from 100000 on the last
// five digits remain, zeros included, so 100007 becomes "00007".
void FormatLineNumber5(int32_t number, char* out)
{
    char text[16];
    if (number >= 100000)
        std::snprintf(text, sizeof text, "%05d", int(number % 100000));
    else
        std::snprintf(text, sizeof text, "%5d", int(number));
    std::memcpy(out, text, 5);
}

// Page numbering comes before display-row numbering, and that before logical lines. With PageLine
// 50, row 100 opens page 3 and shows "3====", and row 101 shows 2. In logical numbering the
// wrapped rows of a line get five blanks.
void FormatGutterNumber(Document* doc, int32_t displayRow, int32_t logicalLine, const RowInfo* row, char* out)
{
    if (doc->PrintPage && doc->PageLine > 0) {
        int32_t k = displayRow % doc->PageLine;
        if (k == 0) {
            char text[16];
            std::snprintf(text, sizeof text, "%-5d", int(displayRow / doc->PageLine + 1));
            for (int i = 0; i < 5; ++i) out[i] = text[i] == ' ' ? '=' : text[i];
        } else {
            FormatLineNumber5(k + 1, out);
        }
    } else if (doc->LineScr) {
        FormatLineNumber5(displayRow + 1, out);
    } else if (row && row->RowInLine == 0) {
        FormatLineNumber5(logicalLine + 1, out);
    } else {
        std::memset(out, ' ', 5);
    }
}

namespace {

// What stays the same for all rows of one paint. The two buffers come from the loader and are
// overwritten by each row.
struct RowContext {
    Document* Doc;
    HDC Dc;
    RECT Rect;          // layout coordinates
    char* Cells;
    uint8_t* Attributes;
    // Pixel position of the wrap column after horizontal scrolling; it is set once the gutter
    // widths are known.
    int WrapX;
    int Cw;
};

void DrawRowPastEnd(RowContext& c, int y)
{
    Document* doc = c.Doc;
    int x = Paint.LeftGutter;
    if (doc->PrintUnderEOF) {
        // Rows past the end draw no line rule, so the flag is cleared to have the whole spacing
        // filled, then put back for the caller.
        uint8_t gap = Paint.GapRule;
        Paint.GapRule = 0;
        x += DrawTextRun(doc, c.Dc, x, y, "~", 1, 1, 0, 0, doc->TateYoko);
        Paint.GapRule = gap;
    }
    uint8_t gap = Paint.GapRule;
    Paint.GapRule = 0;
    if (x < c.Rect.right) FillRowRest(doc, c.Dc, x, y, 0, c.Rect.right, c.WrapX);
    Paint.GapRule = gap;
}

// Drops cells scrolled off the left of a proportional row; returns the
// cells removed and adds to x the part of a cell that reaches past XLeft.
int ScrollProportional(RowContext& c, int* n, int* x)
{
    Document* doc = c.Doc;
    // Scrolling is counted in average cells but removed in real widths. With XLeft 2 and cells of
    // 8 pixels, 16 must go; characters of 7, 7 and 6 pixels cover 20, so three are dropped and x
    // moves by 4.
    int want = doc->XLeft * c.Cw, covered = 0, i = 0;
    while (i < *n && covered < want) {
        int cls = c.Attributes[i] & CELL_CLASS_MASK;
        // A double-byte character is measured and dropped whole.
        int len = (i + 1 < *n && (c.Attributes[i + 1] & CELL_CONTINUATION) && !(cls >= 1 && cls <= 8)) ? 2 : 1;
        if (cls >= 1 && cls <= 8) {
            int stop = doc->TabStop * c.Cw;
            // A tab reaches to the next stop: at 20 pixels with stops each 32 it covers 12. Its
            // class is also the number of cells it occupies.
            covered += stop > 0 ? stop - covered % stop : c.Cw;
            i += cls;
            continue;
        }
        covered += GetTextPixelWidth(doc, c.Cells + i, len);
        i += len;
    }
    // The whole row lies left of the window.
    if (covered < want && i >= *n) {
        *n = 0;
        return i;
    }
    if (covered < want) LOG_ERROR("%d %d %d", covered, doc->XLeft, c.Cw);
    int extra = covered - want;
    if (extra > 0) {
        VPatBlt(doc, c.Dc, *x, 0, extra, doc->CharHeight, PATCOPY);
        *x += extra;
    }
    // One more element is moved so that the end marker stays behind the last cell.
    std::memmove(c.Cells, c.Cells + i, size_t(*n - i + 1));
    std::memmove(c.Attributes, c.Attributes + i, size_t(*n - i + 1));
    *n -= i;
    return i;
}

// Works from left to right, keeping x at the end of what is drawn, so that FillRowRest can start
// there. The line's flags go back through the pointer because the caller paints the gutter
// afterwards.
void DrawRow(RowContext& c, const RowInfo& r, int32_t displayRow, int y, uint16_t* flags)
{
    Document* doc = c.Doc;
    HDC dc = c.Dc;
    int x = Paint.LeftGutter;
    *flags = r.Line->Flags;
    if (doc->PrintNumber) {
        // The cell buffer serves as scratch space here, so the number must be drawn before
        // ExpandRowCells fills the buffer with text.
        FormatGutterNumber(doc, displayRow, r.LineNumber, &r, c.Cells);
        SetItemColors(dc, CI_NUM, CI_NUM_BACK);
        HGDIOBJ old = SelectObject(dc, Paint.Brushes[BRUSH_NUM_BACK]);
        uint8_t gap = Paint.GapRule;
        // The number column fills its spacing completely; the line rule starts to the right of it.
        Paint.GapRule = 0;
        x += DrawTextRun(doc, dc, x, y, c.Cells, doc->PrintNumber - 1, 1, 1, 0, doc->TateYoko);
        SetItemColors(dc, CI_NUM_LINE, CI_NUM_BACK);
        x += DrawSeparatorGlyph(doc, dc, x, y, 0);
        Paint.GapRule = gap;
        SelectObject(dc, old);
        SelectObject(dc, Paint.Brushes[BRUSH_TEXT_BACK]);
        SetItemColors(dc, CI_TEXT, CI_TEXT_BACK);
        Paint.NormalColors = 1;
    }
    // Quote tests look at the whole logical line, so wrapped rows are judged by their line's
    // beginning.
    const char* lineText = LineText(r.Line);
    int lineLength = LineLength(r.Line);
    bool first = r.RowInLine == 0;
    bool quote = first && doc->PrQuote &&
                 (doc->Language == 0 || doc->Language == 5 || doc->Language == 7 || doc->Language == 8) &&
                 IsQuoteOrHeaderLine(doc, lineText, lineLength, 0);
    int look = r.Length;
    if (doc->ColorKeyword) {
        int rest = int(lineText + lineLength - r.Text);
        // With keyword colouring the expansion may look 20 bytes past the row, but not past the
        // line: a row of 80 bytes gives 100, or 90 when just 90 are left.
        look = r.Length + 20 < rest ? r.Length + 20 : rest;
    }
    int n = ExpandRowCells(doc, r.Text, r.Length, look, c.Cells, c.Attributes, first, *flags, r.Line, quote);
    c.Attributes[n] = CELL_END;
    bool noMark = displayRow == doc->RowCount - 1;
    // Kept apart from noMark, which is also set below for rows scrolled out of view; those must
    // not show the end-of-file mark.
    bool lastRow = noMark;
    int indent = 0;
    if (!quote && doc->ArticleFormat && !IsQuoteOrHeaderLine(doc, lineText, lineLength, 0))
        indent = GetRowHangingIndent(doc, &r);
    int firstColumn = 0;
    if (doc->XLeft > 0) {
        if (doc->FixedPitch) {
            // The hanging indent scrolls away before the text does. With indent 4 and 30 cells,
            // XLeft 3 leaves an indent of 1, XLeft 10 drops 6 cells, and XLeft 40 leaves nothing
            // to draw.
            if (doc->XLeft - indent > n) {
                n = indent = 0;
                noMark = true;
            } else if (doc->XLeft > indent) {
                int drop = doc->XLeft - indent;
                std::memmove(c.Cells, c.Cells + drop, size_t(n - drop + 1));
                std::memmove(c.Attributes, c.Attributes + drop, size_t(n - drop + 1));
                n -= drop;
                firstColumn = drop;
                // The left edge cuts a double-byte character in two; its remaining half would be
                // drawn as a wrong character, so a blank replaces it.
                if (n > 0 && (c.Attributes[0] & CELL_CONTINUATION)) c.Cells[0] = ' ';
                indent = 0;
            } else {
                indent -= doc->XLeft;
            }
        } else {
            firstColumn = ScrollProportional(c, &n, &x);
            if (n == 0) noMark = true;
            else if (c.Attributes[0] & CELL_CONTINUATION) c.Cells[0] = ' ';
        }
    }
    if (doc->FixedPitch && n > MAX_FIXED_ROW_CELLS) {
        LOG_ERROR("%d", n);
        n = 0;
    }
    // The indent is painted after the text, because the text run decides whether it appears
    // selected.
    int indentX = x;
    if (indent > 0) x += indent * c.Cw;
    // Both stay 0 unless the selection drawing sets them; the end mark and the fills after the
    // text follow them.
    int selectedGlyphRow = 0, restSelected = 0;
    int textX = x;
    if (doc->SelectState || doc->SearchHighlight)
        x = DrawCellRunsWithSelection(doc, dc, c.Cells, c.Attributes, x, y, n, displayRow, r.RowInLine,
                                      &selectedGlyphRow, firstColumn, &restSelected);
    else
        x = DrawCellRuns(doc, dc, c.Cells, c.Attributes, x, y, n, 1);
    // The runs leave the spacing below them to this fill, which uses the selected brush.
    if (doc->InterLinePixels && x > textX) {
        HGDIOBJ old = SelectObject(dc, Paint.Brushes[restSelected ? BRUSH_TEXT : BRUSH_TEXT_BACK]);
        FillInterLine(doc, dc, textX, y + doc->CharHeight, x - textX);
        SelectObject(dc, old);
    }
    if (indent > 0) {
        bool selected = restSelected && (doc->SelectState == 5 || doc->SelectState == 6);
        HGDIOBJ old = SelectObject(dc, Paint.Brushes[selected ? BRUSH_TEXT : BRUSH_TEXT_BACK]);
        if (selected) {
            VPatBlt(doc, dc, indentX, y, indent * c.Cw, doc->CharHeight, PATCOPY);
        } else {
            // All but the last indent cell are blank and the last shows the tab glyph: an indent
            // of 4 with 8-pixel cells clears 24 pixels and puts the glyph at indentX + 24.
            VPatBlt(doc, dc, indentX, y, (indent - 1) * c.Cw, doc->CharHeight, PATCOPY);
            // A monochrome glyph takes its colours from dc during the copy.
            if (UseColorBitmap != 1) SetItemColors(dc, CI_TAB, CI_TEXT_BACK);
            VBitBlt(doc, dc, indentX + (indent - 1) * c.Cw, y, c.Cw, doc->CharHeight, Paint.TabDc, 0, 0, SRCCOPY);
            SetItemColors(dc, CI_TEXT, CI_TEXT_BACK);
        }
        if (doc->InterLinePixels) FillInterLine(doc, dc, indentX, y + doc->CharHeight, indent * c.Cw);
        SelectObject(dc, old);
    }
    if (noMark) {
        if (lastRow && doc->PrintEOF) {
            SetItemColors(dc, CI_EOF, CI_EOF_BACK);
            const char* eof = doc->TateYoko ? "[終]" : "[EOF]";
            x += DrawTextRun(doc, dc, x, y, eof, int(std::strlen(eof)), 1, 0, 0, doc->TateYoko);
            SetItemColors(dc, CI_TEXT, CI_TEXT_BACK);
            Paint.NormalColors = 1;
        }
    } else {
        int kind = r.EndType;
        // A wrapped row outside quotes and headers gets its own mark while MailTextNeedCr is set,
        // in fixed pitch only.
        if (kind == LINE_END_WRAPPED && doc->MailTextNeedCr && doc->FixedPitch &&
            !IsQuoteOrHeaderLine(doc, lineText, lineLength, 1))
            kind = 1000;
        HGDIOBJ old = SelectObject(dc, Paint.Brushes[restSelected ? BRUSH_TEXT : BRUSH_TEXT_BACK]);
        x += DrawLineEndMark(doc, dc, x, y, selectedGlyphRow, kind);
        SelectObject(dc, old);
    }
    if (x < c.Rect.right) {
        SelectObject(dc, Paint.Brushes[BRUSH_TEXT_BACK]);
        FillRowRest(doc, dc, x, y, selectedGlyphRow, c.Rect.right, c.WrapX);
    }
    if (doc->LineRule && doc->InterLinePixels) {
        HPEN pen = CreatePen(doc->InterLineSolid ? PS_SOLID : PS_DOT, 1, CurrentColors[CI_LINE_RULE]);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        // The gaps of a dotted pen are filled with the background colour.
        SetBkColor(dc, CurrentColors[CI_TEXT_BACK]);
        if (doc->TateYoko) {
            // Vertical writing puts the rule in the middle of the spacing: CharHeight 16 and
            // spacing 4 give y + 18.
            int ry = y + doc->CharHeight + doc->InterLinePixels / 2;
            VMoveTo(doc, dc, Paint.TextOrigin, ry);
            VLineTo(doc, dc, c.WrapX, ry);
        } else {
            // The rule reaches at least to the wrap column, and further under a longer row.
            int end = x > c.WrapX ? x : c.WrapX;
            MoveToEx(dc, Paint.TextOrigin, y + doc->CharHeight, nullptr);
            LineTo(dc, end, y + doc->CharHeight);
        }
        // The pen must be out of dc before it is deleted.
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
}

}  // namespace

void PaintEditWindow(HWND window, HDC dc, const RECT* paintRect)
{
    // A copy, because the rectangle is turned into layout coordinates below.
    RECT rect = *paintRect;
    Document* doc = DocumentFromWindow(window);
    if (!doc) return;
    CurrentDocument = doc;
    // A nonzero result ends the paint with nothing drawn. This comes before the first
    // SelectObject, so there is nothing to undo.
    if (UpdateCommentState(doc, doc->TopRow, doc->TopRow + doc->ScreenHeight + 1)) return;
    ResetRowCarry();
    if (!Paint.GlyphDc) CreatePaintObjects(dc);
    RowContext c{};
    c.Doc = doc;
    c.Dc = dc;
    c.Cw = CellW(doc);
    // The glyph bitmaps belong to the document, and GDI allows a bitmap in one device context at a
    // time, so they are taken out again at the end.
    HGDIOBJ oldGlyph = SelectObject(Paint.GlyphDc, doc->MarkGlyphs);
    HGDIOBJ oldTab = SelectObject(Paint.TabDc, doc->TabGlyphs);
    // Remembered so that hiding and showing the caret stay paired.
    bool focus = GetFocus() == window;
    if (focus) HideDocumentCaret(dc, doc);
    doc->DeferPaint = 0;
    HGDIOBJ oldFont = SelectObject(dc, doc->ScreenFont ? doc->ScreenFont : GetStockObject(SYSTEM_FIXED_FONT));
    MapRectForVertical(doc, &rect);
    c.Rect = rect;

    HBITMAP rowBitmap = 0;
    HGDIOBJ oldRowBitmap = 0, oldRowFont = 0;
    // Kumimoji needs the buffer even when FlashLess is off. It is one row high and is reused for
    // each run.
    if ((CommonSettings.FlashLess || doc->Kumimoji) && rect.right > 0 && doc->CharHeight > 0) {
        Paint.RowBuffer = CreateCompatibleDC(dc);
        rowBitmap = UseColorBitmap == 1 ? VCreateCompatibleBitmap(doc, dc, rect.right, doc->CharHeight)
                                        : VCreateBitmap(doc, rect.right, doc->CharHeight);
        oldRowBitmap = SelectObject(Paint.RowBuffer, rowBitmap);
        oldRowFont = SelectObject(Paint.RowBuffer, doc->ScreenFont ? doc->ScreenFont : GetStockObject(SYSTEM_FIXED_FONT));
        SetTextAlign(Paint.RowBuffer, TA_UPDATECP | (doc->TateYoko ? TA_BOTTOM : 0));
        if (UseColorBitmap != 1) {
            // Copying a monochrome bitmap to a colour device turns black into dc's text colour and
            // white into its background colour, so the buffer must hold exactly these two.
            SetTextColor(Paint.RowBuffer, RGB(0, 0, 0));
            SetBkColor(Paint.RowBuffer, RGB(255, 255, 255));
        }
    }

    char* cells = nullptr;
    char* attributes = nullptr;
    GetLoaderLineBuffers(&cells, &attributes);
    c.Cells = cells;
    c.Attributes = reinterpret_cast<uint8_t*>(attributes);

    int top = doc->HeaderHeight + doc->InterLinePixels;
    int first;
    if (top > rect.top) {
        first = 0;
        if (!doc->SkipHeaderPaint) {
            // The status line borrows the cell buffer, which is free until the first row is
            // expanded.
            BuildStatusLine(doc, cells);
            DrawStatusLineAndRuler(dc, doc, cells, 1);
        }
    } else {
        // With top 24, pitch 20 and a rectangle from 70 on, the first row is 46 / 20 = 2, which
        // starts at 64.
        first = doc->RowPitch ? (rect.top - top) / doc->RowPitch : 0;
    }
    SetItemColors(dc, CI_TEXT, CI_TEXT_BACK);
    HGDIOBJ oldBrush = SelectObject(dc, Paint.Brushes[BRUSH_TEXT_BACK]);
    // The strip below the header carries no rule and is filled at full height; the rows then use
    // the document's setting.
    Paint.GapRule = 0;
    if (doc->InterLinePixels && doc->HeaderHeight + doc->InterLinePixels >= rect.top)
        FillInterLine(doc, dc, rect.left, doc->HeaderHeight, rect.right - rect.left);
    Paint.GapRule = doc->LineRule;

    SetTextAlign(dc, TA_UPDATECP);
    // With keyword colouring the row above is expanded and drawn clipped
    // away, so that colouring carried over the wrap is right on the first row.
    int hidden = 0, savedDc = 0;
    if (doc->TopRow + first >= 1 && doc->ColorKeyword) {
        savedDc = SaveDC(dc);
        // Covers everything above the first row to be painted, so the extra row leaves no trace.
        // In vertical writing the same band lies at the right edge.
        RECT band{0, 0, rect.right, top + doc->RowPitch * first};
        if (doc->TateYoko) band = {doc->VerticalExtent - band.bottom, 0, doc->VerticalExtent, rect.right};
        ExcludeClipRect(dc, band.left, band.top, band.right, band.bottom);
        hidden = 1;
    }
    int end = 0;
    if (top < rect.bottom && doc->RowPitch) {
        // An exclusive end: with top 24, pitch 20 and bottom 105, the last pixel 104 falls in row
        // 4 and the end is 5.
        end = (rect.bottom - 1 - top) / doc->RowPitch + 1;
        if (end > MAX_PAINT_ROWS) end = MAX_PAINT_ROWS;
    }
    // May be -1 when the extra row lies above the top row.
    int start = first - hidden;
    int y = top + doc->RowPitch * start;
    Paint.NormalColors = 1;

    RowInfo rows[MAX_PAINT_ROWS + 1];
    bool ok = start < end && EnsureRowLoaded(doc, doc->TopRow + start) &&
              GetRowInfo(doc, doc->TopRow + start, end - start + 1, rows, nullptr) > 0;
    // Draws nothing; DrawRow and the wrap position below need the gutter widths before the first
    // real gutter is painted.
    PaintRowGutter(doc, 0, 0, 0);
    // TextOrigin 50, Width 80, XLeft 10 and cells of 8 pixels give 610.
    c.WrapX = Paint.TextOrigin + (doc->Width - doc->XLeft) * c.Cw;

    for (int index = start; index < end; ++index) {
        const RowInfo& r = rows[index - start];
        uint16_t flags = 0;
        // Where no row could be had, the place is still painted as past the end, so no old pixels
        // remain there.
        if (ok && r.Text && r.Line)
            DrawRow(c, r, doc->TopRow + index, y, &flags);
        else
            DrawRowPastEnd(c, y);
        uint8_t gap = Paint.GapRule;
        // The gutter has no line rule, so its spacing is filled without the reserved pixel line.
        Paint.GapRule = 0;
        y = PaintRowGutter(doc, dc, y, flags);
        Paint.GapRule = gap;
        if (hidden && index == start) {
            // Ends the clipping once the extra row is through. The flag in Paint is not part of
            // the saved device context and has to be set to match it.
            RestoreDC(dc, savedDc);
            SelectObject(dc, Paint.Brushes[BRUSH_TEXT_BACK]);
            SetItemColors(dc, CI_TEXT, CI_TEXT_BACK);
            Paint.NormalColors = 1;
            hidden = 0;
        }
    }

    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
    if (focus) ShowDocumentCaret(dc, doc);
    if (Paint.RowBuffer) {
        // The font and bitmap leave the buffer before the bitmap and the device context are
        // deleted. The zero afterwards makes DrawTextRun draw directly when it is called outside a
        // paint.
        SelectObject(Paint.RowBuffer, oldRowFont);
        SelectObject(Paint.RowBuffer, oldRowBitmap);
        DeleteObject(rowBitmap);
        DeleteDC(Paint.RowBuffer);
        Paint.RowBuffer = 0;
    }
    SelectObject(Paint.GlyphDc, oldGlyph);
    SelectObject(Paint.TabDc, oldTab);
}
