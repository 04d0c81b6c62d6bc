// A window class for tests that records the messages it gets, and a pump.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "plat/headless.h"
#include "win.h"

namespace wmtest {

struct Entry {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Entry>& Log() {
    static std::vector<Entry> log;
    return log;
}

// Messages that every window gets in bulk and that tests rarely look at.
inline bool Noise(UINT m) {
    return m == WM_NCHITTEST || m == WM_SETCURSOR || m == WM_GETMINMAXINFO || m == WM_NCCALCSIZE ||
           m == WM_WINDOWPOSCHANGING || m == WM_WINDOWPOSCHANGED || m == WM_NCPAINT || m == WM_ERASEBKGND ||
           m == WM_GETTEXT || m == WM_GETTEXTLENGTH || m == WM_CTLCOLOR || m == WM_MOUSEMOVE ||
           m == WM_NCMOUSEMOVE;
}

// A hook a test may set to answer messages itself (return true when handled).
typedef bool (*Answer)(HWND, UINT, WPARAM, LPARAM, LRESULT*);
inline Answer& TestAnswer() {
    static Answer a = nullptr;
    return a;
}

inline LRESULT LogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Entry{hwnd, msg, wParam, lParam});
    LRESULT r;
    if (TestAnswer() && TestAnswer()(hwnd, msg, wParam, lParam, &r))
        return r;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline void RegisterLogClass(const char* name = "LogWindow", UINT style = CS_DBLCLKS) {
    WNDCLASS wc = {};
    wc.style = style;
    wc.lpfnWndProc = LogProc;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    RegisterClass(&wc);
}

// The interesting messages of the log since the last Clear, as their numbers.
inline std::vector<UINT> Messages(HWND only = 0) {
    std::vector<UINT> out;
    for (const Entry& e : Log())
        if (!Noise(e.msg) && (!only || e.hwnd == only))
            out.push_back(e.msg);
    return out;
}

inline std::vector<Entry> Entries(UINT msg) {
    std::vector<Entry> out;
    for (const Entry& e : Log())
        if (e.msg == msg)
            out.push_back(e);
    return out;
}

inline void Clear() { Log().clear(); }

// Dispatches everything waiting; returns the number of messages handled.
inline int Pump() {
    MSG m;
    int n = 0;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE) && n < 10000) {
        TranslateMessage(&m);
        DispatchMessage(&m);
        ++n;
    }
    return n;
}

struct Fixture : ::testing::Test {
    void SetUp() override {
        plat::HeadlessUse();
        RegisterLogClass();
        Clear();
        TestAnswer() = nullptr;
    }
    void TearDown() override {
        TestAnswer() = nullptr;
        plat::HeadlessUse();
    }
};

}  // namespace wmtest
