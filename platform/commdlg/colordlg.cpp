// ChooseColor: 48 basic colours and 16 custom colours as cells to click, and,
// when the dialog is fully open, the hue, saturation and luminance and the red,
// green and blue of the colour being
// made with a sample and "add to the custom colours".  A hook (CC_ENABLEHOOK)
// sees every message first and may answer it.
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "commdlg/cdlg.h"
#include "user/dialogctl.h"
#include "user/dialogtemplate.h"

namespace plat::cdlg {

namespace {

// The basic colours, eight columns by six rows, as the era's dialog had them.
const COLORREF basic[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

constexpr int cell = 12;        // dialog units of a colour cell with its gap
// The controls of the full part start at x = 120, beyond smallWidth, so the narrow dialog hides
// them just by being too small for them. A control moved left of 112 would show in both sizes.
constexpr int fullWidth = 230, smallWidth = 112, height = 150;

// The working state of one dialog. It lives on ChooseColor's stack for as long as the modal dialog
// runs, and the caller's record gets the results only after OK, so Cancel loses everything done
// here.
struct ColorDialog {
    CHOOSECOLOR* cc;
    COLORREF current;
    COLORREF custom[16];
    // The slot the next "add" overwrites. Clicking a custom cell moves it there, and each add
    // steps it on, from 15 back to 0.
    int nextCustom = 0;
    bool full = false;
    // True while the code itself writes the edit fields. Their EN_CHANGE would otherwise be taken
    // for typing and recompute the colour from rounded values: grey 128 has luminance 120, which
    // converts back to 127.
    bool settingEdits = false;
};

// Entries run from WM_INITDIALOG to WM_NCDESTROY. Keying by window lets a hook open a second
// colour dialog without the two sharing state.
std::map<HWND, ColorDialog*>& Open()
{
    static std::map<HWND, ColorDialog*> open;
    return open;
}

// Null for messages that arrive before WM_INITDIALOG has registered the dialog; ColorProc leaves
// those to the default handling.
ColorDialog* StateOf(HWND dialog)
{
    auto it = Open().find(dialog);
    return it == Open().end() ? nullptr : it->second;
}

// Ids outside both cell ranges, the sample COLOR_CURRENT among them, give the colour being made.
COLORREF CellColor(ColorDialog& d, int id)
{
    if (id >= COLOR_BOX1 && id < COLOR_BOX1 + 48) return basic[id - COLOR_BOX1];
    if (id >= COLOR_CUSTOM1 && id < COLOR_CUSTOM1 + 16) return d.custom[id - COLOR_CUSTOM1];
    return d.current;
}

// Hue, luminance and saturation on the dialog's scale: hue 0-239 round the
// circle from red, luminance and saturation 0-240.
constexpr int hlsMax = 240;

// Integer conversion, each division rounded to nearest except luminance, whose added 255 is half
// of 510. RGB(255, 0, 128) gives luminance 120, saturation 240 and hue 220.
void ToHls(COLORREF c, int* hue, int* lum, int* sat)
{
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    *lum = ((mx + mn) * hlsMax + 255) / 510;
    // Greys must leave here: d would be 0 and is a divisor below. Once the largest and smallest
    // component differ, mx + mn lies strictly between 0 and 510, so the saturation's divisors are
    // not zero either.
    if (mx == mn) {
        *sat = 0;
        *hue = 160;   // undefined for greys; the original shows 160
        return;
    }
    int d = mx - mn;
    *sat = *lum <= hlsMax / 2 ? (d * hlsMax + (mx + mn) / 2) / (mx + mn) : (d * hlsMax + (510 - mx - mn) / 2) / (510 - mx - mn);
    // How far each component lies below the largest, in steps of a sixth of the circle (0 to 40).
    // The largest one has 0.
    int rd = ((mx - r) * (hlsMax / 6) + d / 2) / d, gd = ((mx - g) * (hlsMax / 6) + d / 2) / d,
        bd = ((mx - b) * (hlsMax / 6) + d / 2) / d;
    // The largest component picks the third of the circle, the other two the offset within it. For
    // RGB(255, 0, 128) rd = 0, gd = 40 and bd = 20, so h = 20 - 40 = -20, which the wrap below
    // turns into 220.
    int h = r == mx ? bd - gd : g == mx ? hlsMax / 3 + rd - bd : 2 * hlsMax / 3 + gd - rd;
    *hue = ((h % hlsMax) + hlsMax) % hlsMax;
}

// One component's value at a place on the hue circle: rising from n1 to n2 over 0-39, n2 up to
// 119, falling back over 120-159, then n1. The hue is wrapped first because FromHls passes values
// up to 80 outside the circle on either side.
int HueToValue(int n1, int n2, int hue)
{
    hue = ((hue % hlsMax) + hlsMax) % hlsMax;
    if (hue < hlsMax / 6) return n1 + ((n2 - n1) * hue + hlsMax / 12) / (hlsMax / 6);
    if (hue < hlsMax / 2) return n2;
    if (hue < hlsMax * 2 / 3) return n1 + ((n2 - n1) * (hlsMax * 2 / 3 - hue) + hlsMax / 12) / (hlsMax / 6);
    return n1;
}

// The way back from ToHls. Hue 0, luminance 120, saturation 240 gives m2 = 240 and m1 = 0, hence
// RGB(255, 0, 0). Rounding both ways means a round trip may miss by a little, which is why the
// dialog keeps its colour as RGB and not as these three numbers.
COLORREF FromHls(int hue, int lum, int sat)
{
    if (sat == 0) {
        BYTE v = (BYTE)(lum * 255 / hlsMax);
        return RGB(v, v, v);
    }
    // m2 is the largest component and m1 the smallest, still on the 0-240 scale; the two formulas
    // are for the dark and the light half.
    int m2 = lum <= hlsMax / 2 ? (lum * (hlsMax + sat) + hlsMax / 2) / hlsMax : lum + sat - (lum * sat + hlsMax / 2) / hlsMax;
    int m1 = 2 * lum - m2;
    // Rescales to 0-255 with rounding; the clamp comes before the cast, which would otherwise wrap
    // a value just out of range. Red, green and blue are the same curve read a third of the circle
    // apart.
    auto v = [&](int h) { return (BYTE)std::clamp((HueToValue(m1, m2, h) * 255 + hlsMax / 2) / hlsMax, 0, 255); };
    return RGB(v(hue + hlsMax / 3), v(hue), v(hue - hlsMax / 3));
}

// Brings the whole dialog in line with d.current: the six number fields, the sample and the cells.
void ShowCurrent(HWND dialog, ColorDialog& d)
{
    d.settingEdits = true;
    int hue, lum, sat;
    ToHls(d.current, &hue, &lum, &sat);
    SetDlgItemInt(dialog, COLOR_HUE, (UINT)hue, FALSE);
    SetDlgItemInt(dialog, COLOR_SAT, (UINT)sat, FALSE);
    SetDlgItemInt(dialog, COLOR_LUM, (UINT)lum, FALSE);
    SetDlgItemInt(dialog, COLOR_RED, GetRValue(d.current), FALSE);
    SetDlgItemInt(dialog, COLOR_GREEN, GetGValue(d.current), FALSE);
    SetDlgItemInt(dialog, COLOR_BLUE, GetBValue(d.current), FALSE);
    d.settingEdits = false;
    InvalidateRect(GetDlgItem(dialog, COLOR_CURRENT), nullptr, TRUE);
    // Every cell is repainted, since the frame of the chosen one depends on the current colour:
    // the old cell has to lose it as the new one gains it.
    for (int i = 0; i < 48; ++i) InvalidateRect(GetDlgItem(dialog, COLOR_BOX1 + i), nullptr, TRUE);
    for (int i = 0; i < 16; ++i) InvalidateRect(GetDlgItem(dialog, COLOR_CUSTOM1 + i), nullptr, TRUE);
}

// Only the window's size changes; the controls of the full part exist from the start. The size
// goes from dialog units to pixels, then from client area to whole window, so caption and border
// do not eat into the controls' room.
void SetFull(HWND dialog, ColorDialog& d, bool full)
{
    d.full = full;
    RECT r{0, 0, full ? fullWidth : smallWidth, height};
    MapDialogRect(dialog, &r);
    RECT w{0, 0, r.right, r.bottom};
    AdjustWindowRect(&w, (DWORD)GetWindowLong(dialog, GWL_STYLE), FALSE);
    SetWindowPos(dialog, 0, 0, 0, w.right - w.left, w.bottom - w.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The button that opens the full part works only while there is something left to open and the
    // caller permits it.
    EnableWindow(GetDlgItem(dialog, COLOR_MIX), !full && !(d.cc->Flags & CC_PREVENTFULLOPEN));
}

// Zero means that no hook is there or that it left the message alone; the dialog then handles it
// itself.
UINT CallHook(HWND dialog, ColorDialog* d, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!d || !(d->cc->Flags & CC_ENABLEHOOK) || !d->cc->lpfnHook) return 0;
    return d->cc->lpfnHook(dialog, msg, wParam, lParam);
}

BOOL ColorProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        ColorDialog* d = (ColorDialog*)lParam;
        // Registered before anything else, so that messages sent by the calls below already find
        // the state.
        Open()[dialog] = d;
        ShowCurrent(dialog, *d);
        // CC_PREVENTFULLOPEN wins when the caller sets both flags.
        SetFull(dialog, *d, (d->cc->Flags & CC_FULLOPEN) && !(d->cc->Flags & CC_PREVENTFULLOPEN));
        if (!(d->cc->Flags & CC_SHOWHELP)) ShowWindow(GetDlgItem(dialog, pshHelp), SW_HIDE);
        // The hook gets the caller's CHOOSECOLOR in lParam, not the private ColorDialog that the
        // dialog was started with. It runs after the controls are filled, so it can change them.
        if (CallHook(dialog, d, msg, wParam, (LPARAM)d->cc)) return TRUE;
        return TRUE;
    }
    ColorDialog* d = StateOf(dialog);
    if (!d) return FALSE;
    // Handled ahead of the hook. Dropping the entry keeps a later window with the same handle from
    // finding a pointer into a finished ChooseColor.
    if (msg == WM_NCDESTROY) {
        Open().erase(dialog);
        return FALSE;
    }
    if (UINT r = CallHook(dialog, d, msg, wParam, lParam)) {
        // A hook's answer to WM_CTLCOLOR is a brush, handed on as it is.
        if (msg == WM_CTLCOLOR) return (BOOL)r;
        return TRUE;
    }
    switch (msg) {
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* di = (const DRAWITEMSTRUCT*)lParam;
        COLORREF c = CellColor(*d, (int)di->CtlID);
        RECT r = di->rcItem;
        HBRUSH frame = (HBRUSH)GetStockObject(BLACK_BRUSH);
        // Chosen is judged by colour, not by cell, so several cells can be framed at once: RGB(64,
        // 0, 64) stands twice among the basic ones. The sample is left out because it would match
        // every time.
        bool chosen = di->CtlID != COLOR_CURRENT && c == d->current;
        HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        FillRect(di->hDC, &r, back);
        DeleteObject(back);
        // The outer frame takes the full rectangle; the colour and its own frame are then drawn
        // two pixels further in, leaving a ring of window background between them.
        if (chosen) FrameRect(di->hDC, &r, frame);
        InflateRect(&r, -2, -2);
        HBRUSH b = CreateSolidBrush(c);
        FillRect(di->hDC, &r, b);
        DeleteObject(b);
        FrameRect(di->hDC, &r, frame);
        if (di->itemState & ODS_FOCUS) {
            RECT f = di->rcItem;
            DrawFocusRect(di->hDC, &f);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        // The 16-bit packing of WM_COMMAND: the control's id in wParam, the notification code in
        // the high word of lParam.
        int id = (int)LOWORD(wParam), code = (int16_t)HIWORD(lParam);
        if ((id >= COLOR_BOX1 && id < COLOR_BOX1 + 48) || (id >= COLOR_CUSTOM1 && id < COLOR_CUSTOM1 + 16)) {
            if (code == BN_CLICKED || code == BN_DOUBLECLICKED) {
                d->current = CellColor(*d, id);
                // This test relies on the custom ids lying above all the basic ones.
                if (id >= COLOR_CUSTOM1) d->nextCustom = id - COLOR_CUSTOM1;
                ShowCurrent(dialog, *d);
                // A double click picks and accepts. Going through a message instead of calling
                // EndDialog here lets the hook see the IDOK as well.
                if (code == BN_DOUBLECLICKED) SendMessage(dialog, WM_COMMAND, IDOK, 0);
            }
            return TRUE;
        }
        switch (id) {
        case COLOR_RED:
        case COLOR_GREEN:
        case COLOR_BLUE:
            if (code == EN_CHANGE && !d->settingEdits) {
                BOOL ok = FALSE;
                UINT v = GetDlgItemInt(dialog, id, &ok, FALSE);
                // An empty field or one that is no number changes nothing, so the user can clear
                // it and type anew. A number above 255 counts as 255 though the field keeps what
                // was typed.
                if (ok) {
                    v = v > 255 ? 255 : v;
                    BYTE r = GetRValue(d->current), g = GetGValue(d->current), b = GetBValue(d->current);
                    if (id == COLOR_RED) r = (BYTE)v;
                    else if (id == COLOR_GREEN) g = (BYTE)v;
                    else b = (BYTE)v;
                    d->current = RGB(r, g, b);
                    int hue, lum, sat;
                    ToHls(d->current, &hue, &lum, &sat);
                    // Only the other three fields are rewritten; touching the one being typed in
                    // would disturb the caret.
                    d->settingEdits = true;
                    SetDlgItemInt(dialog, COLOR_HUE, (UINT)hue, FALSE);
                    SetDlgItemInt(dialog, COLOR_SAT, (UINT)sat, FALSE);
                    SetDlgItemInt(dialog, COLOR_LUM, (UINT)lum, FALSE);
                    d->settingEdits = false;
                    InvalidateRect(GetDlgItem(dialog, COLOR_CURRENT), nullptr, TRUE);
                }
            }
            return TRUE;
        case COLOR_HUE:
        case COLOR_SAT:
        case COLOR_LUM:
            if (code == EN_CHANGE && !d->settingEdits) {
                BOOL okH = FALSE, okS = FALSE, okL = FALSE;
                int hue = (int)GetDlgItemInt(dialog, COLOR_HUE, &okH, FALSE);
                int sat = (int)GetDlgItemInt(dialog, COLOR_SAT, &okS, FALSE);
                int lum = (int)GetDlgItemInt(dialog, COLOR_LUM, &okL, FALSE);
                // The three make one colour together, so all must hold a number before any of them
                // takes effect.
                if (okH && okS && okL) {
                    // Hue stops at 239 because 240 is 0 again on the circle; the other two may
                    // reach 240. Note the order hue, luminance, saturation, unlike that of the
                    // fields.
                    d->current = FromHls(std::min(hue, hlsMax - 1), std::min(lum, hlsMax), std::min(sat, hlsMax));
                    d->settingEdits = true;
                    SetDlgItemInt(dialog, COLOR_RED, GetRValue(d->current), FALSE);
                    SetDlgItemInt(dialog, COLOR_GREEN, GetGValue(d->current), FALSE);
                    SetDlgItemInt(dialog, COLOR_BLUE, GetBValue(d->current), FALSE);
                    d->settingEdits = false;
                    InvalidateRect(GetDlgItem(dialog, COLOR_CURRENT), nullptr, TRUE);
                }
            }
            return TRUE;
        case COLOR_MIX:
            SetFull(dialog, *d, true);
            return TRUE;
        case COLOR_ADD:
            // Changes the dialog's copy only; the caller's array follows on OK.
            d->custom[d->nextCustom] = d->current;
            d->nextCustom = (d->nextCustom + 1) % 16;
            ShowCurrent(dialog, *d);
            return TRUE;
        case pshHelp:
            SendHelp(d->cc->hwndOwner, dialog, d->cc);
            return TRUE;
        case IDOK:
            // ChooseColor tells OK (1) from Cancel (0) by this value.
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

// Builds the template in memory for callers that bring none of their own. Controls are created,
// and so tabbed through, in the order written here.
std::vector<BYTE> ColorTemplate()
{
    TemplateWriter t;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    t.Begin(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 4, 8, fullWidth, height, "色の設定");
    t.Item(0x82, nullptr, "基本色(&B):", 0xFFFF, child | SS_LEFT, 4, 4, 100, 9);
    for (int i = 0; i < 48; ++i) {
        // Only the first cell is a tab stop and starts a group, so Tab passes the 48 cells as one
        // and the arrow keys move among them.
        DWORD s = child | BS_OWNERDRAW | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
        // Eight to a row: cell 13 is column 5 of row 1, at x = 6 + 60 = 66 and y = 14 + 10 = 24.
        t.Item(0x80, nullptr, "", (WORD)(COLOR_BOX1 + i), s, 6 + (i % 8) * cell, 14 + (i / 8) * (cell - 2), cell, cell - 2);
    }
    t.Item(0x82, nullptr, "作成した色(&C):", 0xFFFF, child | SS_LEFT, 4, 78, 100, 9);
    for (int i = 0; i < 16; ++i) {
        DWORD s = child | BS_OWNERDRAW | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
        t.Item(0x80, nullptr, "", (WORD)(COLOR_CUSTOM1 + i), s, 6 + (i % 8) * cell, 88 + (i / 8) * (cell - 2), cell, cell - 2);
    }
    t.Item(0x80, nullptr, "色の作成(&D) >>", COLOR_MIX, child | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 4, 112, 100, 14);
    t.Item(0x80, nullptr, "OK", IDOK, child | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 4, 132, 30, 14);
    t.Item(0x80, nullptr, "ｷｬﾝｾﾙ", IDCANCEL, child | WS_TABSTOP | BS_PUSHBUTTON, 38, 132, 34, 14);
    t.Item(0x80, nullptr, "ﾍﾙﾌﾟ(&H)", pshHelp, child | WS_TABSTOP | BS_PUSHBUTTON, 76, 132, 30, 14);
    // The part that the full dialog shows.
    t.Item(0x80, nullptr, "", COLOR_CURRENT, child | BS_OWNERDRAW | WS_DISABLED, 120, 14, 100, 50);
    t.Item(0x82, nullptr, "色合い(&E):", 0xFFFF, child | SS_RIGHT, 120, 74, 34, 9);
    t.Item(0x81, nullptr, "", COLOR_HUE, child | WS_BORDER | WS_TABSTOP | WS_GROUP, 156, 72, 20, 12);
    t.Item(0x82, nullptr, "鮮やかさ(&S):", 0xFFFF, child | SS_RIGHT, 120, 90, 34, 9);
    t.Item(0x81, nullptr, "", COLOR_SAT, child | WS_BORDER | WS_TABSTOP, 156, 88, 20, 12);
    t.Item(0x82, nullptr, "明るさ(&L):", 0xFFFF, child | SS_RIGHT, 120, 106, 34, 9);
    t.Item(0x81, nullptr, "", COLOR_LUM, child | WS_BORDER | WS_TABSTOP, 156, 104, 20, 12);
    t.Item(0x82, nullptr, "赤(&R):", 0xFFFF, child | SS_RIGHT, 178, 74, 22, 9);
    t.Item(0x81, nullptr, "", COLOR_RED, child | WS_BORDER | WS_TABSTOP | WS_GROUP, 202, 72, 20, 12);
    t.Item(0x82, nullptr, "緑(&G):", 0xFFFF, child | SS_RIGHT, 178, 90, 22, 9);
    t.Item(0x81, nullptr, "", COLOR_GREEN, child | WS_BORDER | WS_TABSTOP, 202, 88, 20, 12);
    t.Item(0x82, nullptr, "青(&U):", 0xFFFF, child | SS_RIGHT, 178, 106, 22, 9);
    t.Item(0x81, nullptr, "", COLOR_BLUE, child | WS_BORDER | WS_TABSTOP, 202, 104, 20, 12);
    t.Item(0x80, nullptr, "色の追加(&A)", COLOR_ADD, child | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 120, 132, 100, 14);
    return t.bytes;
}

}  // namespace

}  // namespace plat::cdlg

// Checks the record, copies the colours into a ColorDialog, runs the dialog modally and copies
// them back on OK. FALSE with error code 0 means that the user cancelled.
BOOL ChooseColor(CHOOSECOLOR* cc)
{
    using namespace plat::cdlg;
    SetError(0);
    if (!cc) {
        SetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (cc->lStructSize != sizeof(CHOOSECOLOR)) {
        SetError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    ColorDialog d{};
    d.cc = cc;
    // The top byte is dropped so that comparing with the basic colours, which have it 0, works
    // when cells are drawn.
    d.current = (cc->Flags & CC_RGBINIT) ? cc->rgbResult & 0xFFFFFF : RGB(0, 0, 0);
    for (int i = 0; i < 16; ++i) d.custom[i] = cc->lpCustColors ? cc->lpCustColors[i] & 0xFFFFFF : RGB(255, 255, 255);
    int result;
    if (cc->Flags & CC_ENABLETEMPLATE) {
        // Looked up beforehand so that a missing template is reported as such and not as a general
        // dialog failure.
        if (!FindResource((HINSTANCE)cc->hInstance, cc->lpTemplateName, RT_DIALOG)) {
            SetError(CDERR_FINDRESFAILURE);
            return FALSE;
        }
        result = DialogBoxParam((HINSTANCE)cc->hInstance, cc->lpTemplateName, cc->hwndOwner, ColorProc, (LPARAM)&d);
    } else {
        std::vector<BYTE> t = ColorTemplate();
        result = plat::dlg::RunTemplateModal(0, t.data(), t.size(), cc->hwndOwner, ColorProc, (LPARAM)&d, MSGF_DIALOGBOX);
    }
    if (result == -1) {
        SetError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    // On Cancel neither rgbResult nor the custom colours of the caller are touched.
    if (result != 1) return FALSE;
    cc->rgbResult = d.current;
    if (cc->lpCustColors)
        for (int i = 0; i < 16; ++i) cc->lpCustColors[i] = d.custom[i];
    return TRUE;
}
