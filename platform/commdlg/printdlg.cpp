// PrintDlg, the basic dialog: the default printer of WIN.INI ([windows]
// device= "name,driver,port"; the layer's default printer when none is set)
// as DEVNAMES in a global block, PD_RETURNDEFAULT without a dialog, the
// print dialog (range, pages, copies) and the setup dialog (printer,
// orientation and the driver's own settings), the chosen printer's device
// mode as hDevMode, and PD_RETURNDC / PD_RETURNIC.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "commdlg/cdlg.h"
#include "print/printers.h"
#include "user/dialogctl.h"
#include "user/dialogtemplate.h"

namespace plat::cdlg {

namespace {

// Runs the print and setup dialogs and hands the chosen printer back to the caller. PrintDlg
// gathers the known printers into a PrintDialog on its own stack, runs PrintProc modally on it,
// and turns the result into global blocks and, if asked, a DC. PrintProc writes range, pages and
// copies straight into the caller's PRINTDLG, while printer and device mode stay in the
// PrintDialog until the dialog has ended with OK. The settings button of the print dialog calls
// PrintDlg again on a copy of the structure, so two dialogs can be open at once.
struct Printer {
    std::string device, driver, port;
};

constexpr int printerList = cmb1;
// The two ids must be neighbours, because CheckRadioButton takes them as a range and clears
// whatever lies between them.
constexpr int portrait = rad1 + 8, landscape = rad1 + 9;

// Cuts at commas and strips spaces around each part. Empty parts are kept, so positions stay
// meaningful: "Laser, DRV,LPT1:" gives "Laser", "DRV", "LPT1:", while "a,,b" gives three parts and
// an empty string gives one empty part.
std::vector<std::string> Split(const std::string& s)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t c = s.find(',', start);
        std::string p = s.substr(start, c == std::string::npos ? std::string::npos : c - start);
        while (!p.empty() && p[0] == ' ') p.erase(0, 1);
        while (!p.empty() && p.back() == ' ') p.pop_back();
        parts.push_back(p);
        if (c == std::string::npos) break;
        start = c + 1;
    }
    return parts;
}

Printer DefaultPrinter()
{
    char buf[256];
    GetProfileString("windows", "device", "", buf, sizeof buf);
    std::vector<std::string> parts = Split(buf);
    // The entry counts when it has three parts with a name and a driver; the port may be empty.
    // "Laser,DRV," is taken, "Laser,DRV" falls through to the layer's default.
    if (parts.size() >= 3 && !parts[0].empty() && !parts[1].empty()) return Printer{parts[0], parts[1], parts[2]};
    plat::print::PrinterName p = plat::print::DefaultPrinter();
    return Printer{p.device, p.driver, p.port};
}

// Lays out the header and then driver, device and port, each zero-terminated, with offsets counted
// in bytes from the start of the block. With the 8-byte DEVNAMES, "DRV", "Laser" and "LPT1:" land
// at 8, 12 and 18 in a block of 24 bytes. The caller owns the returned handle; 0 means that no
// memory could be had or locked.
HGLOBAL MakeDevNames(const Printer& p, bool isDefault)
{
    size_t size = sizeof(DEVNAMES) + p.driver.size() + p.device.size() + p.port.size() + 3;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)size);
    char* b = h ? (char*)GlobalLock(h) : nullptr;
    if (!b) {
        if (h) GlobalFree(h);
        return 0;
    }
    DEVNAMES dn;
    dn.wDriverOffset = (WORD)sizeof(DEVNAMES);
    dn.wDeviceOffset = (WORD)(dn.wDriverOffset + p.driver.size() + 1);
    dn.wOutputOffset = (WORD)(dn.wDeviceOffset + p.device.size() + 1);
    dn.wDefault = isDefault ? DN_DEFAULTPRN : 0;
    std::memcpy(b, &dn, sizeof dn);
    std::memcpy(b + dn.wDriverOffset, p.driver.c_str(), p.driver.size() + 1);
    std::memcpy(b + dn.wDeviceOffset, p.device.c_str(), p.device.size() + 1);
    std::memcpy(b + dn.wOutputOffset, p.port.c_str(), p.port.size() + 1);
    GlobalUnlock(h);
    return h;
}

// Reads the three names back without changing or freeing the block. Returns false for a block too
// small for the header or one whose device name is empty.
bool ReadDevNames(HGLOBAL h, Printer* p)
{
    DWORD size = GlobalSize(h);
    const char* b = h ? (const char*)GlobalLock(h) : nullptr;
    if (!b || size < sizeof(DEVNAMES)) {
        if (b) GlobalUnlock(h);
        return false;
    }
    DEVNAMES dn;
    std::memcpy(&dn, b, sizeof dn);
    // Offsets come from the caller's block, so they are held to its size: in a 24-byte block
    // offset 18 reads at most 6 bytes, and offset 24 gives an empty string. strnlen stops at the
    // block's end when the terminator is missing.
    auto at = [&](WORD off) { return off < size ? std::string(b + off, strnlen(b + off, size - off)) : std::string(); };
    p->driver = at(dn.wDriverOffset);
    p->device = at(dn.wDeviceOffset);
    p->port = at(dn.wOutputOffset);
    GlobalUnlock(h);
    return !p->device.empty();
}

// The default printer, the layer's printers, then those of WIN.INI
// [devices] ("name=driver,port").
std::vector<Printer> Printers()
{
    // The default printer must stay at index 0. PrintDlg starts with that index chosen and marks
    // the result DN_DEFAULTPRN when it is still 0; it also means the list is never empty.
    std::vector<Printer> list{DefaultPrinter()};
    for (const plat::print::PrinterName& p : plat::print::Printers())
        if (p.device != list[0].device) list.push_back(Printer{p.device, p.driver, p.port});
    char keys[2048];
    // A null key asks for the names of all keys in the section, one zero-terminated string after
    // another, with an empty string at the end. The loop below steps from name to name by length
    // plus one.
    int n = GetProfileString("devices", nullptr, "", keys, sizeof keys);
    for (const char* k = keys; k < keys + n && *k; k += std::strlen(k) + 1) {
        char value[256];
        GetProfileString("devices", k, "", value, sizeof value);
        std::vector<std::string> parts = Split(value);
        bool known = false;
        for (const Printer& p : list) known = known || p.device == k;
        // The value needs a driver and a port field, and a device already listed keeps its earlier
        // entry. For "DRV,LPT1:,LPT2:" just the first port is used.
        if (parts.size() < 2 || parts[0].empty() || known) continue;
        list.push_back(Printer{k, parts[0], parts[1]});
    }
    return list;
}

// The state of one dialog run. It lives on PrintDlg's stack, and PrintProc reaches it by pointer,
// so it is valid just as long as the modal call lasts.
struct PrintDialog {
    PRINTDLG* pd;
    std::vector<Printer> printers;
    // Index into printers, also used as the position in the setup dialog's list box.
    int chosen = 0;
    bool landscape = false;
    DEVMODE dm{};          // the chosen printer's settings
    // False when the driver is not one of the layer's or gave no settings; dm is then not to be
    // used.
    bool hasMode = false;
};

// The driver's settings of a printer, the given ones merged in.
bool DriverMode(const Printer& p, const DEVMODE* given, DEVMODE* out)
{
    // Settings can be asked of the layer's own drivers alone; for another driver the printer is
    // offered without a device mode.
    if (!plat::print::IsLayerDriver(p.driver.c_str())) return false;
    DEVMODE in{};
    if (given) in = *given;
    // DM_COPY has the driver fill out, and DM_MODIFY is added when there are settings to merge.
    // Without DM_PROMPT no driver dialog appears.
    return plat::print::DriverExtDeviceMode(0, 0, out, (LPSTR)p.device.c_str(), (LPSTR)p.port.c_str(),
                                            given ? &in : nullptr, nullptr, DM_COPY | (given ? DM_MODIFY : 0)) == IDOK;
}

// Sets hasMode, dm and landscape together for the printer at chosen, so chosen must hold the new
// index before the call. It overwrites an orientation the user has picked.
void TakeMode(PrintDialog* d, const DEVMODE* given)
{
    d->hasMode = DriverMode(d->printers[(size_t)d->chosen], given, &d->dm);
    d->landscape = d->hasMode && d->dm.dmOrientation == DMORIENT_LANDSCAPE;
}

// The caller's device mode, when it is one for the chosen printer.
void TakeGivenMode(PrintDialog* d)
{
    DEVMODE given{};
    bool has = false;
    // The copy reads a whole DEVMODE, so a smaller block is treated as none given. The caller's
    // block is left as it was.
    if (d->pd->hDevMode && GlobalSize(d->pd->hDevMode) >= sizeof(DEVMODE)) {
        if (const void* b = GlobalLock(d->pd->hDevMode)) {
            std::memcpy(&given, b, sizeof given);
            GlobalUnlock(d->pd->hDevMode);
            has = true;
        }
    }
    TakeMode(d, has ? &given : nullptr);
}

// Finds the state that belongs to a dialog window. PrintProc adds the entry at WM_INITDIALOG and
// removes it at WM_NCDESTROY; a setup dialog opened from the print dialog has its own entry beside
// the first.
std::map<HWND, PrintDialog*>& Open()
{
    static std::map<HWND, PrintDialog*> open;
    return open;
}

// Picks the setup or the print hook by PD_PRINTSETUP and calls it when both its enable flag and
// its pointer are set. 0 means that the message is still to be handled.
UINT CallHook(HWND dialog, PrintDialog* d, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!d) return 0;
    bool setup = (d->pd->Flags & PD_PRINTSETUP) != 0;
    DWORD flag = setup ? PD_ENABLESETUPHOOK : PD_ENABLEPRINTHOOK;
    COMMDLGHOOKPROC hook = setup ? d->pd->lpfnSetupHook : d->pd->lpfnPrintHook;
    if (!(d->pd->Flags & flag) || !hook) return 0;
    return hook(dialog, msg, wParam, lParam);
}

// Dialog procedure of both dialogs, told apart by PD_PRINTSETUP. It ends the dialog with 1 for OK
// and 0 for cancel, which PrintDlg relies on.
BOOL PrintProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        PrintDialog* d = (PrintDialog*)lParam;
        Open()[dialog] = d;
        PRINTDLG* pd = d->pd;
        if (pd->Flags & PD_PRINTSETUP) {
            for (const Printer& p : d->printers) {
                std::string line = p.device + " (" + p.port + ")";
                // Lines go in by list order, since the selected position is later used as an index
                // into printers. The built-in template therefore leaves the box unsorted.
                SendDlgItemMessage(dialog, printerList, CB_ADDSTRING, 0, (LPARAM)line.c_str());
            }
            SendDlgItemMessage(dialog, printerList, CB_SETCURSEL, (WPARAM)d->chosen, 0);
            CheckRadioButton(dialog, portrait, landscape, d->landscape ? landscape : portrait);
            EnableWindow(GetDlgItem(dialog, psh2), d->hasMode);
        } else {
            std::string name = "プリンタ: " + d->printers[(size_t)d->chosen].device;
            SetDlgItemText(dialog, stc1, name.c_str());
            // With both flags set, the selection wins over the page range; with neither, all pages
            // are marked.
            int range = (pd->Flags & PD_SELECTION) ? rad2 : (pd->Flags & PD_PAGENUMS) ? rad3 : rad1;
            CheckRadioButton(dialog, rad1, rad3, range);
            EnableWindow(GetDlgItem(dialog, rad2), !(pd->Flags & PD_NOSELECTION));
            EnableWindow(GetDlgItem(dialog, rad3), !(pd->Flags & PD_NOPAGENUMS));
            SetDlgItemInt(dialog, edt1, pd->nFromPage, FALSE);
            SetDlgItemInt(dialog, edt2, pd->nToPage, FALSE);
            SetDlgItemInt(dialog, edt3, pd->nCopies ? pd->nCopies : 1, FALSE);
        }
        if (!(pd->Flags & PD_SHOWHELP)) ShowWindow(GetDlgItem(dialog, pshHelp), SW_HIDE);
        // The hook runs after the controls are filled, so it can change them. It gets the caller's
        // PRINTDLG in lParam, not the internal PrintDialog.
        if (CallHook(dialog, d, msg, wParam, (LPARAM)pd)) return TRUE;
        return TRUE;
    }
    auto it = Open().find(dialog);
    // Messages that arrive before WM_INITDIALOG have no state yet and are left to the default
    // handling.
    if (it == Open().end()) return FALSE;
    PrintDialog* d = it->second;
    if (msg == WM_NCDESTROY) {
        // The entry points into PrintDlg's stack and the window handle may be used again, so it
        // must not outlive the window.
        Open().erase(it);
        return FALSE;
    }
    if (CallHook(dialog, d, msg, wParam, lParam)) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    PRINTDLG* pd = d->pd;
    switch (LOWORD(wParam)) {
    case printerList:
        // The notification code sits in the high word of lParam in 16-bit message packing and of
        // wParam in 32-bit packing; both are accepted.
        if (HIWORD(lParam) == CBN_SELCHANGE || HIWORD(wParam) == CBN_SELCHANGE) {
            LRESULT i = SendDlgItemMessage(dialog, printerList, CB_GETCURSEL, 0, 0);
            // Picking the same printer again is ignored, as TakeMode would throw away settings
            // made in the driver's dialog. CB_ERR is negative and fails the first test.
            if (i >= 0 && (size_t)i < d->printers.size() && i != d->chosen) {
                d->chosen = (int)i;
                TakeMode(d, nullptr);
                CheckRadioButton(dialog, portrait, landscape, d->landscape ? landscape : portrait);
                EnableWindow(GetDlgItem(dialog, psh2), d->hasMode);
            }
        }
        return TRUE;
    case psh2: {
        // The driver's own settings dialog.
        if (!d->hasMode) return TRUE;
        const Printer& p = d->printers[(size_t)d->chosen];
        // The radio buttons may have changed since dm was filled, so the driver's dialog is first
        // given the orientation shown on screen.
        d->dm.dmOrientation = IsDlgButtonChecked(dialog, landscape) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        d->dm.dmFields |= DM_ORIENTATION;
        DEVMODE in = d->dm, out{};
        if (plat::print::DriverExtDeviceMode(dialog, 0, &out, (LPSTR)p.device.c_str(), (LPSTR)p.port.c_str(), &in,
                                             nullptr, DM_COPY | DM_MODIFY | DM_PROMPT) == IDOK) {
            // The driver writes to a separate out, so cancelling its dialog keeps the earlier
            // settings.
            d->dm = out;
            d->landscape = out.dmOrientation == DMORIENT_LANDSCAPE;
            CheckRadioButton(dialog, portrait, landscape, d->landscape ? landscape : portrait);
        }
        return TRUE;
    }
    case IDOK:
        if (pd->Flags & PD_PRINTSETUP) {
            LRESULT i = SendDlgItemMessage(dialog, printerList, CB_GETCURSEL, 0, 0);
            // Catches a selection whose change notice did not reach the case above, for example
            // because the hook took it.
            if (i >= 0 && (size_t)i < d->printers.size() && i != d->chosen) {
                d->chosen = (int)i;
                TakeMode(d, nullptr);
            }
            // Must come after TakeMode, which resets landscape to the driver's value; the user's
            // radio button has the last word.
            d->landscape = IsDlgButtonChecked(dialog, landscape) != 0;
            if (d->hasMode) {
                d->dm.dmOrientation = d->landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
                d->dm.dmFields |= DM_ORIENTATION;
            }
        } else {
            // Both range flags are cleared first, because neither being set stands for all pages.
            pd->Flags &= ~(DWORD)(PD_SELECTION | PD_PAGENUMS);
            if (IsDlgButtonChecked(dialog, rad2)) pd->Flags |= PD_SELECTION;
            if (IsDlgButtonChecked(dialog, rad3)) {
                BOOL ok1 = FALSE, ok2 = FALSE;
                UINT from = GetDlgItemInt(dialog, edt1, &ok1, FALSE), to = GetDlgItemInt(dialog, edt2, &ok2, FALSE);
                // With pages 1 to 10 allowed, 3 to 12 is refused for its end and 5 to 3 for its
                // order. An nMaxPage of 0 switches the limits off. Returning without EndDialog
                // keeps the dialog open for another try.
                if (!ok1 || !ok2 || from > to || (pd->nMaxPage && (from < pd->nMinPage || to > pd->nMaxPage))) {
                    char text[128];
                    std::snprintf(text, sizeof text, "%u から %u までのページ番号を入力してください。", pd->nMinPage, pd->nMaxPage);
                    MessageBox(dialog, text, "印刷", MB_OK | MB_ICONEXCLAMATION);
                    return TRUE;
                }
                pd->Flags |= PD_PAGENUMS;
                pd->nFromPage = from;
                pd->nToPage = to;
            }
            BOOL ok = FALSE;
            UINT copies = GetDlgItemInt(dialog, edt3, &ok, FALSE);
            // An empty, unreadable or zero count becomes one copy.
            pd->nCopies = ok && copies > 0 ? copies : 1;
        }
        EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    case pshHelp:
        SendHelp(pd->hwndOwner, dialog, pd);
        return TRUE;
    case psh1: {
        // The setup dialog from the print dialog.
        PRINTDLG setup = *pd;
        // The nested call is to show the setup dialog and return names, so the DC requests are
        // dropped, and the print hook with them. A setup hook or setup template of the caller
        // still applies.
        setup.Flags = (pd->Flags & ~(DWORD)(PD_RETURNDC | PD_RETURNIC | PD_ENABLEPRINTHOOK)) | PD_PRINTSETUP;
        setup.hwndOwner = dialog;
        // PrintDlg frees the hDevNames it replaces; with 0 here it makes a new block and leaves
        // the caller's names alone.
        setup.hDevNames = 0;
        if (PrintDlg(&setup) && setup.hDevNames) {
            Printer p;
            if (ReadDevNames(setup.hDevNames, &p)) {
                for (size_t i = 0; i < d->printers.size(); ++i)
                    if (d->printers[i].device == p.device) d->chosen = (int)i;
                std::string name = "プリンタ: " + p.device;
                SetDlgItemText(dialog, stc1, name.c_str());
            }
            // The block was made for the copy, so it is freed here once the name is read. After a
            // cancel the handle is still 0 and there is nothing to free.
            GlobalFree(setup.hDevNames);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Builds the dialog in memory for callers without a template of their own. The ids must match
// those PrintProc addresses; 0xFFFF marks labels and frames it never looks up.
std::vector<BYTE> PrintTemplate(bool setup)
{
    TemplateWriter t;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    if (setup) {
        t.Begin(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 30, 24, 200, 88, "プリンタの設定");
        t.Item(0x82, nullptr, "プリンタ(&P):", 0xFFFF, child | SS_LEFT, 6, 6, 120, 9);
        t.Item(0x85, nullptr, "", printerList, child | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 6, 16, 136, 60);
        t.Item(0x80, nullptr, "用紙の向き", 0xFFFF, child | BS_GROUPBOX, 6, 34, 136, 44);
        t.Item(0x80, nullptr, "縦(&O)", portrait, child | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 14, 46, 100, 12);
        t.Item(0x80, nullptr, "横(&L)", landscape, child | BS_AUTORADIOBUTTON, 14, 60, 100, 12);
        t.Item(0x80, nullptr, "ｵﾌﾟｼｮﾝ(&E)...", psh2, child | WS_TABSTOP | BS_PUSHBUTTON, 148, 60, 46, 14);
    } else {
        t.Begin(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 30, 24, 200, 112, "印刷");
        t.Item(0x82, nullptr, "", stc1, child | SS_LEFT | SS_NOPREFIX, 6, 6, 136, 9);
        t.Item(0x80, nullptr, "印刷範囲", 0xFFFF, child | BS_GROUPBOX, 6, 18, 136, 60);
        // WS_GROUP here opens the radio group and the one on edt1 closes it, so the order of these
        // items decides which buttons exclude one another.
        t.Item(0x80, nullptr, "すべて(&A)", rad1, child | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 14, 30, 100, 12);
        t.Item(0x80, nullptr, "選択した部分(&S)", rad2, child | BS_AUTORADIOBUTTON, 14, 44, 100, 12);
        t.Item(0x80, nullptr, "ページ指定(&G)", rad3, child | BS_AUTORADIOBUTTON, 14, 58, 56, 12);
        t.Item(0x81, nullptr, "", edt1, child | WS_BORDER | WS_TABSTOP | WS_GROUP, 72, 58, 24, 12);
        t.Item(0x81, nullptr, "", edt2, child | WS_BORDER | WS_TABSTOP, 104, 58, 24, 12);
        t.Item(0x82, nullptr, "部数(&C):", 0xFFFF, child | SS_LEFT, 6, 86, 40, 9);
        t.Item(0x81, nullptr, "", edt3, child | WS_BORDER | WS_TABSTOP, 48, 84, 24, 12);
        t.Item(0x80, nullptr, "設定(&E)...", psh1, child | WS_TABSTOP | BS_PUSHBUTTON, 148, 60, 46, 14);
    }
    t.Item(0x80, nullptr, "OK", IDOK, child | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 148, 6, 46, 14);
    t.Item(0x80, nullptr, "ｷｬﾝｾﾙ", IDCANCEL, child | WS_TABSTOP | BS_PUSHBUTTON, 148, 24, 46, 14);
    t.Item(0x80, nullptr, "ﾍﾙﾌﾟ(&H)", pshHelp, child | WS_TABSTOP | BS_PUSHBUTTON, 148, 42, 46, 14);
    return t.bytes;
}

}  // namespace

}  // namespace plat::cdlg

// Each failure records an error code before returning FALSE, while cancelling records none of its
// own. On success hDevNames, and hDevMode when the driver gave settings, are global blocks the
// caller must free.
BOOL PrintDlg(PRINTDLG* pd)
{
    using namespace plat::cdlg;
    SetError(0);
    if (!pd) {
        SetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (pd->lStructSize != sizeof(PRINTDLG)) {
        SetError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    PrintDialog d;
    d.pd = pd;
    d.printers = Printers();
    if (pd->Flags & PD_RETURNDEFAULT) {
        // The default is returned in new blocks, so a caller passing handles along with this flag
        // is refused.
        if (pd->hDevMode || pd->hDevNames) {
            SetError(PDERR_RETDEFFAILURE);
            return FALSE;
        }
    } else {
        Printer given;
        // Printers are matched by device name; one that is not in the list leaves the default
        // chosen. This has to precede TakeGivenMode, which asks the driver of the chosen printer.
        if (pd->hDevNames && ReadDevNames(pd->hDevNames, &given)) {
            for (size_t i = 0; i < d.printers.size(); ++i)
                if (d.printers[i].device == given.device) d.chosen = (int)i;
        }
        TakeGivenMode(&d);
        bool setup = (pd->Flags & PD_PRINTSETUP) != 0;
        int result;
        DWORD templateFlag = setup ? PD_ENABLESETUPTEMPLATE : PD_ENABLEPRINTTEMPLATE;
        LPCSTR name = setup ? pd->lpSetupTemplateName : pd->lpPrintTemplateName;
        if (pd->Flags & templateFlag) {
            // Checked ahead so that a missing template gets its own error instead of the general
            // dialog failure.
            if (!FindResource(pd->hInstance, name, RT_DIALOG)) {
                SetError(CDERR_FINDRESFAILURE);
                return FALSE;
            }
            result = DialogBoxParam(pd->hInstance, name, pd->hwndOwner, PrintProc, (LPARAM)&d);
        } else {
            std::vector<BYTE> t = PrintTemplate(setup);
            result = plat::dlg::RunTemplateModal(0, t.data(), t.size(), pd->hwndOwner, PrintProc, (LPARAM)&d, MSGF_DIALOGBOX);
        }
        if (result == -1) {
            SetError(CDERR_DIALOGFAILURE);
            return FALSE;
        }
        // Anything but 1 is a cancel, and the caller's handles are not replaced.
        if (result != 1) return FALSE;
    }
    // No dialog has run to fill the device mode, so the default printer's settings are fetched
    // now.
    if (pd->Flags & PD_RETURNDEFAULT) TakeMode(&d, nullptr);
    const Printer& p = d.printers[(size_t)d.chosen];
    HGLOBAL names = MakeDevNames(p, d.chosen == 0);
    if (!names) {
        SetError(CDERR_MEMALLOCFAILURE);
        return FALSE;
    }
    // The old block goes after its successor exists, so running out of memory leaves the caller's
    // handle usable.
    if (pd->hDevNames) GlobalFree(pd->hDevNames);
    pd->hDevNames = names;
    if (d.hasMode) {
        HGLOBAL mode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODE));
        // The same order holds here, but failure is no error: the old hDevMode stays and the call
        // goes on.
        if (void* b = mode ? GlobalLock(mode) : nullptr) {
            std::memcpy(b, &d.dm, sizeof(DEVMODE));
            GlobalUnlock(mode);
            if (pd->hDevMode) GlobalFree(pd->hDevMode);
            pd->hDevMode = mode;
        } else if (mode) {
            GlobalFree(mode);
        }
    }
    pd->hDC = 0;
    const DEVMODE* mode = d.hasMode ? &d.dm : nullptr;
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
        // PD_RETURNDC wins when both flags are set. A null mode leaves the settings to the driver.
        // If creation fails, the new hDevNames and hDevMode are already in place and stay there.
        pd->hDC = (pd->Flags & PD_RETURNDC) ? CreateDC(p.driver.c_str(), p.device.c_str(), p.port.c_str(), mode)
                                            : CreateIC(p.driver.c_str(), p.device.c_str(), p.port.c_str(), mode);
        if (!pd->hDC) {
            SetError(PDERR_CREATEICFAILURE);
            return FALSE;
        }
    }
    return TRUE;
}
