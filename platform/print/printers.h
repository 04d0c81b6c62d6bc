// The layer's printers as the common dialogs and the profile see them.
#pragma once

#include <string>
#include <vector>

#include "gdi/surface.h"
#include "win.h"

namespace plat::print {

struct PrinterName {
    std::string device, driver, port;
};

// "PDF" first, then every CUPS queue.
std::vector<PrinterName> Printers();
// The default printer: the CUPS default queue, else "PDF".
PrinterName DefaultPrinter();
// WIN.INI's form of a printer: "device,driver,port".
std::string DeviceEntry(const PrinterName& p);

// The driver entries behind ordinals 90 and 91 of "vjpdf.drv" and
// "vjcups.drv".
int DriverExtDeviceMode(HWND owner, HINSTANCE driver, LPDEVMODE out, LPSTR device, LPSTR port, LPDEVMODE in,
                        LPSTR profile, UINT mode);
DWORD DriverDeviceCapabilities(LPSTR device, LPSTR port, UINT capability, LPSTR out, LPDEVMODE devmode);

// A driver name as the layer knows it ("vjpdf" or "vjcups", with or
// without ".drv", any case); false for any other.
bool IsLayerDriver(const char* name);
enum class DriverKind { None, Pdf, Cups };
DriverKind KindOfDriver(const char* name);

// What the printer driver library (libvjprint.so, beside the layer's own
// library, with cairo and CUPS behind it) gives: its function
// VjPrintDriver answers this table.  The layer loads it when a printer is
// first asked for, so that a run that prints nothing loads neither.
struct PrintDriver {
    std::vector<PrinterName> (*printers)();
    PrinterName (*defaultPrinter)();
    int (*extDeviceMode)(HWND owner, HINSTANCE driver, LPDEVMODE out, LPSTR device, LPSTR port, LPDEVMODE in,
                         LPSTR profile, UINT mode);
    DWORD (*deviceCapabilities)(LPSTR device, LPSTR port, UINT capability, LPSTR out, LPDEVMODE devmode);
    HDC (*createDC)(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODE* devmode);
    void (*dcDeleted)(void* record);
    bool (*textRun)(void* record);
    void (*glyph)(void* record, const plat::PrintedGlyph& glyph);
    int (*setAbortProc)(HDC dc, ABORTPROC proc);
    int (*startDoc)(HDC dc, const DOCINFO* info);
    int (*startPage)(HDC dc);
    int (*endPage)(HDC dc);
    int (*endDoc)(HDC dc);
    int (*abortDoc)(HDC dc);
    int (*escape)(HDC dc, int escape, int count, LPCSTR in, void* out);
};

}  // namespace plat::print

namespace plat {
// Asked by GDI: a printer DC for these names, 0 when there is no such
// printer; and told when one is deleted.
HDC PrinterCreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODE* devmode) __attribute__((weak));
void PrinterDCDeleted(void* record) __attribute__((weak));
// Asked by the profile: WIN.INI's [windows] device= when the file has none.
std::string DefaultDeviceEntry() __attribute__((weak));
// Asked by the module loader: the entry of a layer driver by ordinal.
FARPROC DriverEntry(const char* library, unsigned ordinal) __attribute__((weak));
}  // namespace plat
