// The layer's printers as the rest of it calls them.  The driver itself
// (the PDF printer through cairo, the CUPS queues) is a library of its own,
// libvjprint.so in the directory of the layer's library, loaded the first
// time a printer is asked for: a run that prints nothing loads neither
// cairo nor CUPS.  Without the library there are no printers.
#include "kernel/kernelint.h"
#include "print/printers.h"

#include <strings.h>

#include <cctype>
#include <string>

namespace plat::print {

namespace {

const PrintDriver* Driver() {
    static const PrintDriver* const driver = kern::FromLayerLibrary<const PrintDriver>("libvjprint.so", "VjPrintDriver");
    return driver;
}

}  // namespace

DriverKind KindOfDriver(const char* name) {
    std::string s = name ? name : "";
    if (s.size() > 4 && strcasecmp(s.c_str() + s.size() - 4, ".drv") == 0)
        s.resize(s.size() - 4);
    size_t slash = s.find_last_of("/\\");
    if (slash != std::string::npos)
        s.erase(0, slash + 1);
    for (char& c : s)
        c = char(tolower(static_cast<unsigned char>(c)));
    if (s == "vjpdf")
        return DriverKind::Pdf;
    if (s == "vjcups")
        return DriverKind::Cups;
    return DriverKind::None;
}

bool IsLayerDriver(const char* name) { return KindOfDriver(name) != DriverKind::None; }

std::string DeviceEntry(const PrinterName& p) { return p.device + "," + p.driver + "," + p.port; }

std::vector<PrinterName> Printers() {
    const PrintDriver* d = Driver();
    return d ? d->printers() : std::vector<PrinterName>{};
}

PrinterName DefaultPrinter() {
    const PrintDriver* d = Driver();
    return d ? d->defaultPrinter() : PrinterName{};
}

int DriverExtDeviceMode(HWND owner, HINSTANCE driver, LPDEVMODE out, LPSTR device, LPSTR port, LPDEVMODE in,
                        LPSTR profile, UINT mode) {
    const PrintDriver* d = Driver();
    return d ? d->extDeviceMode(owner, driver, out, device, port, in, profile, mode) : -1;
}

DWORD DriverDeviceCapabilities(LPSTR device, LPSTR port, UINT capability, LPSTR out, LPDEVMODE devmode) {
    const PrintDriver* d = Driver();
    return d ? d->deviceCapabilities(device, port, capability, out, devmode) : DWORD(-1);
}

}  // namespace plat::print

using namespace plat::print;

namespace plat {

HDC PrinterCreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODE* devmode) {
    if (!IsLayerDriver(driver))
        return 0;
    const PrintDriver* d = Driver();
    return d ? d->createDC(driver, device, port, devmode) : 0;
}

// A printer DC exists only when the driver made it: the calls on one find
// the driver loaded.
void PrinterDCDeleted(void* record) {
    if (const PrintDriver* d = Driver())
        d->dcDeleted(record);
}

std::string DefaultDeviceEntry() {
    PrinterName p = DefaultPrinter();
    return p.device.empty() ? std::string() : DeviceEntry(p);
}

FARPROC DriverEntry(const char* library, unsigned ordinal) {
    if (!IsLayerDriver(library))
        return nullptr;
    if (ordinal == 90)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&DriverExtDeviceMode));
    if (ordinal == 91)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&DriverDeviceCapabilities));
    return nullptr;
}

bool PrinterTextRun(void* record) {
    const PrintDriver* d = Driver();
    return d && d->textRun(record);
}

void PrinterGlyph(void* record, const PrintedGlyph& glyph) {
    if (const PrintDriver* d = Driver())
        d->glyph(record, glyph);
}

}  // namespace plat

int SetAbortProc(HDC dc, ABORTPROC proc) {
    const PrintDriver* d = Driver();
    return d ? d->setAbortProc(dc, proc) : SP_ERROR;
}

int StartDoc(HDC dc, const DOCINFO* info) {
    const PrintDriver* d = Driver();
    return d ? d->startDoc(dc, info) : SP_ERROR;
}

int StartPage(HDC dc) {
    const PrintDriver* d = Driver();
    return d ? d->startPage(dc) : SP_ERROR;
}

int EndPage(HDC dc) {
    const PrintDriver* d = Driver();
    return d ? d->endPage(dc) : SP_ERROR;
}

int EndDoc(HDC dc) {
    const PrintDriver* d = Driver();
    return d ? d->endDoc(dc) : SP_ERROR;
}

int AbortDoc(HDC dc) {
    const PrintDriver* d = Driver();
    return d ? d->abortDoc(dc) : SP_ERROR;
}

int Escape(HDC dc, int escape, int count, LPCSTR in, void* out) {
    const PrintDriver* d = Driver();
    return d ? d->escape(dc, escape, count, in, out) : 0;
}
