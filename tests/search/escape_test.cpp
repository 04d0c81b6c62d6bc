// The Esc poll reads the key messages of the active document window.
#include <gtest/gtest.h>

#include "plat/headless.h"
#include "search/services.h"
#include "shell/services.h"
#include "win.h"

namespace {

HWND ActiveDocument = 0;

LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MDIGETACTIVE) return LRESULT(ActiveDocument);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

TEST(IsEscapePressed, EscOfTheActiveDocumentWindow)
{
    plat::HeadlessUse();
    WNDCLASS client{};
    client.lpfnWndProc = ClientProc;
    client.lpszClassName = "EscTestClient";
    RegisterClass(&client);
    WNDCLASS doc{};
    doc.lpfnWndProc = DefWindowProc;
    doc.lpszClassName = "EscTestDocument";
    RegisterClass(&doc);
    HWND frame = CreateWindow("EscTestClient", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    ActiveDocument = CreateWindow("EscTestDocument", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, frame, 0, 0, nullptr);
    SetFocus(ActiveDocument);
    MdiClientWindow = frame;

    EXPECT_EQ(IsEscapePressed(), 0);
    plat::HeadlessKey('A');
    EXPECT_EQ(IsEscapePressed(), 0);
    plat::HeadlessKey(VK_ESCAPE);
    EXPECT_EQ(IsEscapePressed(), 1);
    EXPECT_EQ(IsEscapePressed(), 0);  // the key was taken from the queue

    MdiClientWindow = 0;
    DestroyWindow(frame);
    ActiveDocument = 0;
}
