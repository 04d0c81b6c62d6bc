// The printer of the working print format: the default printer, the
// printer setup, the printer DC, the paper and the print with the format's
// orientation.  The driver is reached through its entries 90 and 91.
#include "shell/print/printer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/print/formats.h"
#include "shell/print/pagelayout.h"
#include "shell/print/printjob.h"
#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/msgbox.h"
#include "textstore/scratch.h"
#include "textstore/trace.h"

// Holds one shared record of the current printer (driver settings, device names, three name
// pointers and the printer DC) and builds the DCs for measuring and printing from it. The names
// are borrowed pointers that may lead into the device names block, the working format or the
// remembered DC names, so what they point at must outlive them. Making the printer DC loads the
// driver, takes its current settings, lays the format's paper over them and swaps the new DC in
// last, so a failure leaves the old one usable. The print itself runs on a separate, short-lived
// DC with the layout's orientation.
[[maybe_unused]] static const char Version[] = "@(#)printer.cpp version=1";

PrinterStateRecord PrinterState = {};

// Releases a block that is kept locked and clears both the handle and the pointer, so a second
// call does nothing. The unlock has to come before the free.
static void FreeBlock(HGLOBAL* handle, void** locked) {
    if (*handle) {
        if (*locked) GlobalUnlock(*handle);
        GlobalFree(*handle);
    }
    *handle = 0;
    *locked = nullptr;
}

// Takes ownership of the handle and keeps it locked while it is saved, so the caller must not free
// it afterwards. Pointers into the old block are dead after this call; 0 just drops the saved
// settings.
static void ReplaceDevMode(HGLOBAL handle) {
    void* p = PrinterState.SavedDevMode;
    FreeBlock(&PrinterState.SavedDevModeHandle, &p);
    PrinterState.SavedDevModeHandle = handle;
    PrinterState.SavedDevMode = handle ? static_cast<DEVMODE*>(GlobalLock(handle)) : nullptr;
}

// Takes ownership like ReplaceDevMode, then points the three names into the new block through the
// offsets it carries.
static void ReplaceDevNames(HGLOBAL handle) {
    const char* names = reinterpret_cast<const char*>(PrinterState.SavedDevNames);
    // The names may point elsewhere, for instance into the working format. DeviceName decides for
    // all three: if it lies within 1024 bytes of the old block's start they are cleared, so none
    // is left pointing at freed memory when the new handle is 0 or cannot be locked. The test
    // needs the old address, so it comes before the free.
    bool pointedIn = names && (PrinterState.DeviceName >= names && PrinterState.DeviceName < names + 1024);
    void* p = PrinterState.SavedDevNames;
    FreeBlock(&PrinterState.SavedDevNamesHandle, &p);
    PrinterState.SavedDevNames = nullptr;
    if (pointedIn) PrinterState.DeviceName = PrinterState.DriverName = PrinterState.PortName = nullptr;
    PrinterState.SavedDevNamesHandle = handle;
    if (!handle) return;
    auto* dn = static_cast<DEVNAMES*>(GlobalLock(handle));
    PrinterState.SavedDevNames = dn;
    if (!dn) return;
    const char* base = reinterpret_cast<const char*>(dn);
    PrinterState.DriverName = base + dn->wDriverOffset;
    PrinterState.DeviceName = base + dn->wDeviceOffset;
    PrinterState.PortName = base + dn->wOutputOffset;
}

// A fresh movable copy of a locked block, for the dialog to own.
static HGLOBAL CopyBlock(HGLOBAL from, const void* locked) {
    // The dialog may free or reallocate the handles it is given, while the saved blocks must
    // survive a cancel; hence the copy. With nothing saved the result is 0, and PrintDlg then
    // starts from the default printer.
    if (!from || !locked) return 0;
    DWORD size = GlobalSize(from);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (void* p = h ? GlobalLock(h) : nullptr) {
        std::memcpy(p, locked, size);
        GlobalUnlock(h);
    }
    return h;
}

void InitDefaultPrinter() {
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = FrameWindow;
    // With PD_RETURNDEFAULT no dialog appears; PrintDlg just fills in both handles for the default
    // printer. It demands that they are null on entry, which the zeroed structure provides.
    pd.Flags = PD_RETURNDEFAULT;
    if (!PrintDlg(&pd)) {
        if (DWORD code = CommDlgExtendedError())
            MessageDialogPrintf("", MD_OK | MD_ESCAPE | MD_ICON, 0, "プリンタドライバの初期化に失敗しました(%x)",
                                unsigned(code));
        return;
    }
    // The returned handles belong to the caller, so they are handed over here instead of being
    // freed. A handle that is missing leaves the saved block as it was.
    if (pd.hDevMode) ReplaceDevMode(pd.hDevMode);
    if (pd.hDevNames) ReplaceDevNames(pd.hDevNames);
}

// Runs the setup dialog on copies of the saved blocks and adopts what it returns. The DC made at
// the end is not stored in PrinterState but passes to the caller; 0 means cancel, failure or no
// device names.
HDC PrinterSetupDialog(HWND owner) {
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    pd.hDevMode = CopyBlock(PrinterState.SavedDevModeHandle, PrinterState.SavedDevMode);
    pd.hDevNames = CopyBlock(PrinterState.SavedDevNamesHandle, PrinterState.SavedDevNames);
    pd.Flags = PD_PRINTSETUP;
    pd.nCopies = 1;
    if (!PrintDlg(&pd)) {
        // PrintDlg returns false for a cancel as well as for a failure. The extended error is 0
        // after a cancel, so no message appears then.
        if (DWORD code = CommDlgExtendedError())
            MessageDialogPrintf("", MD_OK | MD_ESCAPE | MD_ICON, 0, "プリンタ設定に失敗しました(%x)", unsigned(code));
        // After a cancel the copies are still owned here, and the saved printer has not been
        // touched.
        if (pd.hDevMode) GlobalFree(pd.hDevMode);
        if (pd.hDevNames) GlobalFree(pd.hDevNames);
        return 0;
    }
    if (pd.hDevMode) {
        ReplaceDevMode(pd.hDevMode);
        DebugPrintf("(devmode=%lx)", (unsigned long)pd.hDevMode);
    }
    if (!pd.hDevNames) return 0;
    ReplaceDevNames(pd.hDevNames);
    DebugPrintf("(%s,%s,%s)", PrinterState.DriverName, PrinterState.DeviceName, PrinterState.PortName);
    return CreateDC(PrinterState.DriverName, PrinterState.DeviceName, PrinterState.PortName,
                    PrinterState.SavedDevMode);
}

// Trims blanks as it goes: "Laser, pscript ,LPT1:" gives "Laser", "pscript" (8 characters cut to
// 7) and "LPT1:". Blanks before the first name are kept, names are cut to 79 characters, and text
// after a third comma is ignored. An empty name returns false, with the names before it already
// written.
bool SplitDeviceEntry(const char* entry, char names[3][80]) {
    const char* p = entry;
    for (int k = 0; k < 3; ++k) {
        while (k > 0 && *p == ' ') ++p;
        const char* end = p;
        while (*end && *end != ',') ++end;
        int n = int(end - p);
        while (n > 0 && p[n - 1] == ' ') --n;
        if (n <= 0) return false;
        std::snprintf(names[k], 80, "%.*s", n, p);
        p = *end ? end + 1 : end;
    }
    return true;
}

using ExtDeviceModeEntry = LPFNDEVMODE;
using DeviceCapsEntry = LPFNDEVCAPS;

// The driver "%s.drv" of the driver name and its entry 90; 0 on failure.
static HINSTANCE LoadDriver(const char* driver, ExtDeviceModeEntry* entry) {
    char file[160];
    std::snprintf(file, sizeof file, "%s.drv", driver ? driver : "");
    HINSTANCE lib = LoadLibrary(file);
    // In 16-bit Windows LoadLibrary reports errors as values up to 32, so a plain test against 0
    // would miss them. On success the library stays loaded: the caller must call FreeLibrary, and
    // must not use the entry after that.
    if (lib <= 32) return 0;
    *entry = reinterpret_cast<ExtDeviceModeEntry>(reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCE(90))));
    if (!*entry) {
        FreeLibrary(lib);
        return 0;
    }
    return lib;
}

// The driver's current settings in a zero-filled block (GlobalFree it).
static DEVMODE* CurrentDevMode(HWND owner, HINSTANCE lib, ExtDeviceModeEntry entry, HGLOBAL* handle) {
    char device[128], port[128];
    std::snprintf(device, sizeof device, "%s", PrinterState.DeviceName ? PrinterState.DeviceName : "");
    std::snprintf(port, sizeof port, "%s", PrinterState.PortName ? PrinterState.PortName : "");
    // Mode 0 with no output block makes the driver return the size its settings need, private data
    // included.
    int size = entry(owner, lib, nullptr, device, port, nullptr, nullptr, 0);
    // The block is never smaller than a DEVMODE, even if the driver returns an error value, so
    // callers can copy a whole DEVMODE into it. It is also at least as large as the saved block.
    if (size < int(sizeof(DEVMODE))) size = int(sizeof(DEVMODE));
    if (PrinterState.SavedDevMode && int(GlobalSize(PrinterState.SavedDevModeHandle)) > size)
        size = int(GlobalSize(PrinterState.SavedDevModeHandle));
    *handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(size));
    auto* dm = *handle ? static_cast<DEVMODE*>(GlobalLock(*handle)) : nullptr;
    if (!dm) {
        if (*handle) GlobalFree(*handle);
        *handle = 0;
        return nullptr;
    }
    // DM_COPY makes the driver write its current settings into the block. The device and port are
    // passed as local copies because the entry takes writable strings.
    entry(owner, lib, dm, device, port, nullptr, nullptr, DM_COPY);
    return dm;
}

// Counterpart of CurrentDevMode, which returns its block locked; the settings pointer is invalid
// afterwards.
static void FreeDevMode(HGLOBAL handle) {
    if (!handle) return;
    GlobalUnlock(handle);
    GlobalFree(handle);
}

// Builds the DC from the names in the working format, filling them from WIN.INI if one is empty.
// The name pointers are switched to the format early because CreatePrintDC reads them, and each
// later failure puts them back.
int CreatePrinterDC(HWND owner) {
    PrintFormat& f = PrintFormatStore.Working;
    // Without a new DC the names go back to those of the DC that stays.
    const char* keep[3] = {PrinterState.DeviceName, PrinterState.DriverName, PrinterState.PortName};
    if (PrinterState.PrinterDC)
        for (int k = 0; k < 3; ++k) keep[k] = PrinterState.DCNames[k];
    // One empty name is enough to replace all three, so device, driver and port always come from
    // the same printer.
    if (!f.Driver[0] || !f.Device[0] || !f.Output[0]) {
        char entry[128];
        // The default ",,," stands in for a missing entry and fails in SplitDeviceEntry at the
        // first empty name. Nothing has been changed by then, so this exit needs no restore.
        GetProfileString("windows", "device", ",,,", entry, sizeof entry);
        char names[3][80];
        if (!SplitDeviceEntry(entry, names)) {
            DebugPrintf("inierr(%s)", entry);
            BeepUnlessMuted();
            return 0;
        }
        std::snprintf(f.Device, sizeof f.Device, "%s", names[0]);
        std::snprintf(f.Driver, sizeof f.Driver, "%s", names[1]);
        std::snprintf(f.Output, sizeof f.Output, "%s", names[2]);
    }
    PrinterState.DeviceName = f.Device;
    PrinterState.DriverName = f.Driver;
    PrinterState.PortName = f.Output;
    auto restore = [&] {
        PrinterState.DeviceName = keep[0];
        PrinterState.DriverName = keep[1];
        PrinterState.PortName = keep[2];
    };
    ExtDeviceModeEntry entry = nullptr;
    HINSTANCE lib = LoadDriver(f.Driver, &entry);
    if (!lib) {
        restore();
        return 0;
    }
    HGLOBAL handle = 0;
    DEVMODE* dm = CurrentDevMode(owner, lib, entry, &handle);
    if (!dm) {
        FreeLibrary(lib);
        restore();
        return 0;
    }
    // A paper code is enough by itself, while without one both dimensions must be set. Code 0 with
    // width 1000 and length 0 therefore leaves the driver's own paper in place.
    if (f.PaperSize != 0 || (f.PaperWidth != 0 && f.PaperLength != 0)) {
        // Assigned, not added: the flags the driver set are dropped, and the paper fields are the
        // ones marked as valid.
        dm->dmFields = DM_PAPERSIZE;
        dm->dmPaperSize = f.PaperSize;
        // Custom paper is described by its dimensions, so these are flagged too: code 0 with 1000
        // by 1480 passes both numbers on. For a standard code they are zeroed and left unflagged,
        // and the code alone decides.
        if (f.PaperSize == 0 || f.PaperSize == DMPAPER_USER) {
            dm->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
            dm->dmPaperWidth = f.PaperWidth;
            dm->dmPaperLength = f.PaperLength;
        } else {
            dm->dmPaperWidth = dm->dmPaperLength = 0;
        }
    }
    // The saved settings get a copy of their own, because dm is freed at the end of this function.
    // If the copy cannot be made, the old saved settings stay.
    if (PrinterState.SavedDevMode) {
        DWORD size = GlobalSize(handle);
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        if (void* p = copy ? GlobalLock(copy) : nullptr) {
            std::memcpy(p, dm, size);
            GlobalUnlock(copy);
            ReplaceDevMode(copy);
        } else if (copy) {
            GlobalFree(copy);
        }
    }
    HDC dc = CreatePrintDC(dm);
    FreeDevMode(handle);
    FreeLibrary(lib);
    if (!dc) {
        restore();
        return 0;
    }
    // The old DC is deleted once the new one exists, so a failure above still leaves a DC to
    // measure with.
    if (PrinterState.PrinterDC) DeleteDC(PrinterState.PrinterDC);
    PrinterState.PrinterDC = dc;
    RememberDCNames();
    return 1;
}

void RememberDCNames() {
    const char* names[3] = {PrinterState.DeviceName, PrinterState.DriverName, PrinterState.PortName};
    for (int k = 0; k < 3; ++k) {
        // The names may already point into DCNames after a failed CreatePrinterDC, and formatting
        // a string onto itself is undefined, so each goes through a local copy. The order device,
        // driver, port must match the one CreatePrinterDC restores from.
        char copy[128];
        std::snprintf(copy, sizeof copy, "%s", names[k] ? names[k] : "");
        std::memcpy(PrinterState.DCNames[k], copy, sizeof copy);
    }
}

// Uses whatever names are current, so they must be set first. The caller owns the DC and deletes
// it.
HDC CreatePrintDC(const DEVMODE* devmode) {
    return CreateDC(PrinterState.DriverName, PrinterState.DeviceName, PrinterState.PortName, devmode);
}

HDC GetPrinterDC() { return PrinterState.PrinterDC; }

// Clearing the field also tells CreatePrinterDC that the remembered DC names no longer count.
void DeletePrinterDC() {
    if (PrinterState.PrinterDC) DeleteDC(PrinterState.PrinterDC);
    PrinterState.PrinterDC = 0;
}

// Writes the paper's name and size into the dialog and its size into PrinterState. A paper code
// the driver does not list leaves the text unchanged, yet the result is still 1; 0 means that the
// driver or its settings could not be had.
int ShowPaperInfo(HWND dialog) {
    ExtDeviceModeEntry entry = nullptr;
    HINSTANCE lib = LoadDriver(PrinterState.DriverName, &entry);
    if (!lib) return 0;
    HGLOBAL handle = 0;
    DEVMODE* dm = CurrentDevMode(dialog, lib, entry, &handle);
    if (!dm) {
        FreeLibrary(lib);
        return 0;
    }
    if (PrinterState.SavedDevMode) std::memcpy(dm, PrinterState.SavedDevMode, sizeof(DEVMODE));
    PrinterState.PaperWidth = dm->dmPaperWidth;
    PrinterState.PaperLength = dm->dmPaperLength;
    char text[128];
    // No paper code: the dimensions are shown directly, in tenths of a millimetre. 2100 by 2970
    // becomes "210.0 x 297.0".
    if (dm->dmPaperSize == 0) {
        unsigned w = unsigned(PrinterState.PaperWidth), l = unsigned(PrinterState.PaperLength);
        std::snprintf(text, sizeof text, "%u.%u x %u.%u", w / 10, w % 10, l / 10, l % 10);
        SetDlgItemText(dialog, IDC_PRINT_PAPER, text);
    } else if (auto caps = reinterpret_cast<DeviceCapsEntry>(
                   reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCE(91))))) {
        char device[128], port[128];
        std::snprintf(device, sizeof device, "%s", PrinterState.DeviceName ? PrinterState.DeviceName : "");
        std::snprintf(port, sizeof port, "%s", PrinterState.PortName ? PrinterState.PortName : "");
        // Without an output buffer the driver returns the number of papers. The error value, 0 and
        // counts of 1000 or more are refused before anything is allocated from the number.
        DWORD n = caps(device, port, DC_PAPERS, nullptr, nullptr);
        if (n != DWORD(-1) && n > 0 && n < 1000) {
            // The three lists run parallel: 2 bytes per code, 4 per size (width, then length) and
            // 64 per name, each with 100 spare bytes. Paper 2 has its size at sizes[4] and
            // sizes[5] and its name at offset 128.
            auto* codes = static_cast<uint16_t*>(std::calloc(1, n * 2 + 100));
            auto* sizes = static_cast<int16_t*>(std::calloc(1, n * 4 + 100));
            auto* names = static_cast<char*>(std::calloc(1, n * 64 + 100));
            if (!codes || !sizes || !names) {
                LOG_ERROR0();
            } else {
                caps(device, port, DC_PAPERS, reinterpret_cast<LPSTR>(codes), nullptr);
                DWORD i = 0;
                while (i < n && codes[i] != uint16_t(dm->dmPaperSize)) ++i;
                if (i < n) {
                    caps(device, port, DC_PAPERSIZE, reinterpret_cast<LPSTR>(sizes), nullptr);
                    caps(device, port, DC_PAPERNAMES, names, nullptr);
                    PrinterState.PaperWidth = sizes[2 * i];
                    PrinterState.PaperLength = sizes[2 * i + 1];
                    // A name that fills all 64 bytes comes without a terminator.
                    names[i * 64 + 63] = 0;
                    unsigned w = unsigned(PrinterState.PaperWidth), l = unsigned(PrinterState.PaperLength);
                    std::snprintf(text, sizeof text, "紙:%s (%u.%umm x %u.%umm)", names + i * 64, w / 10, w % 10,
                                  l / 10, l % 10);
                    SetDlgItemText(dialog, IDC_PRINT_PAPER, text);
                }
            }
            std::free(codes);
            std::free(sizes);
            std::free(names);
        }
    }
    FreeDevMode(handle);
    FreeLibrary(lib);
    return 1;
}

// Prints on a fresh DC instead of the shared printer DC. The orientation is changed in a private
// copy of the settings, so SavedDevMode keeps its own.
void PrintWithDeviceMode(Document* doc) {
    ExtDeviceModeEntry entry = nullptr;
    char file[160];
    std::snprintf(file, sizeof file, "%s.drv", PrinterState.DriverName ? PrinterState.DriverName : "");
    HINSTANCE lib = LoadLibrary(file);
    if (lib <= 32) {
        DebugPrintf("err LoadLib");
        return;
    }
    entry = reinterpret_cast<ExtDeviceModeEntry>(reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCE(90))));
    if (!entry) {
        DebugPrintf("err ExtDev");
        FreeLibrary(lib);
        return;
    }
    HGLOBAL handle = 0;
    DEVMODE* dm = CurrentDevMode(FrameWindow, lib, entry, &handle);
    // The settings are in global memory allocated here, not in the driver, so the library can go
    // before the print starts.
    FreeLibrary(lib);
    if (!dm) return;
    if (PrinterState.SavedDevMode) std::memcpy(dm, PrinterState.SavedDevMode, sizeof(DEVMODE));
    int16_t kept = dm->dmOrientation;
    dm->dmOrientation = CurrentPrintLayout.Orientation == 0 ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
    dm->dmFields |= DM_ORIENTATION;
    if (HDC dc = CreatePrintDC(dm)) {
        PrintJob(doc, dc, PrinterState.DeviceName);
        DeleteDC(dc);
    }
    // No page is drawn on this second DC; it is made with the orientation the settings had before
    // the job and deleted at once.
    dm->dmOrientation = kept;
    if (HDC dc = CreatePrintDC(dm)) DeleteDC(dc);
    FreeDevMode(handle);
}

void SetPrintDialogTitle(HWND dialog, const char* device) {
    SetWindowText(dialog, "印刷");
    SetProductCaption(dialog);
    char caption[256];
    // Reads the caption back as SetProductCaption left it. At most 199 characters are taken, which
    // leaves room in the buffer for the device name; a longer one is cut off.
    GetWindowText(dialog, caption, 200);
    size_t n = std::strlen(caption);
    std::snprintf(caption + n, sizeof caption - n, " (%s)", device ? device : "");
    SetWindowText(dialog, caption);
}

// Frees the DC before the settings and names it was made from; name pointers into the freed block
// are cleared by ReplaceDevNames.
void FreePrinterState() {
    DeletePrinterDC();
    ReplaceDevMode(0);
    ReplaceDevNames(0);
}
