// Tooltips of the bar buttons.
#include "display/tooltip.h"

#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "display/barwindow.h"
#include "display/colors.h"
#include "display/font.h"
#include "editing/commands.h"
#include "editing/keys.h"
#include "editing/mouse.h"
#include "textstore/settings.h"

#include "shell/services.h"

// Bars ask for a tip by item position, and a request measures, fills and places one hidden popup
// that ToolTipTimer reveals after the configured wait and hides again later. LastX and LastY tell
// a repeated request from a new one, while RequestTime and Pending carry it from ShowToolTipAt to
// the timer. STATICPROC subclasses the popup to paint it and clears the shared state when it is
// destroyed.
[[maybe_unused]] static const char Version[] = "@(#)tooltip.cpp version=2";

static HWND ToolTipWindow;
static WNDPROC StaticOriginal;
static int LastX = -1, LastY = -1;
static uint32_t RequestTime;
// 1 until the wait has passed, even when the tip was shown at once.
static int Pending;
static uint32_t HideTime;
// Where the pointer stood at the last hide request; until it moves, new requests are dropped.
static POINT HiddenAtCursor{-1, -1};
static HWND TipBar;
static int Placing;  // the module moves or shows the popup itself

static void ShowNow()
{
    Placing = 1;
    ShowWindow(ToolTipWindow, SW_SHOWNA);
    UpdateWindow(ToolTipWindow);
    Placing = 0;
}

LRESULT CALLBACK STATICPROC(HWND tip, UINT message, WPARAM wParam, LPARAM lParam);

static int TipsOff() { return (CommonSettings.VJMODE2 & VJMODE2_NO_TOOLTIPS) != 0; }

HWND GetToolTipWindow() { return ToolTipWindow; }

static void Hide(uint32_t now)
{
    if (ToolTipWindow && IsWindowVisible(ToolTipWindow)) {
        ShowWindow(ToolTipWindow, SW_HIDE);
        HideTime = now;
    }
}

void ShowToolTip(LPARAM record)
{
    const BarHoverRecord* r = reinterpret_cast<const BarHoverRecord*>(record);
    if (!r) ShowToolTipAt(0, -1, -1, nullptr, 0);
    else ShowToolTipAt(r->Bar, r->X, r->Y, r->ToolTip, r->Id);
}

void ShowToolTipAt(HWND bar, int x, int y, const char* text, uint16_t id)
{
    if (TipsOff()) return;
    uint32_t now = GetTickCount();
    if (GetActiveWindow() != FrameWindow) text = nullptr;
    if (text && text[0] == 1) text++;
    if (text && !text[0]) text = nullptr;
    int keyX = text ? x : -1, keyY = text ? y : -1;
    // A hide has the key (-1, -1), so repeated hides and repeated requests for the same item both
    // end here.
    if (keyX == LastX && keyY == LastY) return;
    if (!text) {
        LastX = LastY = -1;
        if (ToolTipWindow) {
            Pending = 0;
            Hide(now);
            RequestTime = 0;
            GetCursorPos(&HiddenAtCursor);
        }
        return;
    }
    POINT cursor;
    GetCursorPos(&cursor);
    if (cursor.x == HiddenAtCursor.x && cursor.y == HiddenAtCursor.y) {
        RequestTime = 0;
        return;
    }
    // Stored after the pointer check, so a dropped request is not taken for a repeat once the
    // pointer moves.
    LastX = keyX;
    LastY = keyY;
    char tip[256];
    char keys[170] = "";
    int16_t row = id >= FIRST_MACRO_COMMAND_ID ? int16_t(id) : CommandRowFromId(id);
    if (id && row >= 0) {
        CommandKeysForRow(row, keys, 100);
        size_t n = std::strlen(keys);
        while (n && keys[n - 1] == ' ') keys[--n] = 0;
    }
    if (keys[0]) std::snprintf(tip, sizeof tip, "%s(%s)", text, keys);
    else std::snprintf(tip, sizeof tip, "%s", text);
    StrTruncateDbcs(tip, 255);

    if (!ToolTipWindow) {
        ToolTipWindow = CreateWindow("static", tip, WS_POPUP | WS_BORDER | SS_CENTER, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, FrameWindow, 0, hInstance, nullptr);
        if (!ToolTipWindow) return;
        StaticOriginal = WNDPROC(SetWindowLongPtr(ToolTipWindow, GWL_WNDPROC, LONG_PTR(STATICPROC)));
    } else {
        SetWindowText(ToolTipWindow, tip);
    }
    HDC dc = GetDC(FrameWindow);
    // STATICPROC paints with the same font, so the size measured here fits the painted text.
    HGDIOBJ old = SelectObject(dc, BarFont ? HGDIOBJ(BarFont) : GetStockObject(SYSTEM_FONT));
    SIZE size{0, 0};
    GetTextExtentPoint(dc, tip, int(std::strlen(tip)), &size);
    SelectObject(dc, old);
    ReleaseDC(FrameWindow, dc);

    int wasVisible = IsWindowVisible(ToolTipWindow);
    ShowWindow(ToolTipWindow, SW_HIDE);
    POINT origin{0, 0};
    if (bar) ClientToScreen(bar, &origin);
    int px = origin.x + x;
    int py = origin.y + y - size.cy - 2;
    // No room above the item, so the tip goes below the pointer: with origin.y 0, y = 10 and a
    // text 16 high, py is -8.
    if (py < 0) py = cursor.y + 25;
    int screen = GetSystemMetrics(SM_CXSCREEN);
    if (px + size.cx > screen) px = screen - size.cx < 0 ? 0 : screen - size.cx;
    // SetWindowPos sends WM_MOVE, which STATICPROC answers by hiding the popup unless Placing is
    // set.
    Placing = 1;
    SetWindowPos(ToolTipWindow, 0, px, py - 2, size.cx + 10, size.cy + 4,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    Placing = 0;
    // The wait is skipped if a tip was visible, was hidden under 300 ms ago, or an earlier request
    // has been pending for over 700 ms. Hidden at 10000 and asked for at 10200, it shows at once.
    if (wasVisible || (HideTime && now - HideTime < 300) || (Pending && RequestTime && now - RequestTime > 700))
        ShowNow();
    RequestTime = now ? now : 1;  // 0 means no request
    TipBar = bar;
    Pending = 1;
}

void ToolTipTimer(uint32_t now)
{
    if (TipsOff()) return;
    if (!IsMousePointerShown()) {
        Hide(now);
        // LastX and LastY stay, so the same item gets no new tip until a hide or a request for
        // another place comes in between.
        RequestTime = 0;
        return;
    }
    if (!RequestTime) return;
    uint32_t wait = CommonSettings.ToolTipWaitTime;
    if (wait > 9999) wait = 9999;
    // With a wait of 500, a request at 10000 is revealed by the first step after 10500 and hidden
    // by the first one after 13500.
    if (Pending && ToolTipWindow && now > RequestTime + wait) {
        if (!IsWindowVisible(ToolTipWindow)) {
            ShowNow();
        }
        Pending = 0;
    } else if (now > RequestTime + wait + 3000) {
        Hide(now);
        RequestTime = 0;
        LastX = LastY = -1;
    } else {
        POINT cursor;
        GetCursorPos(&cursor);
        HWND under = WindowFromPoint(cursor);
        if (TipBar && under && under != TipBar) {
            Hide(now);
            // Clearing RequestTime also cancels a tip not yet revealed, as the step returns early
            // without one.
            RequestTime = 0;
            LastX = LastY = -1;
        }
    }
}

LRESULT CALLBACK STATICPROC(HWND tip, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOVE:
        if (!Placing) ShowWindow(tip, SW_HIDE);
        return 0;
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole client area, so erasing first would just add flicker.
        return 1;
    case WM_NCDESTROY:
        // Gone with its frame: a new frame starts without a tip.
        ToolTipWindow = 0;
        LastX = LastY = -1;
        RequestTime = HideTime = 0;
        Pending = 0;
        HiddenAtCursor = POINT{-1, -1};
        TipBar = 0;
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(tip, &ps);
        COLORREF text = RGB(0, 0, 0), back = RGB(255, 255, 225);
        GetTooltipColors(&text, &back);
        RECT client;
        GetClientRect(tip, &client);
        HBRUSH brush = CreateSolidBrush(back);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        char buffer[256];
        int n = GetWindowText(tip, buffer, sizeof buffer);
        HGDIOBJ old = SelectObject(dc, BarFont ? HGDIOBJ(BarFont) : GetStockObject(SYSTEM_FONT));
        SetTextColor(dc, text);
        SetBkColor(dc, back);
        TextOut(dc, 3, 1, buffer, n);
        SelectObject(dc, old);
        EndPaint(tip, &ps);
        return 0;
    }
    }
    return CallWindowProc(StaticOriginal, tip, message, wParam, lParam);
}
