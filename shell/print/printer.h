// The printer a print format names: its driver's settings, the printer DC
// the layout measures and the job draws on, the paper shown in the print
// dialog.
#pragma once

#include <cstdint>

#include "win.h"

struct Document;

struct PrinterStateRecord {
    DEVMODE* SavedDevMode;    // locked block of SavedDevModeHandle, or null
    HGLOBAL SavedDevModeHandle;
    DEVNAMES* SavedDevNames;  // locked block of SavedDevNamesHandle, or null
    HGLOBAL SavedDevNamesHandle;
    const char* DeviceName;   // into the device names, the working format or IniNames
    const char* DriverName;
    const char* PortName;
    HDC PrinterDC;
    int16_t PaperWidth;       // tenths of a mm, as the driver reports them
    int16_t PaperLength;
    char IniNames[3][80];     // the names read from WIN.INI [windows] device=
    char DCNames[3][128];     // device, driver and port the printer DC was made with
};
extern PrinterStateRecord PrinterState;

// Control of dialog 268 that shows the paper.
inline constexpr int IDC_PRINT_PAPER = 26824;

void InitDefaultPrinter();
HDC PrinterSetupDialog(HWND owner);
// 1 when a DC was made for the working format (it replaces the previous
// one), 0 when none could be made: the previous DC and its names stay.
int CreatePrinterDC(HWND owner);
HDC CreatePrintDC(const DEVMODE* devmode);
// Keeps the current names as those of the printer DC.
void RememberDCNames();
HDC GetPrinterDC();
void DeletePrinterDC();
int ShowPaperInfo(HWND dialog);
void PrintWithDeviceMode(Document* doc);
void SetPrintDialogTitle(HWND dialog, const char* device);
// Splits a WIN.INI device= entry "device,driver,port" into the three
// 80-byte names; false when one is missing.
bool SplitDeviceEntry(const char* entry, char names[3][80]);
void FreePrinterState();
