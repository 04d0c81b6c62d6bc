// The message box answered by keys, as a person would.
#include "platform/dialogs/dlgtest.h"

#include "plat/beep.h"
#include "plat/drawlog.h"

using namespace dlgtest;

namespace {

struct Case {
    UINT type;
    unsigned key;
    unsigned mods;
    int expect;
};

TEST_F(DialogTest, MessageBoxButtonSetsAnswerByKey)
{
    const Case rows[] = {
        {MB_OK, VK_RETURN, 0, IDOK},
        {MB_OK, VK_ESCAPE, 0, IDOK},
        {MB_OKCANCEL, VK_ESCAPE, 0, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, VK_RETURN, 0, IDCANCEL},
        {MB_YESNO, 'N', plat::ModAlt, IDNO},
        {MB_YESNO, 'Y', 0, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, VK_RETURN, 0, IDCANCEL},
        {MB_ABORTRETRYIGNORE, 'I', 0, IDIGNORE},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, VK_RETURN, 0, IDRETRY},
        {MB_RETRYCANCEL, VK_ESCAPE, 0, IDCANCEL},
    };
    for (const Case& c : rows) {
        int calls = 0;
        plat::HeadlessSetModalCallback([&] {
            if (calls++ == 0) plat::HeadlessKey(c.key, c.mods);
        });
        EXPECT_EQ(MessageBox(0, "一行目\n二行目", "確認", c.type), c.expect) << std::hex << c.type;
    }
}

TEST_F(DialogTest, MessageBoxWithoutCancelIgnoresEscAndShowsItsText)
{
    HWND frame = CreateWindow("STATIC", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
    created.push_back(frame);
    std::vector<std::string> seen;
    int calls = 0;
    bool ownerDisabled = false;
    unsigned beeps = plat::BeepCount();
    plat::HeadlessSetModalCallback([&] {
        ++calls;
        if (calls == 1) {
            HWND box = GetActiveWindow();
            ownerDisabled = !IsWindowEnabled(frame);
            char caption[64];
            GetWindowText(box, caption, sizeof caption);
            seen.push_back(caption);
            // For a person to look at: the box as it is shown.
            UpdateWindow(box);
            plat::HeadlessWritePng(box, VJ_BIN_DIR "/message-box.png");
            HWND text = GetDlgItem(box, 0xFFFF);
            char body[64];
            GetWindowText(text, body, sizeof body);
            seen.push_back(body);
            plat::HeadlessKey(VK_ESCAPE);   // YES/NO: nothing happens
        } else if (calls == 2) {
            plat::HeadlessKey(VK_RETURN);
        }
    });
    EXPECT_EQ(MessageBox(frame, "保存しますか?\r\n変更があります", "ＶＪ : 保存の確認", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "ＶＪ : 保存の確認");
    EXPECT_EQ(seen[1], "保存しますか?\r\n変更があります");
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_GT(plat::BeepCount(), beeps);
}

TEST_F(DialogTest, TaskModalBoxDisablesEveryTopLevelWindow)
{
    HWND a = CreateWindow("STATIC", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
    HWND b = CreateWindow("STATIC", "b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
    created.push_back(a);
    created.push_back(b);
    bool bothDisabled = false;
    plat::HeadlessSetModalCallback([&] {
        bothDisabled = !IsWindowEnabled(a) && !IsWindowEnabled(b);
        plat::HeadlessKey(VK_RETURN);
    });
    EXPECT_EQ(MessageBox(0, "text", nullptr, MB_OK | MB_TASKMODAL), IDOK);
    EXPECT_TRUE(bothDisabled);
    EXPECT_TRUE(IsWindowEnabled(a));
    EXPECT_TRUE(IsWindowEnabled(b));
}

TEST_F(DialogTest, UnansweredMessageBoxIsCancelled)
{
    // Nobody injects anything: the loop is cancelled as by Esc.
    plat::HeadlessSetModalCallback([] {});
    EXPECT_EQ(MessageBox(0, "text", "caption", MB_OKCANCEL), IDCANCEL);
}

}  // namespace
