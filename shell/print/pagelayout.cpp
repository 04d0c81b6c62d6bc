// Page layout.
#include "shell/print/pagelayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shell/print/formats.h"
#include "shell/print/headers.h"
#include "common/wstr.h"
#include "display/font.h"

// Works out how a printed page is divided and whether the wanted characters and lines fit on it.
// LayoutPrintPage turns the printer metrics to the paper orientation, takes margins, header,
// footer and gaps off the printable area, fills the dialog labels and stores the result in
// CurrentPrintLayout. The mm conversions read the metrics that OrientPrinterMetrics last stored,
// so it must run before them. CreatePrintFont stands apart: it makes a font and reports the cell
// it really got.
[[maybe_unused]] static const char Version[] = "@(#)pagelayout.cpp version=1";

// Zeroed at the start, which leaves the print markup off until a layout with Memo set is stored.
PrintLayout CurrentPrintLayout = {};
// Non-zero lays out an @ font like a horizontal one.
int PrintVertOld = 0;

// Usable figures before a printer is known; the conversions below divide by them.
static PrinterMetrics Oriented = {200, 287, 2360, 3388, 0, 0};

// Multiplies before dividing to keep the fraction: at 2360 units on 200 mm, 15 mm give 35400 / 200
// = 177 units, where 2360 / 200 first would give 165.
int32_t MmToDeviceX(int32_t mm) { return Oriented.HorzRes * mm / Oriented.HorzSize; }
int32_t MmToDeviceY(int32_t mm) { return Oriented.VertRes * mm / Oriented.VertSize; }
int32_t DeviceToTenthMmX(int32_t units) { return units * Oriented.HorzSize * 10 / Oriented.HorzRes; }
int32_t DeviceToTenthMmY(int32_t units) { return units * Oriented.VertSize * 10 / Oriented.VertRes; }

int32_t PrintSizeHundredthsMm(int16_t point, int16_t tenths)
{
    // A point counts as 0.3514 mm: 10.5 points give (35140 + 1755) / 100 = 368, or 3.68 mm.
    return (int32_t(uint16_t(point) % 10000) * 3514 + int32_t(tenths) * 351) / 100;
}

// Replaces missing sizes by defaults, then sorts each pair, so it does not matter which way round
// the printer reports them: orientation 1 puts the longer side across, any other value the
// shorter.
PrinterMetrics OrientPrinterMetrics(PrinterMetrics m, int16_t orientation)
{
    if (m.HorzSize <= 0) m.HorzSize = 200;
    if (m.VertSize <= 0) m.VertSize = 287;
    if (m.HorzRes <= 0) m.HorzRes = 2360;
    if (m.VertRes <= 0) m.VertRes = 3388;
    auto orient = [orientation](auto& h, auto& v) {
        auto small = std::min(h, v), large = std::max(h, v);
        h = orientation == 1 ? large : small;
        v = orientation == 1 ? small : large;
    };
    orient(m.HorzSize, m.VertSize);
    orient(m.HorzRes, m.VertRes);
    orient(m.PaperWidth, m.PaperLength);
    Oriented = m;
    return m;
}

// The unprintable border in whole mm, taken as centred on the paper.
static int16_t Border(int16_t paperTenths, int16_t printableMm)
{
    int32_t paper = std::max<int32_t>(paperTenths, int32_t(printableMm) * 10);
    int32_t d = paper - int32_t(printableMm) * 10;
    // Rounds up to an even number: 99 tenths become 100 and give 5 mm, not 4.
    if (d & 1) ++d;
    return int16_t(d / 2 / 10);
}

// Takes (count - 1) gaps from the room and shares the rest; false when
// nothing is left.
static bool Share(int32_t& room, int16_t count, int32_t gap)
{
    if (count <= 1) return true;
    room -= int32_t(count - 1) * gap;
    if (room < 0) return false;
    room /= count;
    return true;
}

// The label beside a count field: how many cells the room holds and, when
// count of them fit (at least 10), their pitch.  False when they do not.
static bool FitLabel(char* label, size_t size, int32_t room, int16_t cell, int16_t count,
                     int32_t (*toTenthMm)(int32_t), const char* pitchFormat)
{
    int n = std::snprintf(label, size, "(10～%3u) ", unsigned(std::max<int32_t>(room / cell, 0)));
    if (count < 10 || room <= 0 || int32_t(count) * cell > room) return false;
    int32_t pitch = toTenthMm(room / count);
    std::snprintf(label + n, size - n, pitchFormat, unsigned(pitch / 10), unsigned(pitch % 10));
    return true;
}

// Returns 0 or the control id of the field that does not fit; a later check overrides an earlier
// one. An error does not stop the work: labels and CurrentPrintLayout are filled either way.
int16_t LayoutPrintPage(const PrinterMetrics& metrics, const PrintFontCells& cells,
                        PrintLayoutLabels* labels)
{
    PrintFormat& f = PrintFormatStore.Working;
    PrintLayout& L = CurrentPrintLayout;
    int16_t error = 0;
    // Has to come before any mm conversion, which reads the metrics stored by this call.
    const PrinterMetrics m = OrientPrinterMetrics(metrics, f.PaperOrientation);
    const int16_t vBorder = Border(m.PaperLength, m.VertSize);
    const int16_t hBorder = Border(m.PaperWidth, m.HorzSize);
    std::snprintf(labels->TopBorder, sizeof labels->TopBorder, "(%u～  )", unsigned(vBorder));
    std::snprintf(labels->RightBorder, sizeof labels->RightBorder, "(%u～  )", unsigned(hBorder));

    // A face name starting with @ is the Windows form for vertical writing. Pages then share the
    // height and columns the width, and header and footer take from the width.
    const bool vertical = f.Font[0] == '@' && !PrintVertOld;
    const bool header = f.HeaderPos1 != 0 || f.HeaderPos2 != 0;
    const bool footer = f.HeaderPos3 != 0 || f.HeaderPos4 != 0 || f.PagePos != 0;
    // Margins count from the paper edge but device positions from the printable area: 20 mm with a
    // border of 5 leaves 15, and a margin inside the border leaves 0.
    const int16_t top = int16_t(std::max(f.SpaceTop, vBorder) - vBorder);
    const int16_t bottom = int16_t(std::max(f.SpaceBottom, vBorder) - vBorder);
    const int16_t left = int16_t(std::max(f.SpaceLeft, hBorder) - hBorder);
    const int16_t right = int16_t(std::max(f.SpaceRight, hBorder) - hBorder);
    const int16_t pages = std::max<int16_t>(f.Dankkumi, 1);
    const int16_t columns = std::max<int16_t>(f.Dankkumi2, 1);
    const int16_t widthError = IDC_PRINT_WIDTH, heightError = IDC_PRINT_HEIGHT;

    // In mm: the gaps between pages and columns must leave room.
    int32_t widthMm = m.HorzSize - left - right, heightMm = m.VertSize - top - bottom;
    if (!Share(vertical ? heightMm : widthMm, pages, f.SpaceTozi)) error = vertical ? heightError : widthError;
    if (!Share(vertical ? widthMm : heightMm, columns, f.SpaceDan)) error = vertical ? widthError : heightError;

    // In device units.
    int32_t width = m.HorzRes - MmToDeviceX(left) - MmToDeviceX(right);
    int32_t height = m.VertRes - MmToDeviceY(top) - MmToDeviceY(bottom);
    auto gapAcross = [vertical](int16_t mm) { return vertical ? MmToDeviceX(mm) : MmToDeviceY(mm); };
    // A reference, so the subtractions below change the very width or height that is shared out
    // afterwards.
    int32_t& headerRoom = vertical ? width : height;
    if (header) headerRoom -= cells.HeaderHeight + gapAcross(f.SpaceHeader);
    if (footer) headerRoom -= cells.HeaderHeight + gapAcross(f.SpaceFooter);
    if (!Share(vertical ? height : width, pages, vertical ? MmToDeviceY(f.SpaceTozi) : MmToDeviceX(f.SpaceTozi)))
        error = vertical ? heightError : widthError;
    if (!Share(vertical ? width : height, columns, vertical ? MmToDeviceX(f.SpaceDan) : MmToDeviceY(f.SpaceDan)))
        error = vertical ? widthError : heightError;

    const bool measured = cells.CharHeight > 0;
    // A width of 0 is what CreatePrintFont reports for a proportional font; the width check is
    // then skipped, as it would divide by it.
    labels->WidthEditable = cells.CharWidth != 0;
    labels->Width[0] = '\0';
    if (!measured) {
        std::snprintf(labels->Width, sizeof labels->Width, "??");
        std::snprintf(labels->Height, sizeof labels->Height, "??");
        error = heightError;
    } else {
        if (cells.CharWidth != 0 &&
            !FitLabel(labels->Width, sizeof labels->Width, width, cells.CharWidth, f.Width,
                      DeviceToTenthMmX, "文字間 %u.%umm"))
            error = widthError;
        if (!FitLabel(labels->Height, sizeof labels->Height, height, cells.CharHeight, f.Height,
                      DeviceToTenthMmY, "　行間 %u.%umm"))
            error = heightError;
    }
    labels->Printable = measured;

    // Clears what the previous layout left in fields not set below.
    L = {};
    L.CharsPerLine = f.Width;
    L.LinesPerPage = f.Height;
    L.HorzRes = int16_t(m.HorzRes);
    L.VertRes = int16_t(m.VertRes);
    // These offsets run from the printable area; TopBorder and LeftBorder hold the unprintable
    // part separately.
    L.TopOffset = int16_t(MmToDeviceY(top));
    L.LeftOffset = int16_t(MmToDeviceX(left));
    L.RightOffset = int16_t(MmToDeviceX(right));
    L.BottomOffset = int16_t(MmToDeviceY(bottom));
    L.HeaderGap = header ? int16_t(MmToDeviceY(f.SpaceHeader)) : 0;
    L.FooterGap = footer ? int16_t(MmToDeviceY(f.SpaceFooter)) : 0;
    L.PageGap = int16_t(MmToDeviceX(f.SpaceTozi));
    L.CharWidth = cells.CharWidth;
    L.CharHeight = cells.CharHeight;
    L.HeaderPresent = header;
    L.FooterPresent = footer;
    L.PagesPerSheet = pages;
    L.TopBorder = int16_t(MmToDeviceY(vBorder));
    L.LeftBorder = int16_t(MmToDeviceX(hBorder));
    L.LineNumbers = f.Number;
    L.SelectionOnly = f.RangeKind == 1;
    L.Orientation = f.PaperOrientation;
    L.Frame = f.Frame;
    L.TouKin = f.TouKin;
    L.MatuKin = f.MatuKin;
    L.TouKinCount = f.TouKinCount;
    L.MatuKinCount = f.MatuKinCount;
    L.Wordrap = f.Wordrap;
    L.RuleInterval = f.KeisenLine;
    std::memcpy(L.TouKinsoku, f.TouKinsoku, sizeof L.TouKinsoku);
    std::memcpy(L.MatuKinsoku, f.MatuKinsoku, sizeof L.MatuKinsoku);
    std::memcpy(L.Font, f.Font, sizeof L.Font);
    L.Point = f.Point;
    L.Point2 = f.Point2;
    std::memcpy(L.FontH, f.FontH, sizeof L.FontH);
    L.PointH = f.PointH;
    L.PointH2 = f.PointH2;
    L.HeaderCharWidth = cells.HeaderWidth;
    L.HeaderCharHeight = cells.HeaderHeight;
    L.Ami = f.Ami;
    const int16_t ami[8] = {f.Ami1, f.Ami2, f.Ami3, f.Ami4, f.Ami5, f.Ami6, f.Ami7, f.Ami8};
    std::copy(ami, ami + 8, L.AmiPatterns);
    L.AmiNotTop = f.AmiNotTop;
    L.AmiCmtRight = f.AmiCmtRight;
    // A copy of the last count, -1 while the pages are not counted.
    L.PageCount = PrintPageCount;
    L.ColumnsPerPage = columns;
    L.ColumnGap = int16_t(MmToDeviceX(f.SpaceDan));
    L.Kumimoji = f.Kumimoji;
    L.HeaderRule = f.HeaderRule;
    L.FooterRule = f.FooterRule;
    L.Memo = f.Memo;
    // Converts hundredths of a mm and divides last, which keeps the fraction: 368 gives 4342 / 100
    // = 43 units, where 3 whole mm would give 35.
    L.CapHeights[0] = int16_t(MmToDeviceX(PrintSizeHundredthsMm(f.Cap1Point, f.Cap1Point2)) / 100);
    L.CapHeights[1] = int16_t(MmToDeviceX(PrintSizeHundredthsMm(f.Cap2Point, f.Cap2Point2)) / 100);
    L.CapHeights[2] = int16_t(MmToDeviceX(PrintSizeHundredthsMm(f.Cap3Point, f.Cap3Point2)) / 100);
    return error;
}

// On return width, height and fixed describe the font obtained, not the one asked for. Without a
// device context or a font it returns 0 and leaves them unchanged. The caller deletes the font.
HFONT CreatePrintFont(HDC dc, const char* face, int16_t* width, int16_t* height, int16_t* fixed,
                      int rotated, int italic, int weight, int underline)
{
    if (!dc) return 0;
    int16_t h = *height;
    HFONT font = 0;
    TEXTMETRIC tm = {};
    for (int attempt = 1;; ++attempt) {
        LOGFONT lf = {};
        // A negative height asks for the character height, while the height handed back is that of
        // the whole cell, so the result must not be fed in again as a request.
        lf.lfHeight = int16_t(-h);
        lf.lfCharSet = BYTE(DoubleByteMode() ? SHIFTJIS_CHARSET : GetFontCharSet(dc, face));
        lf.lfPitchAndFamily = BYTE(*fixed == 1 ? FIXED_PITCH | FF_MODERN : 0);
        lf.lfQuality = PROOF_QUALITY;
        lf.lfWeight = int16_t(weight);
        lf.lfItalic = BYTE(italic);
        lf.lfUnderline = BYTE(underline);
        // In tenths of a degree: 900 makes the text run upwards.
        lf.lfEscapement = int16_t(rotated ? 900 : 0);
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
        font = CreateFontIndirect(&lf);
        if (!font) return 0;
        HGDIOBJ old = SelectObject(dc, font);
        GetTextMetrics(dc, &tm);
        // The old font goes back first, as a font still selected must not be deleted.
        SelectObject(dc, old);
        // Despite its name this bit is set for a variable pitch font.
        bool proportional = (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0;
        // A fixed font should have full-width characters exactly two cells wide. Heights h, h + 1
        // and h + 2 are tried, and the third is kept whatever it measures. Leaving before
        // DeleteObject keeps the returned font alive.
        if (proportional || tm.tmMaxCharWidth == 2 * tm.tmAveCharWidth || attempt == 3) break;
        ++h;
        DeleteObject(font);
    }
    bool proportional = (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0;
    *width = proportional ? 0 : int16_t(tm.tmAveCharWidth);
    *height = int16_t(tm.tmHeight);
    *fixed = proportional ? 0 : 1;
    return font;
}
