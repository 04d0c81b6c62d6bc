// The print dialog (268) and the print entries.
#pragma once

#include <cstdint>

#include "win.h"

struct Document;

struct PrintStateRecord {
    Document* Printed;       // being printed
    int PrintAtOnce;         // the dialog prints as soon as it is set up
    int PreviewAtOnce;       // the dialog opens the preview when first idle
    int FirstPrintPending;   // the next print takes slot 1 first
    int Initialising;        // controls are being filled
    int Reserved;
};
extern PrintStateRecord PrintState;

// Heights the font dialog returned for a size from the printer's list.
extern int16_t PrintFontDeviceHeight, PrintHeaderDeviceHeight;

// index -1: the working copy; 0..8: that slot.  0 for no such format.
int PrintDocument(Document* doc, int index);
int PrintAtOnce(Document* doc, int index);
int PreviewAtOnce(Document* doc, int index);
int PrintWithFormat(Document* doc, int index);
BOOL PrintDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// 0, or the id of the field that does not fit.
int16_t ComputePrintLayout(HWND dialog, int recompute);
void ForgetPrintLayout();
void ShowPrintFontInfo(HWND dialog);
void UpdatePrintButtonLabels(HWND dialog);
void ClampPagesPerSheet(HWND dialog);
void ClampPageRange();
