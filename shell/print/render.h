// Page rendering: the one routine that puts a document on paper, on the
// preview's window and, without drawing, through the page count.
#pragma once

#include <cstdint>

#include "win.h"

struct Document;

inline constexpr int PRINT_HEADING_FONTS = 3;

// Where a render puts things, scaled to its target; set up by
// RenderPrintPages and read by the row, header and footer drawing.
struct PrintRenderState {
    int32_t ScaleBase;          // the preview width, or the horizontal resolution
    int16_t LineHeight, HeaderHeight;
    int16_t HeadingHeights[PRINT_HEADING_FONTS];
    int HeaderX, HeaderY, FooterX, FooterY;
    int TextX, TextY;
    int32_t TextWidth, TextHeight;        // one column, printer units
    int ScaledTextWidth, ScaledTextHeight;
    int ColumnLeft;
    int16_t CharWidth;          // body font on the target, 0 proportional
    int VerticalFace;           // the body face begins with '@'
    int Vertical;               // ... and is laid out vertically
    HDC MeasureDC;              // the printer DC rows are measured on
    HFONT BodyFont, PrinterBodyFont, HeaderFont;
    HFONT HeadingFonts[PRINT_HEADING_FONTS], PrinterHeadingFonts[PRINT_HEADING_FONTS];
    HFONT RubyFont;             // body face at 2/5 of the line height
    int16_t RubyHeight, RubyCharWidth, PrinterRubyCharWidth;
    HFONT UprightFont;          // body face without '@', turned: upright pairs
    HFONT UprightHeadingFonts[PRINT_HEADING_FONTS];
    HPEN BlackPen, ThickPen;
    int Cancel;                 // set by the progress dialog
    HWND Progress;              // the progress dialog, 0 none
    int Preview;
};
extern PrintRenderState PrintRender;

int32_t ScaleToTarget(int32_t x);

// Prints (preview 0, count 0), previews one sheet (preview 1) or counts
// (count 1); see the notes at the definition.
int RenderPrintPages(HDC dc, const RECT* clip, int preview, int count, int32_t* resumeLine,
                     int16_t* resumeOffset, int16_t* sheet);

// Frees the markup reference table at exit.
void FreePrintRenderBuffers();
