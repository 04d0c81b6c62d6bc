// The extended edit control "VJExEdit": a copy of the system EDIT class
// whose behaviour follows from the control id modulo 100.
//   0-49 text; 50-69 unsigned number; 70-89 file or directory name (takes
//   dropped files); 90-98 letters; 99 signed number.
// Number and letter fields close the input method while they have the
// focus, refuse its result strings and take only their own characters
// among 32..127; control characters and bytes from 128 up always pass.
#include "shell/controls/exedit.h"

#include "textstore/trace.h"

[[maybe_unused]] static const char Version[] = "@(#)exedit.cpp version=1";

namespace {

WNDPROC EditProc = nullptr;
// Whether the input method was open when the last number or letter field
// got the focus.
int ImeWasOpen = 0;

int KindOf(HWND window) { return GetDlgCtrlID(window) % 100; }

bool ClosesIme(ExEditKind kind) { return kind == ExEditKind::Number || kind == ExEditKind::Letters || kind == ExEditKind::SignedNumber; }

bool Accepts(ExEditKind kind, unsigned c)
{
    if (c < 32 || c > 127) return true;
    bool digit = c >= '0' && c <= '9';
    switch (kind) {
    case ExEditKind::Number: return digit;
    case ExEditKind::Letters: return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    case ExEditKind::SignedNumber: return digit || c == '+' || c == '-';
    default: return true;
    }
}

LRESULT CALLBACK ExEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ExEditKind kind = ExEditKindOfId(KindOf(window));
    switch (message) {
    case WM_CREATE:
        if (kind == ExEditKind::FileName) DragAcceptFiles(window, TRUE);
        break;
    case WM_SIZE:
        SendMessage(window, WM_SETFONT, WPARAM(GetStockObject(SYSTEM_FIXED_FONT)), 0);
        break;
    case WM_SETFOCUS:
        if (ClosesIme(kind)) ImeWasOpen = ImeSetOpen(window, 0) ? 1 : 0;
        break;
    case WM_KILLFOCUS:
        if (ClosesIme(kind) && ImeWasOpen) {
            ImeWasOpen = 0;
            ImeSetOpen(window, 1);
        }
        break;
    case WM_CHAR:
        if (!Accepts(kind, unsigned(wParam & 0xFF))) return 0;
        break;
    case WM_DROPFILES: {
        HDROP drop = HDROP(wParam);
        if (DragQueryFile(drop, 0xFFFF, nullptr, 0) > 0) {
            char name[257] = "";
            DragQueryFile(drop, 0, name, 256);
            SetWindowText(window, name);
        }
        DragFinish(drop);
        return 0;
    }
    case WM_IME_REPORT:
        // The string of a finished conversion is thrown away where only
        // digits or letters belong.
        if (wParam == IR_STRING && ClosesIme(kind)) return 1;
        break;
    }
    return EditProc ? CallWindowProc(EditProc, window, message, wParam, lParam) : 0;
}

}  // namespace

ExEditKind ExEditKindOfId(int id)
{
    int n = id % 100;
    if (n < 0) n += 100;
    if (n < 50) return ExEditKind::Text;
    if (n < 70) return ExEditKind::Number;
    if (n < 90) return ExEditKind::FileName;
    if (n < 99) return ExEditKind::Letters;
    return ExEditKind::SignedNumber;
}

int RegisterExEdit(HINSTANCE instance, UINT extraStyle)
{
    WNDCLASS wc{};
    if (!GetClassInfo(0, "EDIT", &wc)) return 0;
    EditProc = wc.lpfnWndProc;
    wc.style |= extraStyle;
    wc.lpfnWndProc = ExEditProc;
    wc.hInstance = instance;
    wc.lpszClassName = "VJExEdit";
    // A class this program registered already (a second start in the same
    // process) serves as it is.
    WNDCLASS existing{};
    if (GetClassInfo(instance, "VJExEdit", &existing)) return 1;
    return RegisterClass(&wc) ? 1 : 0;
}
