// Shared by the dialog tests: the headless backend, a pump for modeless
// dialogs as a program's main loop would run it, and a dialog procedure that
// records the commands it receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win.h"
#include "plat/headless.h"
#include "data/resources/testids.h"

namespace dlgtest {

struct Command {
    int id;
    int code;
};

inline std::vector<Command>& Commands()
{
    static std::vector<Command> commands;
    return commands;
}

inline BOOL RecordingProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        Commands().push_back(Command{(int)LOWORD(wParam), (int)(int16_t)HIWORD(lParam)});
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, (int)LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

inline bool Received(int id, int code)
{
    for (const Command& c : Commands())
        if (c.id == id && c.code == code) return true;
    return false;
}

// Takes every queued message, handing it to the dialog first.
inline void Pump(HWND dialog)
{
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (!dialog || !IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

// The client point of a list box's item, for clicks.
inline POINT ItemPoint(HWND list, int index)
{
    RECT r;
    SendMessage(list, LB_GETITEMRECT, (WPARAM)index, (LPARAM)&r);
    return POINT{r.left + 4, (r.top + r.bottom) / 2};
}

// The window of a class whose title is text, or 0.
inline HWND FindShown(const char* className, const char* title = nullptr)
{
    for (const auto& w : plat::HeadlessListWindows()) {
        if (!w.visible || w.className != className) continue;
        if (!title || w.title == title) return w.hwnd;
    }
    return 0;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::HeadlessUse();
        plat::HeadlessSetModalCallback(nullptr);
        Commands().clear();
        // The test template's custom control.
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "VJTestClass";
        RegisterClass(&wc);
    }
    void TearDown() override
    {
        plat::HeadlessSetModalCallback(nullptr);
        for (HWND w : created) {
            if (IsWindow(w)) DestroyWindow(w);
        }
    }
    HWND Modeless(LPCSTR name, DLGPROC proc = RecordingProc, LPARAM param = 0)
    {
        HWND d = CreateDialogParam(0, name, 0, proc, param);
        if (d) {
            ShowWindow(d, SW_SHOW);
            Pump(d);
            created.push_back(d);
        }
        return d;
    }
    std::vector<HWND> created;
};

}  // namespace dlgtest
