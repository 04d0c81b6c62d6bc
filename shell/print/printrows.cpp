// Printed rows: where a line breaks on paper (the format's kinsoku rules
// and word wrap through the editor's own break routine), the row's
// printable text (line number, tabs, control characters, escaped bytes),
// where each character goes (fixed cells, or the printer's widths of a
// proportional face, justified), and its drawing: shading, decorations,
// box-drawing characters, emphasis dots, ruby, upright pairs and the text.
#include "shell/print/printrows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "display/widthcache.h"
#include "macrohost/variables.h"
#include "shell/print/formats.h"
#include "shell/print/markup.h"
#include "shell/print/pagelayout.h"
#include "shell/print/printsub.h"
#include "shell/print/render.h"
#include "textstore/document.h"
#include "textstore/settings.h"
#include "textstore/wrap.h"

[[maybe_unused]] static const char Version[] = "@(#)printrows.cpp version=2";

PrintRowBuffers PrintRows = {};

// Proportional rows are not justified while this bit of VJMODE is set.
inline constexpr uint16_t VJMODE_NO_JUSTIFY = 0x8000;
// A fixed-pitch face breaks its rows as a proportional one while this bit
// of VJMODE2 is set.
inline constexpr uint16_t VJMODE2_PROPORTIONAL_BREAK = 0x0001;

static bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// ---- Box-drawing characters -----------------------------------------------------------

// Segments: full horizontal, full vertical, upper, lower, right and left
// half; the same six thick in the next six bits.
enum : uint16_t {
    BOX_HORIZONTAL = 0x01, BOX_VERTICAL = 0x02, BOX_UPPER = 0x04, BOX_LOWER = 0x08, BOX_RIGHT = 0x10,
    BOX_LEFT = 0x20, BOX_THICK_SHIFT = 6
};
static constexpr uint16_t BoxSegments[32] = {0x1,   0x2,   0x18,  0x28,  0x24,  0x14,  0x12,  0x9,
                                             0x22,  0x5,   0x3,   0x40,  0x80,  0x600, 0xA00, 0x900,
                                             0x500, 0x480, 0x240, 0x880, 0x140, 0xC0,  0x90,  0x48,
                                             0xA0,  0x44,  0x42,  0x402, 0x201, 0x802, 0x101, 0x81};
static_assert(sizeof BoxSegments == 64);

// The segments of a box-drawing character code, 0 for any other.
static uint16_t BoxCharacterSegments(unsigned code) {
    return code >= 0x849F && code <= 0x84BE ? BoxSegments[code - 0x849F] : 0;
}

static void Stroke(HDC dc, int x0, int y0, int x1, int y1) {
    MoveTo(dc, x0, y0);
    LineTo(dc, x1, y1);
}

// One box-drawing character as lines over its two cells (x0..x1, the
// centre at xc), height units from top.
static void DrawBoxCharacter(HDC dc, uint16_t segments, int x0, int xc, int x1, int top, int height) {
    const PrintRenderState& R = PrintRender;
    const int mid = top + height / 2, bottom = top + height;
    for (int thick = 0; thick < 2; ++thick) {
        unsigned bits = (segments >> (thick * BOX_THICK_SHIFT)) & 0x3F;
        if (!bits) continue;
        HPEN pen = thick ? R.ThickPen : R.BlackPen;
        HGDIOBJ old = SelectObject(dc, pen ? pen : (HPEN)GetStockObject(BLACK_PEN));
        const int stop = thick;   // a thick half stroke stops short of the centre
        if (bits & BOX_HORIZONTAL) Stroke(dc, x0, mid, x1, mid);
        if (bits & BOX_VERTICAL) Stroke(dc, xc, top, xc, bottom);
        if (bits & BOX_UPPER) Stroke(dc, xc, top, xc, mid - stop);
        if (bits & BOX_LOWER) Stroke(dc, xc, bottom, xc, mid + stop);
        if (bits & BOX_RIGHT) Stroke(dc, x1, mid, xc + stop, mid);
        if (bits & BOX_LEFT) Stroke(dc, x0, mid, xc - stop, mid);
        SelectObject(dc, old);
    }
}

// Draws the row's box-drawing characters and blanks them.
static void DrawBoxCharacters(HDC dc, char* text, const int* x, int start, int n, int top, int height) {
    for (int i = start; i + 1 < n; ++i) {
        unsigned char c = (unsigned char)text[i];
        if (!IsLead(c)) continue;
        uint16_t segments = BoxCharacterSegments(unsigned(c) << 8 | (unsigned char)text[i + 1]);
        if (segments) {
            DrawBoxCharacter(dc, segments, x[i], x[i + 1], x[i + 2], top, height);
            text[i] = text[i + 1] = ' ';
        }
        ++i;
    }
}

// ---- Decorations, emphasis dots and ruby ---------------------------------------------------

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
        auto line = [&](int at) { Stroke(dc, x[i], at, x[j], at); };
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

// A "、" over every character of the emphasis runs (code 16).
static void DrawEmphasisDots(HDC dc, const char* attrs, const int* x, int start, int n, int y) {
    const PrintRenderState& R = PrintRender;
    const int dy = y - R.LineHeight * 3 / 10, dx = R.CharWidth * 4 / 5;
    for (int i = start; i < n;) {
        if ((unsigned char)attrs[i] != 16) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && (unsigned char)attrs[j] == 16) ++j;
        for (int k = i; k < j; k += 2) TextOut(dc, x[k] + dx, dy, "、", 2);
        i = j;
    }
}

// The part of a ruby that did not fit over the end of its row, printed
// over the base where the next row continues it.
static struct {
    int Slot;   // -1 none
    char Text[256];
} RubyCarry = {-1, {}};

// Bytes of the whole characters of text (length bytes) that fit in room.
static int WholeCharacterBytes(const char* text, int length, int room) {
    int i = 0;
    while (i < length) {
        int bytes = IsLead((unsigned char)text[i]) && i + 1 < length ? 2 : 1;
        if (i + bytes > room) break;
        i += bytes;
    }
    return i;
}

// Bytes of the first `characters` characters of text (length bytes).
static int CharacterBytes(const char* text, int length, int characters) {
    int i = 0;
    for (int k = 0; k < characters && i < length; ++k)
        i += IsLead((unsigned char)text[i]) && i + 1 < length ? 2 : 1;
    return i;
}

// The ruby of the runs of slot codes 0..15, over the row's top.
// continues: the line goes on after this row with the attributes at next.
// Without x the row is not drawn: only the ruby it carries over is kept.
static void DrawRuby(HDC dc, const char* attrs, const int* x, int start, int n, int y, int cellPitch,
                     bool continues, const char* next) {
    PrintRenderState& R = PrintRender;
    const PrintLayout& L = CurrentPrintLayout;
    if (!R.RubyFont) return;
    const bool draw = x != nullptr;
    HGDIOBJ old = draw ? SelectObject(dc, R.RubyFont) : 0;
    const int top = y - R.RubyHeight;
    const int rubyWidth = std::max<int>(1, R.RubyCharWidth);
    int carrySlot = RubyCarry.Slot;
    RubyCarry.Slot = -1;
    for (int i = start; i < n;) {
        unsigned char code = (unsigned char)attrs[i];
        int j = i;
        while (j < n && (unsigned char)attrs[j] == code) ++j;
        if (code >= RUBY_SLOTS) {
            i = j;
            continue;
        }
        const char* ruby = i == start && carrySlot == code ? RubyCarry.Text : RubyTexts[code];
        if (!ruby || !*ruby) {
            i = j;
            continue;
        }
        char text[256];
        int len = int(std::strlen(ruby));
        if (len > 251) len = WholeCharacterBytes(ruby, len, 251);
        std::memcpy(text, ruby, size_t(len));
        text[len] = 0;
        const int cells = j - i, baseWidth = draw ? x[j] - x[i] : 0;
        if (j == n && continues && (unsigned char)*next == code) {
            // The base goes on in the next row: as much ruby as this part of
            // it carries, the rest there.
            int printerCell = std::max(1, int(PrintRender.PrinterRubyCharWidth));
            int characters = std::max(1, int(int64_t(cells) * R.TextWidth / std::max<int>(1, L.CharsPerLine)) /
                                             printerCell / 2);
            int bytes = CharacterBytes(text, len, characters);
            if (draw) TextOut(dc, x[i], top, text, bytes);
            RubyCarry.Slot = code;
            std::snprintf(RubyCarry.Text, sizeof RubyCarry.Text, "%s", text + bytes);
        } else if (!draw) {
        } else if (len * rubyWidth < (cells - 1) * cellPitch + R.CharWidth && len < 95) {
            // Spread evenly over the base.
            int dx[256];
            for (int b = 0; b < len; ++b) dx[b] = int(int64_t(b + 1) * baseWidth / len - int64_t(b) * baseWidth / len);
            int shift = std::max(0, (baseWidth / len - rubyWidth) / 2);
            ExtTextOut(dc, x[i] + shift, top, 0, nullptr, text, UINT(len), dx);
        } else {
            TextOut(dc, x[i], top, text, len);
        }
        i = j;
    }
    if (draw) SelectObject(dc, old);
}

// ---- Upright pairs --------------------------------------------------------------------------

// Pairs of half-width characters between double-byte ones, drawn upright
// (turned with the line's quarter turn undone) and blanked.  canStart: a
// double-byte character, or the line's start, came before the row.
// Returns whether the row ended without a double-byte character; without
// x nothing is drawn.
static int DrawUprightPairs(HDC dc, HFONT font, int height, char* text, const int* x, int start, int n, int y,
                            bool canStart) {
    auto allowed = [](unsigned char c) { return c != ' ' && IsUprightChar(c); };
    HGDIOBJ old = 0;
    bool endedSingle = false;
    for (int i = start; i < n;) {
        unsigned char c = (unsigned char)text[i];
        if (IsLead(c) && i + 1 < n) {
            canStart = true;
            endedSingle = false;
            i += 2;
            continue;
        }
        endedSingle = true;
        if (canStart && i + 1 < n && !IsLead((unsigned char)text[i + 1]) && allowed(c) &&
            allowed((unsigned char)text[i + 1])) {
            int after = i + 2;
            bool fits = after < n ? IsLead((unsigned char)text[after]) : !(i == start);
            if (fits && x) {
                if (!old) old = SelectObject(dc, font);
                TextOut(dc, x[i], y + height, text + i, 2);
                text[i] = text[i + 1] = ' ';
            }
            if (fits) {
                canStart = false;
                i += 2;
                continue;
            }
        }
        canStart = false;
        ++i;
    }
    if (old) SelectObject(dc, old);
    return endedSingle ? 1 : 0;
}

// ---- Shading ---------------------------------------------------------------------------------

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

static void ShadeRow(HDC dc, int n, int prefixBytes, bool firstRow, int y, int x0) {
    const PrintLayout& L = CurrentPrintLayout;
    const char* rowText = PrintRows.Text;
    uint8_t* rowClasses = PrintRows.Classes;
    int shaded = n;
    if (L.AmiNotTop && firstRow)
        for (int i = prefixBytes; i < n && rowText[i] == ' ' && rowClasses[i] == 13; ++i) rowClasses[i] = 10;
    bool allComment = n > prefixBytes;
    for (int i = prefixBytes; i < n; ++i) allComment = allComment && rowClasses[i] == 13;
    int* padded = PrintRows.Positions;   // free again once the row is placed
    const int* xs = PrintRows.X;
    for (int i = 0; i <= n; ++i) padded[i] = xs[i];
    if (L.AmiCmtRight && allComment) {
        // A line of comment is shaded to the right end of the block.
        int cells = std::min<int>(L.CharsPerLine, PRINT_ROW_CAPACITY - 1);
        for (int i = n; i < cells; ++i) rowClasses[i] = 13;
        for (int i = n + 1; i <= cells; ++i)
            padded[i] = x0 + int(int64_t(i) * PrintRender.ScaledTextWidth / std::max<int>(1, L.CharsPerLine));
        shaded = std::max(n, cells);
    }
    DrawShading(dc, rowClasses, padded, shaded, y, PrintRender.LineHeight, PrintRender.Preview != 0);
}

// ---- The row ----------------------------------------------------------------------------------

// Adds extra units to a proportional row until it is exactly `room` wide:
// up to five passes one unit after every blank, then one after every
// character.  The positions are of n bytes from 0.
static void Justify(const char* text, int* positions, int n, int width, int room) {
    int deficit = room - width;
    if (deficit <= 0) return;
    int* extra = PrintRows.Advances;   // the extra after each byte
    std::fill(extra, extra + n, 0);
    int blanks = 0;
    for (int i = 0; i < n; ++i) blanks += text[i] == ' ';
    for (int pass = 0; pass < 5 && deficit > 0 && blanks; ++pass)
        for (int i = 0; i < n && deficit > 0; ++i)
            if (text[i] == ' ') {
                ++extra[i];
                --deficit;
            }
    while (deficit > 0) {
        for (int i = 0; i < n && deficit > 0;) {
            int bytes = IsLead((unsigned char)text[i]) && i + 1 < n ? 2 : 1;
            ++extra[i + bytes - 1];
            --deficit;
            i += bytes;
        }
    }
    int shift = 0;
    for (int i = 0; i < n; ++i) {
        positions[i] += shift;
        shift += extra[i];
    }
    positions[n] += shift;
}

int DrawPrintRow(HDC dc, const PrintRowRequest& req, Document* doc, int* uprightState, int* formFeed) {
    const PrintLayout& L = CurrentPrintLayout;
    const PrintFormat& F = PrintFormatStore.Working;
    PrintRenderState& R = PrintRender;
    *formFeed = 0;
    const int length = req.Length;
    if (length <= 0) return 0;
    const char* text = req.Text;
    const char* attrs = req.Attributes;
    char* rowText = PrintRows.Text;
    char* rowAttrs = PrintRows.Attributes;
    uint8_t* rowClasses = PrintRows.Classes;
    const bool fixedBody = L.CharWidth != 0;
    const bool heading = req.Heading >= 0 && req.Heading < PRINT_HEADING_FONTS;
    const bool prefix = L.LineNumbers && fixedBody && !F.CaptionPrint;
    const int prefixBytes = prefix ? 6 : 0;
    int n = 0;
    if (prefix) {
        if (req.LineNumber >= 0) std::snprintf(rowText, 8, "%5lu ", (unsigned long)(req.LineNumber % 100000));
        else std::memcpy(rowText, "      ", 6);
        std::memset(rowAttrs, 255, 6);
        std::memset(rowClasses, 0, 6);
        n = 6;
    }
    if (req.FirstRow) RubyCarry.Slot = -1;

    // The break, by the document's own routine on a record holding the
    // print layout's settings.
    const int32_t hang = fixedBody ? req.Hang : 0;
    Document wrap = *doc;
    int width = L.CharsPerLine - prefixBytes - (req.FirstRow ? 0 : hang) - (hang > 0 ? doc->RIndent : 0);
    if (doc->MailText && !req.Quoted)
        width = doc->FormatWidth - prefixBytes - (req.FirstRow ? 0 : hang) - (hang > 0 ? doc->RIndent : 0);
    width = std::max(10, width);
    const bool fixedRecord = fixedBody && !heading && !(CommonSettings.VJMODE2 & VJMODE2_PROPORTIONAL_BREAK);
    wrap.Width = int16_t(width);
    wrap.Wordwrap = uint8_t(L.Wordrap);
    wrap.WordwrapAll = 0;
    wrap.TopKinsoku = uint8_t(L.TouKin);
    wrap.cntTopKinsoku = uint8_t(L.TouKinCount);
    wrap.BottomKinsoku = uint8_t(L.MatuKin);
    wrap.cntBottomKinsoku = uint8_t(L.MatuKinCount);
    wrap.ReturnKinsoku = 1;
    wrap.Dangake = 0;
    wrap.MailText = 0;
    wrap.ArticleFormat = 0;
    wrap.FixedPitch = fixedRecord ? 1 : 0;
    wrap.CharWidth = uint8_t(std::clamp<int32_t>(R.TextWidth / width, 1, 255));
    wrap.CharHeight = 0;
    wrap.LastInsertedRows = 0;
    HDC mdc = R.MeasureDC ? R.MeasureDC : dc;
    HFONT measureFont = heading && R.PrinterHeadingFonts[req.Heading] ? R.PrinterHeadingFonts[req.Heading]
                                                                        : R.PrinterBodyFont;
    if (measureFont) SelectObject(mdc, measureFont);
    if (!fixedRecord) {
        // Measured in printer units across the whole text width; a heading
        // on its own font, past the body's width cache.
        wrap.Width = int16_t(std::min<int32_t>(R.TextWidth, 32767));
        if (heading) {
            wrap.LastInsertedRows = 1;
            SetPrintMeasureDocument(&wrap);
        }
    }
    int take = NextRowLengthKinsoku(&wrap, text, length, L.TouKinsoku, L.MatuKinsoku, req.DisplayRow);
    SetPrintMeasureDocument(nullptr);
    if (take <= 0 || take > length) take = std::min(length, IsLead((unsigned char)text[0]) && length > 1 ? 2 : 1);

    // The row's printable bytes, at most the row buffer's room; positions
    // in printer units for a proportional placement.
    const bool proportional = !fixedBody || heading;
    int* positions = PrintRows.Positions;
    int cellWidth = 1;
    if (proportional) {
        TEXTMETRIC tm{};
        GetTextMetrics(mdc, &tm);
        cellWidth = std::max<int>(1, tm.tmAveCharWidth);
    }
    auto measure = [&](const char* s, int bytes) {
        SIZE size{};
        GetTextExtentPoint(mdc, s, bytes, &size);
        return int(size.cx);
    };
    const int tab = doc->TabStop ? doc->TabStop : 8;
    int used = 0, px = 0;
    while (used < take && n < PRINT_ROW_CAPACITY - 8) {
        int before = n;
        uint8_t cls = req.Classes ? req.Classes[used] : 10;
        unsigned char c = (unsigned char)text[used];
        char a = attrs ? attrs[used] : char(255);
        if (c == '\t') {
            int col = n - prefixBytes;
            positions[n] = px;
            do {
                rowText[n] = ' ';
                rowAttrs[n++] = a;
                ++col;
            } while (!proportional && col % tab && n < PRINT_ROW_CAPACITY - 8);
            if (proportional) px = (px / (cellWidth * tab) + 1) * cellWidth * tab;
            ++used;
        } else if (c == '\f') {
            ++used;
            *formFeed = 1;
            break;
        } else if (c == 0xFF && DoubleByteMode() && used + 1 < take) {
            std::snprintf(rowText + n, 3, "%02X", (unsigned char)text[used + 1]);
            rowAttrs[n] = rowAttrs[n + 1] = a;
            if (proportional) {
                positions[n] = px;
                px += measure(rowText + n, 1);
                positions[n + 1] = px;
                px += measure(rowText + n + 1, 1);
            }
            n += 2;
            used += 2;
        } else if (IsLead(c) && used + 1 < take) {
            rowText[n] = char(c);
            rowText[n + 1] = text[used + 1];
            rowAttrs[n] = a;
            rowAttrs[n + 1] = attrs ? attrs[used + 1] : char(255);
            if (proportional) {
                int w = measure(rowText + n, 2);
                positions[n] = px;
                positions[n + 1] = px + w / 2;
                px += w;
            }
            n += 2;
            used += 2;
        } else {
            rowText[n] = c < 32 ? '.' : char(c);
            rowAttrs[n] = a;
            if (proportional) {
                positions[n] = px;
                px += measure(rowText + n, 1);
            }
            ++n;
            ++used;
        }
        // A character's bytes (and a tab's blanks) take its class.
        std::memset(rowClasses + before, cls, size_t(n - before));
    }
    rowText[n] = 0;
    positions[n] = px;
    const int left = length - used;
    const bool markup = L.Memo != 0;
    const bool continues = left > 0;
    // What a row hands on to the next (the ruby carried over its end,
    // whether it ended on a single-byte character) is kept for rows that
    // are not drawn too, so that a page prints the same in a range.
    const bool rubyRow = markup && attrs && R.VerticalFace && (!proportional || (heading && fixedBody));
    HFONT uprightFont = !proportional ? (F.Kumimoji ? R.UprightFont : 0)
                        : heading && fixedBody && F.Kumimoji ? R.UprightHeadingFonts[req.Heading]
                                                             : 0;
    const int stateStart = proportional ? 0 : prefixBytes;
    auto passRow = [&] {
        if (rubyRow) DrawRuby(dc, rowAttrs, nullptr, stateStart, n, 0, 0, continues, attrs + used);
        if (uprightFont)
            *uprightState = DrawUprightPairs(dc, uprightFont, 0, rowText, nullptr, stateStart, n, 0,
                                             req.FirstRow || !*uprightState);
        if (measureFont && mdc != dc && heading) SelectObject(mdc, R.PrinterBodyFont);
        return left;
    };
    if (req.Counting || req.NoDraw) return passRow();
    const int y = req.Y;
    const int lineHeight = R.LineHeight;
    const int pitch = L.LinesPerPage > 0 ? R.ScaledTextHeight / L.LinesPerPage : lineHeight;
    if (req.Clip && (y + lineHeight < req.Clip->top - pitch || y > req.Clip->bottom + pitch ||
                     R.ColumnLeft > req.Clip->right))
        return passRow();

    int* X = PrintRows.X;
    int* advances = PrintRows.Advances;
    if (!proportional) {
        // Fixed cells.
        const int cpl = std::max<int>(1, L.CharsPerLine);
        const int indent = req.FirstRow ? 0 : int(int64_t(hang) * R.ScaledTextWidth / cpl);
        const int x0 = R.ColumnLeft + indent;
        for (int i = 0; i <= n; ++i) X[i] = x0 + int(int64_t(i) * R.ScaledTextWidth / cpl);
        if (L.Ami && req.Classes) ShadeRow(dc, n, prefixBytes, req.FirstRow != 0, y, x0);
        if (markup) DrawLineDecorations(dc, rowAttrs, X, n, y, lineHeight, R.VerticalFace != 0);
        int boxHeight = std::max(0, std::min(pitch + 1, req.TextBottom - y));
        DrawBoxCharacters(dc, rowText, X, prefixBytes, n, y, boxHeight);
        for (int i = 0; i < n; ++i) advances[i] = X[i + 1] - X[i];
        if (markup && R.VerticalFace) DrawEmphasisDots(dc, rowAttrs, X, prefixBytes, n, y);
        if (rubyRow) DrawRuby(dc, rowAttrs, X, prefixBytes, n, y, R.ScaledTextWidth / cpl, continues, attrs + used);
        if (uprightFont) {
            bool canStart = req.FirstRow || !*uprightState;
            *uprightState = DrawUprightPairs(dc, uprightFont, lineHeight, rowText, X, prefixBytes, n, y, canStart);
        }
        if (R.BodyFont) SelectObject(dc, R.BodyFont);
        ExtTextOut(dc, x0, y, 0, nullptr, rowText, UINT(n), advances);
        return left;
    }

    // The printer's widths, justified and scaled.
    int rowWidth = positions[n];
    if (n > 0 && rowText[n - 1] == ' ') rowWidth = positions[n - 1];
    if (continues && !(heading && fixedBody) && rowWidth * 2 > R.TextWidth &&
        !(CommonSettings.VJMODE & VJMODE_NO_JUSTIFY))
        Justify(rowText, positions, n, rowWidth, R.TextWidth);
    const int x0 = R.ColumnLeft;
    const int32_t room = std::max<int32_t>(1, R.TextWidth);
    for (int i = 0; i <= n; ++i) X[i] = x0 + int(int64_t(positions[i]) * R.ScaledTextWidth / room);
    for (int i = 0; i < n; ++i) advances[i] = X[i + 1] - X[i];
    const int cell = heading ? R.HeadingHeights[req.Heading] : lineHeight;
    if (markup) DrawLineDecorations(dc, rowAttrs, X, n, y, cell, R.VerticalFace != 0);
    if (rubyRow)
        DrawRuby(dc, rowAttrs, X, 0, n, y, R.ScaledTextWidth / std::max<int>(1, L.CharsPerLine), continues,
                 attrs + used);
    if (uprightFont) {
        bool canStart = req.FirstRow || !*uprightState;
        *uprightState = DrawUprightPairs(dc, uprightFont, R.HeadingHeights[req.Heading], rowText, X, 0, n, y,
                                         canStart);
    }
    HFONT font = heading && R.HeadingFonts[req.Heading] ? R.HeadingFonts[req.Heading] : R.BodyFont;
    if (font) SelectObject(dc, font);
    ExtTextOut(dc, x0, y, 0, nullptr, rowText, UINT(n), advances);
    if (heading && R.BodyFont) SelectObject(dc, R.BodyFont);
    if (measureFont && mdc != dc && heading) SelectObject(mdc, R.PrinterBodyFont);
    return left;
}
