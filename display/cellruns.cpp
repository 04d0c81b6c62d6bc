// Puts an expanded row on the screen: consecutive cells of one colour class
// as one text run in that class's colours, tabs copied from the tab strip,
// upright pairs with the upright font, and selections or search hits cut
// out of the row and drawn in selected colours.
#include "display/cellruns.h"

#include "display/cells.h"
#include "display/colors.h"
#include "display/glyphs.h"
#include "display/paint.h"
#include "display/vertical.h"
#include "display/widthcache.h"
#include "editing/services.h"
#include "textstore/errorlog.h"
#include "textstore/settings.h"

// Draws the cells of one row from left to right, each piece starting at the x where the last one
// ended. DrawCellRunsWithSelection cuts the row into two or three parts from the anchor and cursor
// and hands them to DrawCellRuns, which splits a part into tab groups and runs of equal class.
// They share Paint.NormalColors, which tells whether the DC already holds the plain text colours,
// so code that changes those colours must keep the flag in step.
[[maybe_unused]] static const char Version[] = "@(#)cellruns.cpp version=1";

// A bold item of -1 means the class is never drawn bold. Keyword and heading classes are numbered
// in the same order as their colour items, so CELL_KEYWORD + 2 gives CI_WORD1 + 2 on CI_WORD1_BACK
// + 2; the two sets must stay parallel.
void ClassColors(int cls, int* textItem, int* backItem, int* boldItem)
{
    *boldItem = -1;
    if (cls == CELL_CONTROL || cls == CELL_RAW_BYTE) {
        *textItem = CI_CONTROL;
        *backItem = CI_TEXT_BACK;
    } else if (cls == CELL_COMMENT) {
        *textItem = *boldItem = CI_COMMENT;
        *backItem = CI_COMMENT_BACK;
    } else if (cls == CELL_STRING) {
        *textItem = *boldItem = CI_STRING;
        *backItem = CI_STRING_BACK;
    } else if (cls == CELL_FULLWIDTH_SPACE) {
        *textItem = CI_ZEN_SPACE;
        *backItem = CI_ZEN_SPACE_BACK;
    } else if (cls == CELL_URL) {
        *textItem = *boldItem = CI_URL;
        *backItem = CI_URL_BACK;
    } else if (cls == CELL_QUOTE) {
        *textItem = *boldItem = CI_QUOTE;
        *backItem = CI_QUOTE_BACK;
    } else if (cls >= CELL_KEYWORD && cls < CELL_KEYWORD + 6) {
        *textItem = *boldItem = CI_WORD1 + (cls - CELL_KEYWORD);
        *backItem = CI_WORD1_BACK + (cls - CELL_KEYWORD);
    } else if (cls >= CELL_HEADING && cls < CELL_HEADING + 13) {
        *textItem = *boldItem = CI_CAPTION1 + (cls - CELL_HEADING);
        *backItem = CI_CAPTION1_BACK + (cls - CELL_HEADING);
    } else {
        // An unknown class is logged but still drawn, as plain text.
        if (cls != CELL_TEXT && cls != CELL_END) LOG_ERROR("%x", unsigned(cls));
        *textItem = CI_TEXT;
        *backItem = CI_TEXT_BACK;
    }
}

// Colours of a run; returns whether it is drawn bold.
static bool SelectRunColors(Document* doc, HDC dc, int cls, bool normal)
{
    int text, back, bold;
    ClassColors(cls, &text, &back, &bold);
    // A search hit wins over the block colours. Without either, the class's own text and back
    // items are swapped, so a selected comment shows CI_COMMENT_BACK on CI_COMMENT and keeps its
    // bold setting.
    if (!normal) {
        if (doc->SearchHighlight) {
            text = bold = CI_SEARCH;
            back = CI_SEARCH_BACK;
        } else if (CommonSettings.BlockColor) {
            text = CI_SELECT;
            back = CI_SELECT_BACK;
            bold = -1;
        } else {
            int t = text;
            text = back;
            back = t;
        }
    }
    // The DC is left alone only when plain colours are wanted and already set.
    if (text != CI_TEXT || back != CI_TEXT_BACK || !Paint.NormalColors) {
        SetItemColors(dc, text, back);
        Paint.NormalColors = text == CI_TEXT && back == CI_TEXT_BACK;
    }
    return bold >= 0 && BoldFlags[bold];
}

static void RestoreNormalColors(HDC dc)
{
    if (Paint.NormalColors) return;
    SetItemColors(dc, CI_TEXT, CI_TEXT_BACK);
    Paint.NormalColors = 1;
}

// Draws the tabs starting at cell i; returns the width drawn and sets *used.
static int DrawTabs(Document* doc, HDC dc, const uint8_t* attributes, int i, int count, int x, int y, bool normal,
                    int* used)
{
    int cw = CellWidth(doc);
    int w = attributes[i] & CELL_CLASS_MASK;
    // The tab strip holds two pairs of rows, the first for a tab stop of 8 and the second for
    // other stops. In each pair the selected image comes first and the normal one is CharHeight
    // below it.
    int rowOffset = doc->TabStop == 8 ? 0 : 2 * doc->CharHeight;
    int sy = (normal ? 0 : doc->CharHeight) + rowOffset;
    bool mono = UseColorBitmap != 1;
    int width;
    if (doc->FixedPitch) {
        // Up to 8 neighbouring tabs of equal width go out in one copy. With a stop of 8, "a" and
        // three tabs give widths 7, 8 and 8: the first is drawn alone, the other two together as
        // 16 cells.
        int tabs = 0, j = i;
        while (tabs < 8 && j < count && (attributes[j] & CELL_CLASS_MASK) == w && !(attributes[j] & CELL_CONTINUATION)) {
            ++tabs;
            j += w;
        }
        *used = j - i;
        width = tabs * w * cw;
    } else {
        // The stop is measured in pixels from the text origin, as earlier glyphs vary in width.
        // With a stop of 80 pixels and x 95 past the origin, the tab is 80 - 15 = 65 wide; exactly
        // on a stop it takes the full 80.
        int stop = doc->TabStop * cw;
        int rel = x - Paint.TextOrigin;
        width = stop > 0 ? stop - rel % stop : cw;
        *used = w;
        if (!doc->PrintTab) {
            HGDIOBJ old = SelectObject(dc, Paint.Brushes[normal ? BRUSH_TEXT_BACK : BRUSH_TEXT]);
            VPatBlt(doc, dc, x, y, width, doc->CharHeight, PATCOPY);
            SelectObject(dc, old);
            return width;
        }
    }
    // GDI paints a monochrome source in the DC's text and background colours, so these are set
    // first. Clearing the flag makes RestoreNormalColors put the plain ones back.
    if (mono) {
        SetItemColors(dc, CI_TAB, CI_TEXT_BACK);
        Paint.NormalColors = 0;
    }
    VBitBlt(doc, dc, x, y, width, doc->CharHeight, Paint.TabDc, 0, sy, SRCCOPY);
    if (mono) RestoreNormalColors(dc);
    return width;
}

// Returns at least the width of two full cells, so a narrow upright glyph pair does not pull the
// following runs to the left.
static int DrawUprightPair(Document* doc, HDC dc, const char* text, int x, int y, bool bold)
{
    HDC target = Paint.RowBuffer ? Paint.RowBuffer : dc;
    HGDIOBJ old = doc->UprightFont ? SelectObject(target, doc->UprightFont) : 0;
    int width = DrawTextRun(doc, dc, x, y, text, 2, 0, 0, bold, 0);
    if (old) SelectObject(target, old);
    int pair = 2 * (doc->CharWidth + doc->xDotSpace);
    return width > pair ? width : pair;
}

// Returns the x after the last cell, or x unchanged when count is 0 or refused. Parts of a row are
// chained through this value.
int DrawCellRuns(Document* doc, HDC dc, const char* cells, const uint8_t* attributes, int x, int y, int count,
                 int normal)
{
    if (count < 0 || (doc->FixedPitch && count > MAX_FIXED_ROW_CELLS)) {
        LOG_ERROR("len=%d [%.20s]", count, count > 0 ? cells : "");
        return x;
    }
    int i = 0;
    while (i < count) {
        // The upright bit is part of the comparison, so a pair forms its own run. The continuation
        // bit is left out, which keeps both halves of a double-byte character together.
        int cls = attributes[i] & (CELL_CLASS_MASK | CELL_UPRIGHT_PAIR);
        int plain = cls & CELL_CLASS_MASK;
        if (plain >= 1 && plain <= 8 && !(attributes[i] & CELL_CONTINUATION)) {
            int used = 0;
            x += DrawTabs(doc, dc, attributes, i, count, x, y, normal != 0, &used);
            // Advancing by at least one cell keeps the loop from standing still.
            i += used > 0 ? used : 1;
            continue;
        }
        int q = i++;
        while (i < count && (attributes[i] & (CELL_CLASS_MASK | CELL_UPRIGHT_PAIR)) == cls) {
            int next = attributes[i] & CELL_CLASS_MASK;
            if (next >= 1 && next <= 8 && !(attributes[i] & CELL_CONTINUATION)) break;
            ++i;
        }
        bool bold = SelectRunColors(doc, dc, plain, normal != 0);
        // A selection edge inside an upright pair leaves a run of one cell, which is drawn as
        // ordinary text.
        if ((cls & CELL_UPRIGHT_PAIR) && i - q == 2 && doc->TateYoko && doc->Kumimoji)
            x += DrawUprightPair(doc, dc, cells + q, x, y, bold);
        else
            x += DrawTextRun(doc, dc, x, y, cells + q, i - q, 0, 0, bold, doc->TateYoko);
        RestoreNormalColors(dc);
    }
    return x;
}

int DrawCellRunsWithSelection(Document* doc, HDC dc, const char* cells, const uint8_t* attributes, int x, int y,
                              int count, int32_t displayRow, int rowInLine, int* selectedGlyphRow,
                              int firstColumn, int* restSelected)
{
    *selectedGlyphRow = 0;
    *restSelected = 0;
    // Line columns become cell indexes of this row. With firstColumn 80 and count 80, column 100
    // gives 20, column 30 gives 0 and column 200 gives 80.
    auto clamp = [count](int v) { return v < 0 ? 0 : v > count ? count : v; };
    int state = doc->SelectState;
    // While its text is dragged the selection keeps its drag-start end.
    int32_t c = doc->CursorRow;
    int16_t cursorColumn = doc->CursorColumn, caretColumn = doc->CaretColumn;
    GetTextDragSelectionEnd(doc, &c, &cursorColumn, &caretColumn);
    int32_t a = doc->SelectAnchor.Row, r = displayRow;
    bool box = state == 3 || state == 4;
    bool line = state == 5 || state == 6;
    int s = clamp(doc->SelectAnchor.Column - firstColumn);
    int e = clamp((box ? caretColumn : cursorColumn) - firstColumn);
    // Parts: [0, p1) first kind, [p1, p2) second, [p2, count) third.
    int p1 = count, p2 = count;
    bool firstSelected = false;
    if (box) {
        int32_t lo = a < c ? a : c, hi = a < c ? c : a;
        // A box takes only whole characters. With a double-byte character in cells 4 and 5, a left
        // edge at 5 moves on to 6 and a right edge at 5 moves back to 4. If nothing remains
        // between the edges, the row is drawn unselected.
        int rawS = s < e ? s : e;
        int bs = rawS, be = s < e ? e : s;
        if (be > count) be = count;
        while (bs < count && (attributes[bs] & CELL_CONTINUATION)) ++bs;
        while (be > 0 && be < count && (attributes[be] & CELL_CONTINUATION)) --be;
        if (r >= lo && r <= hi && rowInLine == 0 && rawS < count && bs < be) {
            p1 = bs;
            p2 = be;
        }
    } else if (a == c) {
        if (r == c && !line) {
            p1 = s < e ? s : e;
            p2 = s < e ? e : s;
        }
    } else if (a < c) {
        // Cursor below the anchor: the anchor row is selected from s onwards, the rows between
        // completely, the cursor row up to e. The branch below mirrors this for a cursor above the
        // anchor.
        if (r == c) {
            firstSelected = true;
            p1 = e;
        } else if (r > a && r < c) {
            firstSelected = true;
        } else if (r == a) {
            p1 = s;
        }
    } else {
        if (r == c) {
            p1 = e;
        } else if (r > c && r < a) {
            firstSelected = true;
        } else if (r == a) {
            firstSelected = true;
            p1 = s;
        }
    }
    // The DC's colours are unknown on entry, so both they and the flag are set before the first
    // run relies on them.
    SetItemColors(dc, CI_TEXT, CI_TEXT_BACK);
    Paint.NormalColors = 1;
    bool endSelected;
    if (box || a == c) {
        // normal, selected, normal
        x = DrawCellRuns(doc, dc, cells, attributes, x, y, p1, 1);
        x = DrawCellRuns(doc, dc, cells + p1, attributes + p1, x, y, p2 - p1, 0);
        x = DrawCellRuns(doc, dc, cells + p2, attributes + p2, x, y, count - p2, 1);
        endSelected = false;
    } else {
        x = DrawCellRuns(doc, dc, cells, attributes, x, y, p1, firstSelected ? 0 : 1);
        x = DrawCellRuns(doc, dc, cells + p1, attributes + p1, x, y, count - p1, firstSelected ? 1 : 0);
        bool inRange = (a < c && r >= a && r <= c) || (a > c && r >= c && r <= a);
        bool cursorEnd = a < c && r == c;  // the selection ends inside this row
        // With the anchor on row 3 and the cursor on row 6, row 5 counts as fully selected. Row 6
        // does not, even when the cursor is after its last cell, because the selection stops
        // before the line end.
        bool allSelected = inRange && (firstSelected ? p1 == count && !cursorEnd : p1 == 0);
        endSelected = inRange && (!firstSelected || allSelected);
        if (line && allSelected) *restSelected = 1;
    }
    // Offset to the selected image for the glyph after the text, matching a row whose selection
    // runs on past its last cell.
    if (endSelected) *selectedGlyphRow = doc->CharHeight;
    SelectObject(dc, Paint.Brushes[BRUSH_TEXT_BACK]);
    return x;
}
