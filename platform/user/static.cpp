// The STATIC class: text (left, centred, right, simple, without word wrap,
// with or without '&' prefixes), icons (named by the window text, or set with
// STM_SETICON), black, grey and white rectangles and frames.  With SS_NOTIFY
// a click and a double click are reported to the parent; without it the
// control is transparent to the mouse, as labels are.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "user/dialogctl.h"
#include "user/wm.h"

namespace plat::dlg {

namespace {

// Draws and runs a read-only label, icon or rectangle control whose look is picked by the low bits
// of its window style. Messages enter through StaticProc, which lets FontMessage take its own
// first, keeps icon handles in a map shared by creation, painting and the STM messages, and sends
// WM_PAINT to Paint. Text is not held here but read back from the window at each paint.
// RegisterStaticClass must have run before a window of the class can be created.
std::map<HWND, HICON>& Icons()
{
    static std::map<HWND, HICON> icons;
    return icons;
}

// The low four bits hold the kind; flags such as SS_NOPREFIX and SS_NOTIFY lie above them. Style
// 0x0181 thus gives 1, SS_CENTER.
unsigned KindOf(HWND hwnd) { return (unsigned)(GetWindowLong(hwnd, GWL_STYLE) & 0x0F); }

// A failed load or an empty name stores 0, dropping the earlier icon and leaving the control's
// size as it was.
void LoadIconOfText(HWND hwnd, LPCSTR text)
{
    HICON icon = 0;
    if (text && *text) {
        HINSTANCE instance = (HINSTANCE)GetWindowWord(hwnd, GWW_HINSTANCE);
        icon = LoadIcon(instance, text);
    }
    Icons()[hwnd] = icon;
    if (icon) {
        int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
        // SWP_NOMOVE makes the 0, 0 position ignored; only the size changes, with 32 as fallback
        // for a metric that is not positive.
        SetWindowPos(hwnd, 0, 0, 0, cx > 0 ? cx : 32, cy > 0 ? cy : 32, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Paint(HWND hwnd, HDC dc)
{
    RECT r;
    GetClientRect(hwnd, &r);
    unsigned kind = KindOf(hwnd);
    DWORD style = GetWindowLong(hwnd, GWL_STYLE);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
    switch (kind) {
    case SS_ICON: {
        HBRUSH back = ControlColor(hwnd, dc, CTLCOLOR_STATIC);
        FillRect(dc, &r, back);
        if (HICON icon = Icons()[hwnd]) DrawIcon(dc, 0, 0, icon);
        break;
    }
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        // The original's colours: window frame, background (desktop) and window.
        int index = (kind == SS_BLACKRECT || kind == SS_BLACKFRAME) ? COLOR_WINDOWFRAME
                    : (kind == SS_GRAYRECT || kind == SS_GRAYFRAME) ? COLOR_BACKGROUND
                                                                    : COLOR_WINDOW;
        HBRUSH b = CreateSolidBrush(GetSysColor(index));
        // Relies on the numeric order of the SS_ constants: the three filled kinds come before the
        // three frames.
        if (kind <= SS_WHITERECT) FillRect(dc, &r, b);
        else FrameRect(dc, &r, b);
        DeleteObject(b);
        break;
    }
    default: {
        HBRUSH back = ControlColor(hwnd, dc, CTLCOLOR_STATIC);
        // SS_SIMPLE skips the fill; its text is drawn in OPAQUE mode below, which paints the
        // background behind the characters.
        if (kind != SS_SIMPLE) FillRect(dc, &r, back);
        // The whole text, however long (a message box's may pass 1 KB).
        std::string buffer((size_t)std::max(0, GetWindowTextLength(hwnd)) + 1, '\0');
        int n = GetWindowText(hwnd, buffer.data(), (int)buffer.size());
        const char* text = buffer.c_str();
        UINT format = DT_EXPANDTABS;
        if (kind == SS_CENTER) format |= DT_CENTER | DT_WORDBREAK;
        else if (kind == SS_RIGHT) format |= DT_RIGHT | DT_WORDBREAK;
        else if (kind == SS_LEFT) format |= DT_LEFT | DT_WORDBREAK;
        else format |= DT_LEFT | DT_SINGLELINE;
        if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
        // Comes after ControlColor, so the grey replaces whatever text colour that call left in
        // the DC.
        if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        if (kind == SS_SIMPLE) SetBkMode(dc, OPAQUE);
        else SetBkMode(dc, TRANSPARENT);
        DrawText(dc, text, n, &r, format);
        break;
    }
    }
    SelectObject(dc, oldFont);
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT fontResult;
    if (FontMessage(hwnd, msg, wParam, lParam, &fontResult)) return fontResult;
    switch (msg) {
    case WM_CREATE:
        if (KindOf(hwnd) == SS_ICON) {
            const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
            LoadIconOfText(hwnd, cs ? cs->lpszName : nullptr);
        }
        return 0;
    case WM_NCDESTROY:
        // Handles are reused in time, so an entry left behind would give a later window this one's
        // icon.
        Icons().erase(hwnd);
        ForgetNotifyTarget(hwnd);
        break;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        if (!(GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY)) return HTTRANSPARENT;
        return HTCLIENT;
    case WM_LBUTTONDOWN:
        if (GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY) Notify(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY) Notify(hwnd, STN_DBLCLK);
        return 0;
    case WM_ERASEBKGND:
        // Claims the erase as done, because Paint lays down the background itself.
        return 1;
    case WM_PAINT:
        PaintWith(hwnd, Paint);
        return 0;
    case WM_SETTEXT: {
        // For an icon control the new text is only a resource name: it is looked up and never
        // reaches DefWindowProc to be stored.
        if (KindOf(hwnd) == SS_ICON) {
            LoadIconOfText(hwnd, (LPCSTR)lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    // The previous icon goes back to the sender and is not destroyed here; the control keeps its
    // size.
    case STM_SETICON: {
        HICON old = Icons()[hwnd];
        Icons()[hwnd] = (HICON)wParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return (LRESULT)old;
    }
    case STM_GETICON:
        return (LRESULT)Icons()[hwnd];
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterStaticClass() { RegisterControl("STATIC", StaticProc, IDC_ARROW); }

}  // namespace plat::dlg
