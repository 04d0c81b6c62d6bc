// MessageBox: a dialog built at run time from the text, the icon and the
// button set of its type, run by the dialog manager's modal loop.
//
// The text is wrapped to at most about half the screen's width and may hold
// line breaks; the box is as wide as its text or its buttons need.  The
// default button is the one MB_DEFBUTTONn names.  Esc and the close box give
// IDCANCEL when there is a Cancel button and IDOK for a box with only OK;
// otherwise they do nothing.  A task-modal box (MB_TASKMODAL, or
// MB_SYSTEMMODAL) disables every top-level window of the program while it is
// up, not only its owner.
#include <algorithm>
#include <string>
#include <vector>

#include "user/dialogctl.h"
#include "user/dialogtemplate.h"

namespace plat::dlg {

namespace {

struct ButtonDef {
    int id;
    const char* text;
};

// The button sets of MB_OK .. MB_RETRYCANCEL, with the texts of the era.
const std::vector<ButtonDef> buttonSets[] = {
    {{IDOK, "OK"}},
    {{IDOK, "OK"}, {IDCANCEL, "ｷｬﾝｾﾙ"}},
    {{IDABORT, "中止(&A)"}, {IDRETRY, "再試行(&R)"}, {IDIGNORE, "無視(&I)"}},
    {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}, {IDCANCEL, "ｷｬﾝｾﾙ"}},
    {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}},
    {{IDRETRY, "再試行(&R)"}, {IDCANCEL, "ｷｬﾝｾﾙ"}},
};

constexpr int textId = 0xFFFF;
constexpr int iconId = 0xFFFE;

struct BoxInfo {
    UINT type;
    int defaultId;
    bool hasCancel;
};

BOOL BoxProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        const BoxInfo* info = (const BoxInfo*)lParam;
        SetWindowLong(dialog, DWL_USER, (LONG)info->type);
        if (!info->hasCancel && (info->type & MB_TYPEMASK) != MB_OK) {
            // No way to cancel: the close box is of no use.
            if (HMENU menu = GetSystemMenu(dialog, FALSE)) EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        }
        if (!(info->type & MB_NOFOCUS)) {
            if (HWND def = GetDlgItem(dialog, info->defaultId)) SetFocus(def);
        }
        return FALSE;
    }
    case WM_COMMAND: {
        int id = (int)LOWORD(wParam);
        UINT type = (UINT)GetWindowLong(dialog, DWL_USER);
        if (id == IDCANCEL && !GetDlgItem(dialog, IDCANCEL)) {
            if ((type & MB_TYPEMASK) == MB_OK) EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (id >= IDOK && id <= IDNO && GetDlgItem(dialog, id)) EndDialog(dialog, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

struct Disabled {
    std::vector<HWND> windows;
    HWND box;
};

BOOL DisableTopLevel(HWND hwnd, LPARAM lParam)
{
    Disabled* d = (Disabled*)lParam;
    if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
        EnableWindow(hwnd, FALSE);
        d->windows.push_back(hwnd);
    }
    return TRUE;
}

}  // namespace

}  // namespace plat::dlg

using namespace plat::dlg;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    UINT buttons = type & MB_TYPEMASK;
    if (buttons > MB_RETRYCANCEL) buttons = MB_OK;
    const std::vector<ButtonDef>& set = buttonSets[buttons];
    UINT icon = type & MB_ICONMASK;
    int iconResource = icon == MB_ICONHAND ? 32513 : icon == MB_ICONQUESTION ? 32514 : icon == MB_ICONEXCLAMATION ? 32515
                     : icon == MB_ICONASTERISK ? 32516 : 0;
    std::string body = text ? text : "";
    if (!caption) caption = "エラー";

    // Measure in pixels with the system font, then lay out in dialog units
    // (rounded up).  The text is wrapped again at the width the text control
    // will have in pixels, and its height taken from that: lines broken at
    // the first measure's width can break differently at the control's
    // (a blank at a line's end does not count in its width), and a line
    // more than measured would be cut off.
    DWORD base = GetDialogBaseUnits();
    int bx = std::max(1, (int)LOWORD(base)), by = std::max(1, (int)HIWORD(base));
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int screenW = GetSystemMetrics(SM_CXSCREEN);
    const UINT measure = DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;
    RECT tr{0, 0, std::max(200, screenW / 2), 0};
    DrawText(dc, body.c_str(), (int)body.size(), &tr, measure);
    int textW = ((tr.right - tr.left) * 4 + bx - 1) / bx + 2;
    RECT shown{0, 0, textW * bx / 4, 0};
    DrawText(dc, body.c_str(), (int)body.size(), &shown, measure);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    int textH = std::max(8, (int)(((shown.bottom - shown.top) * 8 + by - 1) / by) + 1);
    const int margin = 8, buttonW = 44, buttonH = 14, gap = 6, iconSize = 32 * 4 / bx, iconH = 32 * 8 / by;
    int textX = margin + (iconResource ? iconSize + margin : 0);
    int contentH = std::max(textH, iconResource ? iconH : 0);
    int buttonsW = (int)set.size() * buttonW + ((int)set.size() - 1) * gap;
    int width = std::max(textX + textW + margin, buttonsW + 2 * margin);
    int height = margin + contentH + margin + buttonH + margin;

    plat::TemplateWriter t;
    DWORD style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    if (type & MB_SYSTEMMODAL) style |= DS_SYSMODAL;
    t.Begin(style, 0, 0, width, height, caption);
    if (iconResource) {
        std::string name = "#" + std::to_string(iconResource);
        t.Item(0x82, nullptr, name.c_str(), iconId, WS_CHILD | WS_VISIBLE | SS_ICON, margin, margin, 0, 0);
    }
    t.Item(0x82, nullptr, body.c_str(), textId, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP, textX,
           margin + (contentH - textH) / 2, textW, textH);
    int defIndex = std::min((int)((type & MB_DEFMASK) >> 8), (int)set.size() - 1);
    int x = (width - buttonsW) / 2;
    BoxInfo info{type, set[defIndex].id, false};
    for (size_t i = 0; i < set.size(); ++i) {
        DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ((int)i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        if (i == 0) bs |= WS_GROUP;
        t.Item(0x80, nullptr, set[i].text, (WORD)set[i].id, bs, x, height - margin - buttonH, buttonW, buttonH);
        if (set[i].id == IDCANCEL) info.hasCancel = true;
        x += buttonW + gap;
    }

    // Centred on the screen (DS_ABSALIGN would take the position as given).
    int pxW = width * bx / 4, pxH = height * by / 8;
    int screenH = GetSystemMetrics(SM_CYSCREEN);
    int cx = std::max(0, (screenW - pxW) / 2) * 4 / bx, cy = std::max(0, (screenH - pxH) / 2) * 8 / by;
    t.bytes[5] = (BYTE)(cx & 0xFF);
    t.bytes[6] = (BYTE)(cx >> 8);
    t.bytes[7] = (BYTE)(cy & 0xFF);
    t.bytes[8] = (BYTE)(cy >> 8);
    t.bytes[0] |= DS_ABSALIGN;

    if (icon) MessageBeep(icon);
    Disabled disabled;
    bool taskModal = (type & (MB_TASKMODAL | MB_SYSTEMMODAL)) != 0 || owner == 0;
    if (taskModal && (type & (MB_TASKMODAL | MB_SYSTEMMODAL))) EnumWindows(DisableTopLevel, (LPARAM)&disabled);
    int result = RunTemplateModal(0, t.bytes.data(), t.bytes.size(), owner, BoxProc, (LPARAM)&info, MSGF_MESSAGEBOX);
    for (HWND w : disabled.windows) {
        if (IsWindow(w)) EnableWindow(w, TRUE);
    }
    if (result == -1) return 0;
    return result;
}
