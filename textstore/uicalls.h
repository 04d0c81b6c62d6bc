// Window-manager calls that the utility layer makes, bound weakly: until
// the window manager is linked into a program they do nothing and answer 0,
// so that the text store also runs (and is tested) without it.
#pragma once

#include "win.h"

BOOL ShowWindow(HWND hwnd, int cmd) __attribute__((weak));
HWND GetLastActivePopup(HWND owner) __attribute__((weak));
BOOL IsWindow(HWND hwnd) __attribute__((weak));
HWND FindWindow(LPCSTR className, LPCSTR title) __attribute__((weak));
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) __attribute__((weak));
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) __attribute__((weak));
LRESULT SendIMEMessageEx(HWND hwnd, LPARAM imeStruct) __attribute__((weak));
HDC GetDC(HWND hwnd) __attribute__((weak));
int ReleaseDC(HWND hwnd, HDC dc) __attribute__((weak));
int GetWindowText(HWND hwnd, LPSTR buffer, int size) __attribute__((weak));
BOOL SetWindowText(HWND hwnd, LPCSTR text) __attribute__((weak));
// Used only by the message dialog, which runs only under the dialog manager.
int GetDlgCtrlID(HWND hwnd) __attribute__((weak));
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) __attribute__((weak));
void SetDlgItemText(HWND dialog, int id, LPCSTR text) __attribute__((weak));
HWND GetDlgItem(HWND dialog, int id) __attribute__((weak));
BOOL GetWindowRect(HWND hwnd, LPRECT rect) __attribute__((weak));
void ScreenToClient(HWND hwnd, LPPOINT point) __attribute__((weak));
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) __attribute__((weak));
COLORREF GetSysColor(int index) __attribute__((weak));
void EndDialog(HWND dialog, int result) __attribute__((weak));
HWND SetFocus(HWND hwnd) __attribute__((weak));
HWND GetParent(HWND hwnd) __attribute__((weak));
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) __attribute__((weak));
int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) __attribute__((weak));
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc) __attribute__((weak));
ATOM RegisterClass(const WNDCLASS* wc) __attribute__((weak));
HICON LoadIcon(HINSTANCE instance, LPCSTR name) __attribute__((weak));
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) __attribute__((weak));
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) __attribute__((weak));

inline BOOL UiShowWindow(HWND h, int cmd) { return ShowWindow ? ShowWindow(h, cmd) : FALSE; }
inline HWND UiGetLastActivePopup(HWND h) { return GetLastActivePopup ? GetLastActivePopup(h) : h; }
inline BOOL UiIsWindow(HWND h) { return IsWindow ? IsWindow(h) : FALSE; }
inline HWND UiFindWindow(LPCSTR c, LPCSTR t) { return FindWindow ? FindWindow(c, t) : HWND(0); }
inline LRESULT UiSendMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return SendMessage ? SendMessage(h, m, w, l) : 0; }
inline BOOL UiPeekMessage(LPMSG msg, HWND h, UINT a, UINT b, UINT f) { return PeekMessage ? PeekMessage(msg, h, a, b, f) : FALSE; }
inline LRESULT UiSendIMEMessageEx(HWND h, LPARAM l) { return SendIMEMessageEx ? SendIMEMessageEx(h, l) : 0; }
inline HDC UiGetDC(HWND h) { return GetDC ? GetDC(h) : HDC(0); }
inline int UiReleaseDC(HWND h, HDC dc) { return ReleaseDC ? ReleaseDC(h, dc) : 0; }
inline int UiGetWindowText(HWND h, LPSTR b, int n)
{
    if (GetWindowText) return GetWindowText(h, b, n);
    if (n > 0) b[0] = 0;
    return 0;
}
inline BOOL UiSetWindowText(HWND h, LPCSTR t) { return SetWindowText ? SetWindowText(h, t) : FALSE; }
