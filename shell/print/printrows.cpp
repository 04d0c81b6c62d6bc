// Printed rows: where a line breaks on paper (the format's kinsoku rules
// and word wrap through the editor's own break routine), the row's
// printable text (line number, tabs, control characters, escaped bytes)
// and its drawing with its decorations.
#include "shell/print/printrows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "shell/print/formats.h"
#include "shell/print/markup.h"
#include "shell/print/pagelayout.h"
#include "shell/print/printsub.h"
#include "shell/print/render.h"
#include "textstore/document.h"
#include "textstore/wrap.h"

[[maybe_unused]] static const char Version[] = "@(#)printrows.cpp version=1";

static bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Lines under or through the runs of decoration codes 17..34.
static void DrawLineDecorations(HDC dc, const char* attrs, const int* x, int n, int y, int cell, bool vertical) {
    int i = 0;
    while (i < n) {
        unsigned char code = (unsigned char)attrs[i];
        if (code < 17 || code > 34) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && (unsigned char)attrs[j] == code) ++j;
        int kind = code <= 19 ? 0 : code <= 22 ? 1 : (code - 23) / 3 + 2;   // solid, middle, dot, dash, dash-dot, -..
        int weight = code <= 22 ? (code - 17) % 3 : (code - 23) % 3;         // single, thick, double
        static const int Styles[] = {PS_SOLID, PS_SOLID, PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT};
        HPEN pen = CreatePen(Styles[kind], 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        int yy = kind == 1 ? y + cell / 2 : vertical ? y - 1 : y + cell + 1;
        int gap = std::max(2, cell / 8);
        auto line = [&](int at) {
            MoveTo(dc, x[i], at);
            LineTo(dc, x[j], at);
        };
        line(yy);
        if (weight == 1) {
            line(yy - 1);
            line(yy - 2);
        } else if (weight == 2) {
            line(vertical ? yy - gap : yy + gap);
        }
        SelectObject(dc, old);
        DeleteObject(pen);
        i = j;
    }
}

// The shading pattern of a syntax class: keyword groups 1 to 6 (20..25),
// comments (13) and strings (14); 0 none.
static int PatternOfClass(uint8_t c) {
    const PrintLayout& L = CurrentPrintLayout;
    if (c >= 20 && c <= 25) return L.AmiPatterns[c - 20];
    if (c == 13) return L.AmiPatterns[6];
    if (c == 14) return L.AmiPatterns[7];
    return 0;
}

// Fills the cells of each run of one class with its pattern: copied onto
// paper, ANDed in grey onto the preview.
static void DrawShading(HDC dc, const uint8_t* classes, const int* x, int n, int y, int height, bool preview) {
    COLORREF oldText = preview ? SetTextColor(dc, RGB(128, 128, 128)) : 0;
    for (int i = 0; i < n;) {
        int j = i;
        while (j < n && classes[j] == classes[i]) ++j;
        HBRUSH brush = ShadingBrush(PatternOfClass(classes[i]));
        if (brush) {
            HGDIOBJ old = SelectObject(dc, brush);
            PatBlt(dc, x[i], y, x[j] - x[i], height, preview ? 0x00A000C9 : PATCOPY);
            SelectObject(dc, old);
        }
        i = j;
    }
    if (preview) SetTextColor(dc, oldText);
}

int DrawPrintRow(HDC dc, const char* text, int length, int y, int32_t lineNumber, int noDraw, int counting,
                 const RECT* clip, const char* attrs, int32_t row, const char* lineStart, int* formFeed,
                 Document* doc, const uint8_t* classes) {
    const PrintLayout& L = CurrentPrintLayout;
    const PrintFormat& F = PrintFormatStore.Working;
    *formFeed = 0;
    if (length <= 0) return 0;
    char* rowText = PrintRows.Text;
    char* rowAttrs = PrintRows.Attributes;
    int n = 0;
    bool fixed = L.CharWidth != 0;
    bool prefix = L.LineNumbers && fixed && !F.CaptionPrint;
    if (prefix) {
        if (lineNumber >= 0) std::snprintf(rowText, 8, "%5lu ", (unsigned long)(lineNumber % 100000));
        else std::memcpy(rowText, "      ", 6);
        std::memset(rowAttrs, 255, 6);
        std::memset(PrintRows.Classes, 0, 6);
        n = 6;
    }
    // The break, by the document's own routine on a record holding the
    // print layout's settings.
    Document wrap = *doc;
    int width = L.CharsPerLine - (prefix ? 6 : 0);
    wrap.Width = int16_t(std::max(10, width));
    wrap.Wordwrap = uint8_t(L.Wordrap);
    wrap.WordwrapAll = 0;
    wrap.TopKinsoku = uint8_t(L.TouKin);
    wrap.cntTopKinsoku = uint8_t(L.TouKinCount);
    wrap.BottomKinsoku = uint8_t(L.MatuKin);
    wrap.cntBottomKinsoku = uint8_t(L.MatuKinCount);
    wrap.ReturnKinsoku = 1;
    wrap.FixedPitch = 1;
    wrap.Dangake = 0;
    wrap.MailText = 0;
    wrap.ArticleFormat = 0;
    wrap.CharWidth = uint8_t(std::clamp<int32_t>(PrintRender.TextWidth / wrap.Width, 1, 255));
    wrap.CharHeight = 0;
    int take = NextRowLengthKinsoku(&wrap, text, length, L.TouKinsoku, L.MatuKinsoku, row);
    if (take <= 0 || take > length) take = std::min(length, IsLead((unsigned char)text[0]) && length > 1 ? 2 : 1);
    (void)lineStart;

    // The row's printable bytes, at most the row buffer's room.
    const int tab = doc->TabStop ? doc->TabStop : 8;
    int used = 0;
    uint8_t* rowClasses = PrintRows.Classes;
    while (used < take && n < PRINT_ROW_CAPACITY - 8) {
        int before = n;
        uint8_t cls = classes ? classes[used] : 10;
        unsigned char c = (unsigned char)text[used];
        char a = attrs ? attrs[used] : char(255);
        if (c == '\t') {
            int col = n - (prefix ? 6 : 0);
            do {
                rowText[n] = ' ';
                rowAttrs[n++] = a;
                ++col;
            } while (fixed && col % tab && n < PRINT_ROW_CAPACITY - 8);
            ++used;
        } else if (c == '\f') {
            ++used;
            *formFeed = 1;
            break;
        } else if (c == 0xFF && DoubleByteMode() && used + 1 < take) {
            std::snprintf(rowText + n, 3, "%02X", (unsigned char)text[used + 1]);
            rowAttrs[n] = rowAttrs[n + 1] = a;
            n += 2;
            used += 2;
        } else if (IsLead(c) && used + 1 < take) {
            rowText[n] = char(c);
            rowText[n + 1] = text[used + 1];
            rowAttrs[n] = a;
            rowAttrs[n + 1] = attrs ? attrs[used + 1] : char(255);
            n += 2;
            used += 2;
        } else {
            rowText[n] = c < 32 ? '.' : char(c);
            rowAttrs[n++] = a;
            ++used;
        }
        // A character's bytes (and a tab's blanks) take its class.
        std::memset(rowClasses + before, cls, size_t(n - before));
    }
    rowText[n] = 0;
    int left = length - used;
    if (counting || noDraw) return left;
    int lineHeight = PrintRender.LineHeight;
    if (clip && (y + lineHeight < clip->top - lineHeight || y > clip->bottom + lineHeight ||
                 PrintRender.ColumnLeft > clip->right))
        return left;

    int* positions = PrintRows.Positions;
    int* advances = PrintRows.Advances;
    if (fixed) {
        for (int i = 0; i <= n; ++i)
            positions[i] = int(int64_t(i) * PrintRender.ScaledTextWidth / std::max<int>(1, L.CharsPerLine));
    } else {
        int x = 0;
        for (int i = 0; i < n; ++i) {
            positions[i] = x;
            int bytes = IsLead((unsigned char)rowText[i]) && i + 1 < n ? 2 : 1;
            SIZE s{};
            GetTextExtentPoint(dc, rowText + i, bytes, &s);
            if (bytes == 2) positions[i + 1] = x + s.cx / 2;
            x += s.cx;
            i += bytes - 1;
        }
        positions[n] = x;
    }
    for (int i = 0; i < n; ++i) advances[i] = positions[i + 1] - positions[i];
    int x0 = PrintRender.ColumnLeft;
    if (fixed && L.Ami && classes) {
        int start = prefix ? 6 : 0, shaded = n;
        if (L.AmiNotTop && lineNumber >= 0)
            for (int i = start; i < n && rowText[i] == ' ' && rowClasses[i] == 13; ++i) rowClasses[i] = 10;
        bool allComment = n > start;
        for (int i = start; i < n; ++i) allComment = allComment && rowClasses[i] == 13;
        int* xs = PrintRows.Positions;
        int padded[PRINT_ROW_CAPACITY + 1];
        for (int i = 0; i <= n; ++i) padded[i] = x0 + xs[i];
        if (L.AmiCmtRight && allComment) {
            // A line of comment is shaded to the right end of the block.
            int cells = std::min<int>(L.CharsPerLine, PRINT_ROW_CAPACITY - 1);
            for (int i = n; i < cells; ++i) rowClasses[i] = 13;
            for (int i = n + 1; i <= cells; ++i)
                padded[i] = x0 + int(int64_t(i) * PrintRender.ScaledTextWidth / std::max<int>(1, L.CharsPerLine));
            shaded = std::max(n, cells);
        }
        DrawShading(dc, rowClasses, padded, shaded, y, lineHeight, PrintRender.Preview != 0);
    }
    if (L.Memo) {
        int xs[PRINT_ROW_CAPACITY + 1];
        for (int i = 0; i <= n; ++i) xs[i] = x0 + positions[i];
        DrawLineDecorations(dc, rowAttrs, xs, n, y, lineHeight, false);
    }
    ExtTextOut(dc, x0, y, 0, nullptr, rowText, UINT(n), advances);
    return left;
}

PrintRowBuffers PrintRows = {};
