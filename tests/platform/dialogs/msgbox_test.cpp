// The message box answered by keys, as a person would.
#include "platform/dialogs/dlgtest.h"

#include <algorithm>

#include "plat/beep.h"
#include "plat/drawlog.h"
#include "platform/gdi/surface.h"

using namespace dlgtest;

namespace {

// Opens message boxes under the headless backend and checks what they answer, show and disable.
// MessageBox returns only once the box is closed, so each test first sets a modal callback that
// acts as the person: it runs while the box is open, injects keys and reads windows. What it sees
// goes into locals captured by reference, which are checked after MessageBox returns. The callback
// can run more than once for one box, so some tests count its calls.
struct Case {
    UINT type;
    unsigned key;
    unsigned mods;
    int expect;
};

TEST_F(DialogTest, MessageBoxButtonSetsAnswerByKey)
{
    // Esc on a box with OK alone answers IDOK. Enter takes the default button, so MB_DEFBUTTON2 on
    // OK/Cancel gives IDCANCEL. A button's letter works with Alt or without it.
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
            // Only the first call sends the key, so a box it leaves open is not answered by a
            // repeat.
            if (calls++ == 0) plat::HeadlessKey(c.key, c.mods);
        });
        EXPECT_EQ(MessageBox(0, "一行目\n二行目", "確認", c.type), c.expect) << std::hex << c.type;
    }
}

TEST_F(DialogTest, MessageBoxWithoutCancelIgnoresEscAndShowsItsText)
{
    HWND frame = CreateWindow("STATIC", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
    // TearDown destroys the windows listed here, even when an assertion ends the test early.
    created.push_back(frame);
    std::vector<std::string> seen;
    int calls = 0;
    bool ownerDisabled = false;
    unsigned beeps = plat::BeepCount();
    // Esc must leave the Yes/No box open, which brings the second call; Enter then takes the
    // default, Yes. The count of 2 checked at the end covers both steps.
    plat::HeadlessSetModalCallback([&] {
        ++calls;
        if (calls == 1) {
            HWND box = GetActiveWindow();
            // Read while the box is open, because the frame is enabled again by the time
            // MessageBox returns.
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

// Every line of a box's text is drawn, whole and inside its control: a long
// line that wraps (a help file's long path; the blank before the path's end
// passes the first measure's width) and a text of more than 1 KB.
TEST_F(DialogTest, MessageBoxDrawsEveryLineOfItsTextWhole)
{
    std::string many;
    // Each piece has 12 Japanese characters of at least two bytes, so sixty pieces come to more
    // than 1440 bytes.
    for (int i = 0; i < 60; ++i) many += "項目 " + std::to_string(i) + " の値を確かめて下さい ";
    const std::string rows[] = {
        "ヘルプ ファイル /home/user/documents/manual/vj/hlp/VJWHELP2.HLP が見つかりません。",
        "ヘルプ ファイル /home/user/documents/manual/vj/help/VJWHELP2.HLP が見つかりません。",
        many,
    };
    for (const std::string& body : rows) {
        SCOPED_TRACE(body.substr(0, 60));
        std::string drawn;
        bool inside = true;
        plat::HeadlessSetModalCallback([&] {
            HWND box = GetActiveWindow();
            HWND text = GetDlgItem(box, 0xFFFF);
            plat::Surface* surface = nullptr;
            POINT origin;
            RECT visible;
            if (text && plat::UserWindowDrawArea(box, false, &surface, &origin, &visible)) {
                RECT client;
                GetClientRect(text, &client);
                plat::DrawLog* log = plat::DrawLogStart(surface);
                // RDW_UPDATENOW paints before the call returns, so the log is filled when the loop
                // reads it, and RDW_ALLCHILDREN brings in the text control.
                RedrawWindow(box, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                for (const plat::DrawRecord& r : log->records) {
                    if (r.kind != plat::DrawRecord::Text || r.window != text) continue;
                    drawn += r.text;
                    inside = inside && r.rect.bottom <= client.bottom && r.rect.right <= client.right;
                }
                plat::DrawLogStop(surface);
            }
            plat::HeadlessKey(VK_RETURN);
        });
        EXPECT_EQ(MessageBox(0, body.c_str(), "ヘルプ", MB_OK | MB_ICONEXCLAMATION), IDOK);
        // A blank where a line wraps need not be drawn, so blanks are dropped from both sides: "a
        // b" drawn as "a" and "b" compares as "ab".
        auto bare = [](std::string t) {
            t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
            return t;
        };
        EXPECT_EQ(bare(drawn), bare(body));
        EXPECT_TRUE(inside) << "a line is drawn past the text's control";
    }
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
    // No owner is passed, so it is MB_TASKMODAL that disables both windows.
    EXPECT_EQ(MessageBox(0, "text", nullptr, MB_OK | MB_TASKMODAL), IDOK);
    EXPECT_TRUE(bothDisabled);
    EXPECT_TRUE(IsWindowEnabled(a));
    EXPECT_TRUE(IsWindowEnabled(b));
}

TEST_F(DialogTest, UnansweredMessageBoxIsCancelled)
{
    // Nobody injects anything: the loop is cancelled as by Esc.
    plat::HeadlessSetModalCallback([] {});
    // The box has a Cancel button and OK as its default, so a cancelled loop can be told from an
    // Enter.
    EXPECT_EQ(MessageBox(0, "text", "caption", MB_OKCANCEL), IDCANCEL);
}

}  // namespace
