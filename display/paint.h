// Painting of edit windows and the shared paint objects.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "textstore/rows.h"
#include "win.h"

enum PaintBrush : int {
    BRUSH_TEXT_BACK, BRUSH_TEXT, BRUSH_MODIFY, BRUSH_MODIFY2, BRUSH_MARK, BRUSH_TOOL_LIST_BACK,
    BRUSH_NUM_BACK, PAINT_BRUSH_COUNT
};

// State of the paint in progress, shared with the cell-run drawer.
struct PaintState {
    HDC GlyphDc;                        // holds the window's MarkGlyphs while painting
    HDC TabDc;                          // holds the window's TabGlyphs while painting
    HBRUSH Brushes[PAINT_BRUSH_COUNT];
    HDC RowBuffer;                      // one-row off-screen buffer, 0 when drawing directly
    uint8_t NormalColors;               // the DC's colours are Text on TextBack
    uint8_t GapRule;                    // leave the pixel row of the line-spacing rule free
    int MarkStrip, Gap, LeftGutter;     // gutter widths of the document being painted
    int TextOrigin;                     // left gutter plus the line-number column
};
extern PaintState Paint;

void CreatePaintObjects(HDC dc);
void DeletePaintObjects();
HBRUSH SetToolListColors(HDC dc);

void PaintEditWindow(HWND window, HDC dc, const RECT* paintRect);

int DrawTextRun(Document* doc, HDC dc, int x, int y, const char* text, int count, int withGap,
                int uniformDigits, int bold, int vertical);
int PaintRowGutter(Document* doc, HDC dc, int y, uint16_t lineFlags);
void FillRowRest(Document* doc, HDC dc, int x, int y, int selectedGlyphRow, int right, int wrapX);
int DrawLineEndMark(Document* doc, HDC dc, int x, int y, int selectedGlyphRow, int endKind);
int DrawSeparatorGlyph(Document* doc, HDC dc, int x, int y, int selectedGlyphRow);
void FillInterLine(Document* doc, HDC dc, int x, int y, int width);
void FormatGutterNumber(Document* doc, int32_t displayRow, int32_t logicalLine, const RowInfo* row, char* out);
void FormatLineNumber5(int32_t number, char* out);
// Sets text and background colours of a DC to two colour items.
void SetItemColors(HDC dc, int textItem, int backItem);
