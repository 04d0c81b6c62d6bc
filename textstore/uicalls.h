// Calls of the dialog manager that the message boxes and the message
// dialog make, bound weakly: until the dialog manager is linked into a
// program, a box answers without showing and the message dialog is not
// run, so that the text store also runs (and is tested) without it.
#pragma once

#include "win.h"

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) __attribute__((weak));
int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) __attribute__((weak));
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) __attribute__((weak));
void SetDlgItemText(HWND dialog, int id, LPCSTR text) __attribute__((weak));
HWND GetDlgItem(HWND dialog, int id) __attribute__((weak));
void EndDialog(HWND dialog, int result) __attribute__((weak));
HICON LoadIcon(HINSTANCE instance, LPCSTR name) __attribute__((weak));
int GetDlgCtrlID(HWND hwnd) __attribute__((weak));

// Window-manager calls under the names other modules took while the window
// manager was not yet linked in; they now call it directly.
inline BOOL UiShowWindow(HWND h, int cmd) { return ShowWindow(h, cmd); }
inline HWND UiGetLastActivePopup(HWND h) { return GetLastActivePopup(h); }
inline BOOL UiIsWindow(HWND h) { return IsWindow(h); }
inline HWND UiFindWindow(LPCSTR c, LPCSTR t) { return FindWindow(c, t); }
inline LRESULT UiSendMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return SendMessage(h, m, w, l); }
inline BOOL UiPeekMessage(LPMSG msg, HWND h, UINT a, UINT b, UINT f) { return PeekMessage(msg, h, a, b, f); }
inline LRESULT UiSendIMEMessageEx(HWND h, LPARAM l) { return SendIMEMessageEx(h, l); }
inline HDC UiGetDC(HWND h) { return GetDC(h); }
inline int UiReleaseDC(HWND h, HDC dc) { return ReleaseDC(h, dc); }
inline int UiGetWindowText(HWND h, LPSTR b, int n) { return GetWindowText(h, b, n); }
inline BOOL UiSetWindowText(HWND h, LPCSTR t) { return SetWindowText(h, t); }
