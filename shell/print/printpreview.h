// The print preview: dialog 270 and its page window class "VJPreViewClass".
#pragma once

#include <cstdint>

#include "shell/print/markup.h"
#include "win.h"

struct Document;

#pragma pack(push, 1)
struct PreviewSheetEntry {
    int32_t ResumeLine;     // -1: the start of the document
    int16_t ResumeOffset;
    MarkupCounter Counters[MARKUP_COUNTERS];
};
#pragma pack(pop)
static_assert(sizeof(PreviewSheetEntry) == 36);

// Sheets the preview keeps; the last one can be shown, no further one.
inline constexpr int PREVIEW_SHEETS = 897;

struct PreviewStateRecord {
    uint16_t Zoom;          // pixels of the printable width; 0 before the first preview
    int MaxZoom;
    PreviewSheetEntry* Sheets;
    int16_t Current, Last;  // Last 0x7FFF until the end is reached
    int32_t ResumeLine;
    int16_t ResumeOffset;
    int Visible;
    int PageWidth, PageHeight;
    int OffsetX, OffsetY;
    int ContainerTop;
};
extern PreviewStateRecord PreviewState;

int ShowPrintPreview(Document* doc, HWND owner);
BOOL PrintPreviewDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
HWND RegisterPreviewClass(HWND parent, int id);
LRESULT PreviewPageWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void SetPreviewScrollBars(HWND dialog, HWND container, HWND page, int x, int y);
void UpdateZoomButtons(HWND dialog, int maximum);
void InvalidateIfBetween(HWND window, int a, int b, int c);
