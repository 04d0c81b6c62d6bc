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

// The poll of the open's own read leaves other keys queued (a Ctrl+End
// typed once the first page shows still runs afterwards) and takes an Esc
// only when it waits first.
TEST(IsEscapePressed, FirstKeyPollKeepsOtherKeys)
{
    plat::HeadlessUse();
    WNDCLASS client{};
    client.lpfnWndProc = ClientProc;
    client.lpszClassName = "EscTestClient2";
    RegisterClass(&client);
    WNDCLASS doc{};
    doc.lpfnWndProc = DefWindowProc;
    doc.lpszClassName = "EscTestDocument2";
    RegisterClass(&doc);
    HWND frame = CreateWindow("EscTestClient2", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    ActiveDocument = CreateWindow("EscTestDocument2", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, frame, 0, 0, nullptr);
    SetFocus(ActiveDocument);
    MdiClientWindow = frame;

    plat::HeadlessKey(VK_END);
    for (int i = 0; i < 3; i++) EXPECT_EQ(IsEscapeFirstKey(), 0);
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, ActiveDocument, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) << "the key was thrown away";
    EXPECT_EQ(msg.wParam, WPARAM(VK_END));
    while (PeekMessage(&msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {}
    plat::HeadlessKey(VK_ESCAPE);
    EXPECT_EQ(IsEscapeFirstKey(), 1);
    EXPECT_EQ(IsEscapeFirstKey(), 0);  // the Esc was taken

    MdiClientWindow = 0;
    DestroyWindow(frame);
    ActiveDocument = 0;
}
