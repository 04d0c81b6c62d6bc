// Window-manager calls whose implementation is still to come: each fails
// plainly, so that code above the layer links and its logic can be tested.
#include "win.h"

BOOL OpenClipboard(HWND) { return FALSE; }
BOOL CloseClipboard() { return FALSE; }
HANDLE GetClipboardData(UINT) { return 0; }
HWND FindWindow(LPCSTR, LPCSTR) { return 0; }
HDC GetDC(HWND) { return 0; }
int ReleaseDC(HWND, HDC) { return 0; }
HWND GetLastActivePopup(HWND hwnd) { return hwnd; }
int GetWindowText(HWND, LPSTR buffer, int size) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
}
BOOL IsWindow(HWND) { return FALSE; }
HCURSOR LoadCursor(HINSTANCE, LPCSTR) { return 0; }
HCURSOR SetCursor(HCURSOR) { return 0; }
BOOL PeekMessage(MSG*, HWND, UINT, UINT, UINT) { return FALSE; }
LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
BOOL SetWindowText(HWND, LPCSTR) { return FALSE; }
BOOL ShowWindow(HWND, int) { return FALSE; }
LRESULT SendIMEMessageEx(HWND, LPARAM) { return 0; }
// A 1024 x 768 screen until the backends report theirs; other metrics 0.
int GetSystemMetrics(int index) { return index == SM_CXSCREEN ? 1024 : index == SM_CYSCREEN ? 768 : 0; }
