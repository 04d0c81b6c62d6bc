// Page layout: the working print format and the printer's metrics turned
// into the text block, pitches, fonts' cells and header and footer offsets
// the renderer draws with.
#pragma once

#include <cstdint>

#include "win.h"

// Field ids a layout run reports as wrong.
inline constexpr int16_t IDC_PRINT_WIDTH = 26850;   // characters per line
inline constexpr int16_t IDC_PRINT_HEIGHT = 26851;  // lines per page

// What the printer reports (GetDeviceCaps) and the paper its driver has.
struct PrinterMetrics {
    int16_t HorzSize, VertSize;  // printable area, mm
    int32_t HorzRes, VertRes;    // device units
    int16_t PaperWidth, PaperLength;  // tenths of a mm, 0 unknown
};

// The fonts' cells in device units; a character width of 0 is a
// proportional face.
struct PrintFontCells {
    int16_t CharWidth, CharHeight;
    int16_t HeaderWidth, HeaderHeight;
};

struct PrintLayout {
    int16_t CharsPerLine;
    int16_t LinesPerPage;
    int16_t HorzRes, VertRes;   // oriented
    int16_t TopOffset, LeftOffset, RightOffset, BottomOffset;
    int16_t HeaderGap, FooterGap;  // 0 without header / footer
    int16_t PageGap;
    int16_t CharWidth, CharHeight;
    int16_t HeaderPresent, FooterPresent;
    int16_t PagesPerSheet;
    int16_t TopBorder, LeftBorder;
    int16_t LineNumbers;
    int16_t SelectionOnly;
    int16_t Orientation;
    int16_t Frame;
    int16_t TouKin, MatuKin;
    int16_t TouKinCount, MatuKinCount;
    int16_t Wordrap;
    int16_t RuleInterval;
    char TouKinsoku[161];
    char MatuKinsoku[161];
    char Font[80];
    int16_t Point, Point2;
    char FontH[80];
    int16_t PointH, PointH2;
    int16_t HeaderCharWidth, HeaderCharHeight;
    int16_t Ami;
    int16_t AmiPatterns[8];
    int16_t AmiNotTop, AmiCmtRight;
    int16_t PageCount;
    int16_t ColumnsPerPage;
    int16_t ColumnGap;
    int16_t Kumimoji;
    int16_t HeaderRule, FooterRule;
    int16_t Memo;
    int16_t CapHeights[3];
};
static_assert(sizeof(PrintLayout) % 2 == 0);

// The texts a layout run shows beside the dialog's fields.
struct PrintLayoutLabels {
    char Width[48];        // "(10～%3u) 文字間 %u.%umm", empty for a proportional face
    char Height[48];       // "(10～%3u) 　行間 %u.%umm"
    char TopBorder[16];    // "(%u～  )" with the unprintable borders
    char RightBorder[16];
    int16_t WidthEditable; // characters per line and line numbers can be chosen
    int16_t Printable;     // the page can be printed, previewed and counted
};

extern PrintLayout CurrentPrintLayout;
// Set by the macro property @PrintVertOld: a '@' face prints horizontally.
extern int PrintVertOld;

// Conversions with the metrics of the last layout run (32-bit, truncating).
int32_t MmToDeviceX(int32_t mm);
int32_t MmToDeviceY(int32_t mm);
int32_t DeviceToTenthMmX(int32_t units);
int32_t DeviceToTenthMmY(int32_t units);

// A print font size in hundredths of a mm; a size from the printer's list
// counts by its points.
int32_t PrintSizeHundredthsMm(int16_t point, int16_t tenths);

// Orients the metrics (portrait: the smaller of each pair horizontal) and
// makes them the ones the conversions use; unknown values take an A4 page.
PrinterMetrics OrientPrinterMetrics(PrinterMetrics metrics, int16_t orientation);

// Lays out the working print format: fills CurrentPrintLayout and the
// labels; 0, or the id of the wrong field.  A cell height of 0 (no printer
// to measure on) is never divided by: the labels show "??" and the page
// is not printable.
int16_t LayoutPrintPage(const PrinterMetrics& metrics, const PrintFontCells& cells,
                        PrintLayoutLabels* labels);

// A font for printing on dc: height in device units (in: character height,
// out: cell height), width out: average character width, 0 for a
// proportional face; fixed in: ask for a fixed-pitch face, out: 1 when the
// face is fixed-pitch.  A fixed face is grown by a unit at a time, at most
// twice, until its widest character is exactly two average ones.  0 when
// there is no DC to make it on.
HFONT CreatePrintFont(HDC dc, const char* face, int16_t* width, int16_t* height, int16_t* fixed,
                      int rotated, int italic, int weight, int underline);
