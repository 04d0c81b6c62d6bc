// Page rendering.  One routine serves the print job (every sheet on the
// printer DC), the preview (one sheet, scaled, on a window) and the page
// count (no drawing): lines are cut into rows, rows fill the line slots
// of a column, columns a page and pages a sheet.
#include "shell/print/render.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/syntax.h"
#include "editing/select.h"
#include "shell/print/formats.h"
#include "shell/print/headers.h"
#include "shell/print/markup.h"
#include "shell/print/pagelayout.h"
#include "shell/print/printrows.h"
#include "shell/print/printsub.h"
#include "textstore/document.h"
#include "textstore/errorlog.h"
#include "textstore/loader.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/trace.h"

[[maybe_unused]] static const char Version[] = "@(#)render.cpp version=2";

PrintRenderState PrintRender = {};

int32_t ScaleToTarget(int32_t x) {
    int32_t res = CurrentPrintLayout.HorzRes;
    if (res <= 0 || PrintRender.ScaleBase == res) return x;
    return int32_t(int64_t(x) * PrintRender.ScaleBase / res);
}

void FreePrintRenderBuffers() {
    FreeMarkupReferences();
    FreeRubyTexts();
}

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
    MSG msg;
    return PeekMessage(&msg, 0, WM_RBUTTONDOWN, WM_RBUTTONDOWN, PM_REMOVE | PM_NOYIELD) != 0;
}

static void ShowProgress(int id, const char* text) {
    if (PrintRender.Progress) SetDlgItemText(PrintRender.Progress, id, text);
}

struct LineCursor {
    Document* Doc;
    uint8_t* Classes;     // syntax classes for the shading, or null
    char* ColorCopy;
    LineIter It;
    LineRecord* Record;
    int32_t Number;       // 0-based line index
    char* Copy;           // the line's bytes, marked up
    char* Attributes;
    int Length;
    int Offset;           // bytes already printed
    int Heading;
};

static constexpr int BUFFER_SIZE = 4096;

static void TakeLine(LineCursor& c) {
    const char* text = LineText(c.Record);
    uint16_t len = uint16_t(std::min<int>(LineLength(c.Record), BUFFER_SIZE - 16));
    ApplyPrintMarkup(text, &len, c.Copy, c.Attributes, BUFFER_SIZE, &c.Heading);
    c.Length = len;
    c.Offset = 0;
    if (c.Classes) ColorLineForPrint(c.Doc, c.Copy, c.Classes, std::min<int>(len, PRINT_LINE_BUFFER_SIZE - 1), c.ColorCopy);
}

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
    R.ScaleBase = preview ? R.ScaleBase : L.HorzRes;
    R.LineHeight = int16_t(std::max<int32_t>(1, ScaleToTarget(L.CharHeight)));
    R.HeaderHeight = int16_t(std::max<int32_t>(1, ScaleToTarget(L.HeaderCharHeight)));

    char* copy = TakeScratchBuffer();
    char* attrs = TakeScratchBuffer();
    if (!copy || !attrs) {
        if (copy) ReleaseScratchBuffer(copy);
        if (attrs) ReleaseScratchBuffer(attrs);
        LOG_ERROR0();
        return 1;
    }

    // Fonts on the target.
    const char* face = L.Font[0] == '@' ? L.Font + 1 : L.Font;
    int16_t w = 0, h = R.LineHeight, fixed = 0;
    HFONT body = count ? 0 : CreatePrintFont(dc, face, &w, &h, &fixed, 0, 0, 400, 0);
    R.CharWidth = w;
    const char* headerFace = L.FontH[0] == '@' ? L.FontH + 1 : L.FontH;
    int16_t hw = 0, hh = R.HeaderHeight, hf = 0;
    HFONT header = count ? 0 : CreatePrintFont(dc, headerFace[0] ? headerFace : face, &hw, &hh, &hf, 0, 0, 400, 0);
    R.BodyFont = body;
    R.HeaderFont = header;

    // Geometry in printer units, then scaled.
    const int HR = L.HorzRes, VR = L.VertRes;
    const int hcell = L.HeaderCharHeight;
    const int gh = L.HeaderPresent ? L.HeaderGap : 0, gf = L.FooterPresent ? L.FooterGap : 0;
    const int pages = std::max<int16_t>(L.PagesPerSheet, 1), columns = std::max<int16_t>(L.ColumnsPerPage, 1);
    int32_t textWidth = HR - L.LeftOffset - L.RightOffset;
    int32_t textHeight = VR - L.TopOffset - L.BottomOffset - gh - gf - (L.HeaderPresent ? hcell : 0) -
                         (L.FooterPresent ? hcell : 0);
    textWidth = (textWidth - (pages - 1) * L.PageGap) / pages;
    textHeight = (textHeight - (columns - 1) * L.ColumnGap) / columns;
    R.TextWidth = textWidth;
    R.TextHeight = textHeight;
    R.HeaderX = ScaleToTarget(L.LeftOffset);
    R.HeaderY = ScaleToTarget(L.TopOffset);
    R.FooterX = R.HeaderX;
    R.FooterY = ScaleToTarget(L.FooterPresent ? VR - L.BottomOffset - hcell : VR - L.BottomOffset);
    R.TextX = ScaleToTarget(L.LeftOffset);
    R.TextY = ScaleToTarget(L.HeaderPresent ? L.TopOffset + hcell + gh : L.TopOffset);
    R.ScaledTextWidth = ScaleToTarget(textWidth);
    R.ScaledTextHeight = ScaleToTarget(textHeight);

    HPEN blue = 0, red = 0, black = 0;
    RECT movedClip{};
    const RECT* rowClip = nullptr;
    if (preview) {
        red = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
        blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
        black = (HPEN)GetStockObject(BLACK_PEN);
        // The paper, white, outlined in blue.
        HGDIOBJ oldPen = SelectObject(dc, blue);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, 0, 0, ScaleToTarget(HR + 2 * L.LeftBorder), ScaleToTarget(VR + 2 * L.TopBorder));
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        int ox = ScaleToTarget(L.LeftBorder), oy = ScaleToTarget(L.TopBorder);
        SetWindowOrg(dc, -ox, -oy);
        if (clip) {
            movedClip = RECT{clip->left - ox, clip->top - oy, clip->right - ox, clip->bottom - oy};
            rowClip = &movedClip;
        }
    } else if (!count) {
        black = CreatePen(PS_SOLID, std::max(1, L.HorzRes / 1000), RGB(0, 0, 0));
    }

    // Start and end of the text.
    int32_t firstLine = 0, lastLine = -1;
    int16_t firstOffset = 0, lastByte = -1;
    if (L.SelectionOnly) {
        SelectionRange range{};
        if (!GetSelectionRange(doc, &range)) {
            ReleaseScratchBuffer(copy);
            ReleaseScratchBuffer(attrs);
            if (body) DeleteObject(body);
            if (header) DeleteObject(header);
            return 1;
        }
        firstLine = range.StartLine;
        firstOffset = L.Memo ? 0 : range.StartByte;
        lastLine = range.EndLine;
        lastByte = range.EndByte;
        if (lastByte == 0 && lastLine > firstLine) {
            --lastLine;
            lastByte = -1;
        }
        if (L.Memo) lastByte = -1;
    } else {
        LoadUpToRow(doc, 10000);
    }
    if (resumeLine && *resumeLine >= 0) {
        firstLine = *resumeLine;
        firstOffset = resumeOffset ? *resumeOffset : 0;
    }
    int32_t endLine = doc->FullyLoaded && !preview ? RowToLine(doc, doc->RowCount - 1) : -1;

    LineCursor c{};
    c.Copy = copy;
    c.Attributes = attrs;
    c.Doc = doc;
    // The shading of syntax classes, fixed pitch only.
    uint8_t* classes = nullptr;
    char* colorCopy = nullptr;
    if (!count && L.Ami && L.CharWidth) {
        classes = reinterpret_cast<uint8_t*>(TakeScratchBuffer());
        colorCopy = TakeScratchBuffer();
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
    c.Record = LineIterBegin(doc, firstLine, &c.It);
    c.Number = firstLine;
    bool more = c.Record != nullptr;
    if (more) {
        TakeLine(c);
        c.Offset = std::min<int>(firstOffset, c.Length);
    }

    int16_t sheet = sheetOut && *sheetOut > 0 ? *sheetOut : 0;
    unsigned pageNumber = unsigned(sheet * pages + F.StartPage + (F.StartPage == 0 ? 1 : 0));
    int pageIndex = sheet * pages;
    int result = 1, counted = 0, printedPages = 0;
    bool drewRow = false, stop = false, pageOpen = false;
    int lastPercent = -1;
    const bool ranged = F.ToPage != 0 && F.ToPage != 9999;
    MarkupCounter countersAtStart[MARKUP_COUNTERS];
    std::memcpy(countersAtStart, MarkupCountersAtLine, sizeof countersAtStart);

    while (more && !stop) {
        // A sheet.
        if (count && CountCancelled()) {
            result = -1;
            stop = true;
            break;
        }
        bool printing = !preview && !count;
        if (printing && ranged && pageIndex + 1 > F.ToPage) break;
        bool skipSheet = printing && F.FromPage > 0 && ranged && pageIndex + pages < F.FromPage;
        if (printing && !skipSheet) {
            DebugPrintf("-----startpage-----\n");
            int r = StartPage(dc);
            if (r < 0) {
                DebugPrintf("StartPage ERR");
                result = r;
                break;
            }
            pageOpen = true;
            result = r;
        }
        if (!count) {
            SetBkMode(dc, TRANSPARENT);
            if (body) SelectObject(dc, body);
        }
        for (int k = 0; k < pages && more && !stop; ++k) {
            PageFirstLineNumber = c.Number + 1;
            if (printing && ranged && pageIndex + 1 > F.ToPage) break;
            bool outside = F.FromPage > 0 && pageIndex + 1 < F.FromPage;
            bool drawPage = !count && !(printing && outside);
            bool outputPage = false;
            int columnOffsetBase = 0;
            for (int l = 0; l < columns && more && !stop; ++l) {
                if (R.Cancel) {
                    stop = true;
                    break;
                }
                R.ColumnLeft = ScaleToTarget(L.LeftOffset + k * (textWidth + L.PageGap));
                int columnOffset = (R.ScaledTextHeight + ScaleToTarget(L.ColumnGap)) * l;
                columnOffsetBase = columnOffset;
                ++counted;
                char text[64];
                std::snprintf(text, sizeof text, "%u ページ目を印刷中", unsigned(counted));
                ShowProgress(27101, text);
                DebugPrintf("(%u)", unsigned(counted));
                if (!count) {
                    int top = R.TextY + columnOffset;
                    HPEN pen = preview ? (red && F.FromPage > 0 && ranged &&
                                                  (pageIndex + 1 < F.FromPage || pageIndex + 1 > F.ToPage)
                                              ? red
                                          : F.Frame ? black : blue)
                                       : F.Frame ? black : 0;
                    if (pen) Outline(dc, pen, R.ColumnLeft, top, R.ColumnLeft + R.ScaledTextWidth + 1,
                                     top + R.ScaledTextHeight + 1);
                }
                int64_t leading = L.LinesPerPage > 0
                                      ? int64_t(textHeight - L.LinesPerPage * L.CharHeight) * 100 / L.LinesPerPage
                                      : 0;
                int64_t used = 0;
                for (int m = 0; m < L.LinesPerPage && more && !stop; ++m) {
                    if (R.Cancel) {
                        stop = true;
                        break;
                    }
                    int y = R.TextY + columnOffset + int(int64_t(m) * R.ScaledTextHeight / L.LinesPerPage);
                    int64_t rowHeight = int64_t(L.CharHeight) * 100;
                    if (used + rowHeight > int64_t(textHeight) * 100) break;
                    if (!count && L.RuleInterval > 0 && m > 0 && m % L.RuleInterval == 0 && drawPage) {
                        int pitch = R.ScaledTextHeight / L.LinesPerPage;
                        int ry = y - (pitch > R.LineHeight ? (pitch - R.LineHeight) / 2 : 0);
                        Line(dc, black ? black : (HPEN)GetStockObject(BLACK_PEN), R.ColumnLeft, ry,
                             R.ColumnLeft + R.ScaledTextWidth, ry);
                    }
                    PageLastLineNumber = c.Number + 1;
                    int formFeed = 0;
                    int32_t number = c.Offset == 0 ? c.Number + 1 : -1;
                    int left = DrawPrintRow(dc, c.Copy + c.Offset, c.Length - c.Offset, y, number, !drawPage, count,
                                            rowClip, c.Attributes + c.Offset, 0, c.Copy, &formFeed, doc,
                                            c.Classes ? c.Classes + c.Offset : nullptr);
                    if (drawPage) {
                        outputPage = true;
                        drewRow = true;
                    }
                    used += rowHeight + leading;
                    bool finished = left <= 0 ||
                                    (lastByte >= 0 && c.Number == lastLine && c.Length - left >= lastByte);
                    if (finished) {
                        c.Record = LineIterNext(&c.It);
                        ++c.Number;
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
                        c.Offset = c.Length - left;
                    }
                    if (preview && resumeLine) {
                        *resumeLine = more ? c.Number : -1;
                        if (resumeOffset) *resumeOffset = int16_t(c.Offset);
                    }
                    if (formFeed) break;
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
            (void)columnOffsetBase;
            if (!count && outputPage && !R.Cancel) {
                DrawHeaderFooter(dc, pageNumber, R.ColumnLeft, R.HeaderY, R.FooterY, R.ScaledTextWidth,
                                 header ? header : body, R.CharWidth, R.LineHeight, &R.Cancel);
                if (L.HeaderPresent && F.HeaderRule)
                    Line(dc, black ? black : (HPEN)GetStockObject(BLACK_PEN), R.ColumnLeft,
                         R.HeaderY + R.HeaderHeight + 1, R.ColumnLeft + R.ScaledTextWidth, R.HeaderY + R.HeaderHeight + 1);
                if (L.FooterPresent && F.FooterRule)
                    Line(dc, black ? black : (HPEN)GetStockObject(BLACK_PEN), R.ColumnLeft, R.FooterY - 1,
                         R.ColumnLeft + R.ScaledTextWidth, R.FooterY - 1);
                if (preview) {
                    if (L.HeaderPresent)
                        Outline(dc, blue, R.ColumnLeft, R.HeaderY, R.ColumnLeft + R.ScaledTextWidth,
                                R.HeaderY + R.HeaderHeight + 1);
                    if (L.FooterPresent)
                        Outline(dc, blue, R.ColumnLeft, R.FooterY, R.ColumnLeft + R.ScaledTextWidth,
                                R.FooterY + R.HeaderHeight + 1);
                }
            }
            if (outputPage) ++printedPages;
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
        if (preview) break;
    }
    if (R.Cancel && !count && result > 0) result = -1;

    if (preview) {
        if (!drewRow) std::memcpy(MarkupCounters, countersAtStart, sizeof countersAtStart);
        if (sheetOut) *sheetOut = more ? sheet : int16_t(-1);
        result = drewRow ? 1 : 0;
        SetWindowOrg(dc, 0, 0);
    } else if (count) {
        result = result < 0 ? -1 : pageIndex + 1;
    }
    if (body) DeleteObject(body);
    if (header) DeleteObject(header);
    if (red) DeleteObject(red);
    if (blue) DeleteObject(blue);
    if (black && !preview) DeleteObject(black);
    if (classes) {
        FreeShadingBrushes();
        ReleaseScratchBuffer(classes);
        ReleaseScratchBuffer(colorCopy);
    }
    ReleaseScratchBuffer(copy);
    ReleaseScratchBuffer(attrs);
    return result;
}
