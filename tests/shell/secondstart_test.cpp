// Command strings of other programs in the running editor: a command by its
// name (with or without "IDM_"), a list dialog that agrees to be cancelled
// first, a modal box that does not, and the default document of a second
// start that handed nothing over, and files handed over during a box.
#include "shellfixture.h"

#include "shell/messages.h"
#include "shell/secondstart.h"
#include "textstore/history.h"

using shelltest::WriteFile;

namespace {

class RemoteTest : public ShellTest {
protected:
    int Documents() { return CountDocumentWindows(); }
    void Remote(const char* text)
    {
        SendMessage(FrameWindow, WM_REMOTE_COMMAND, 0, LPARAM(text));
        Pump();
    }
};

TEST_F(RemoteTest, CommandStringsRunCommands)
{
    DefaultFiles();
    ASSERT_EQ(Start({}), INIT_RUN);
    const int before = Documents();
    Remote("IDM_FileNew");
    EXPECT_EQ(Documents(), before + 1);
    Remote("FileNew");
    EXPECT_EQ(Documents(), before + 2);
    Remote("IDM_NoSuchCommand");
    Remote("");
    EXPECT_EQ(Documents(), before + 2);
}

TEST_F(RemoteTest, AListDialogIsCancelledBeforeTheCommandRuns)
{
    WriteFile(Path("a.txt"), "a\r\n");
    DefaultFiles();
    ASSERT_EQ(Start({Path("a.txt")}), INIT_RUN);
    SendMessage(ActiveDocumentWindow, WM_CLOSE, 0, 0);
    Pump();
    ASSERT_EQ(Documents(), 0);
    int waits = 0;
    answer = [&](const std::string&) {
        // The recent list waits; another program asks for a new document.
        if (waits++ == 0) SendMessage(FrameWindow, WM_REMOTE_COMMAND, 0, LPARAM("IDM_FileNew"));
        else plat::HeadlessKey(VK_ESCAPE);
    };
    FileLastList(nullptr);
    Pump();
    EXPECT_EQ(Documents(), 1) << "the list was cancelled and the command ran";
    EXPECT_EQ(plat::HeadlessModalDepth(), 0);
}

// What second starts hand over while a box is up waits for it to close
// and is then done in its order; once the waiting list is full the
// editor refuses, and says so in its answer.
TEST_F(RemoteTest, HandOversDuringABoxWaitForItInTheirOrder)
{
    WriteFile(Path("a.txt"), "a\r\n");
    WriteFile(Path("b.txt"), "b\r\n");
    WriteFile(Path("c.txt"), "c\r\n");
    DefaultFiles();
    ASSERT_EQ(Start({Path("a.txt")}), INIT_RUN);
    const std::string b = Path("b.txt"), c = Path("c.txt");
    std::vector<LRESULT> answers;
    int documentsInTheBox = -1, waits = 0;
    answer = [&](const std::string&) {
        if (waits++ > 0) {
            plat::HeadlessKey(VK_ESCAPE);
            return;
        }
        for (int i = 0; i < 70; i++)
            answers.push_back(SendMessage(FrameWindow, WM_OPEN_FILE, 0, LPARAM((i == 0 ? b : c).c_str())));
        documentsInTheBox = Documents();
        plat::HeadlessKey(VK_ESCAPE);
    };
    FileLastList(nullptr);
    Pump();
    ASSERT_EQ(answers.size(), 70u);
    EXPECT_EQ(documentsInTheBox, 1) << "a file opened under the box";
    int kept = 0;
    while (kept < 70 && answers[size_t(kept)] == HANDOVER_KEPT) kept++;
    EXPECT_GT(kept, 1);
    for (size_t i = size_t(kept); i < answers.size(); i++) EXPECT_EQ(answers[i], HANDOVER_REFUSED) << i;
    EXPECT_LT(kept, 70) << "a full waiting list took more";
    EXPECT_EQ(Documents(), 3);
    EXPECT_EQ(std::string(ActiveDocument()->Pathname), c) << "not done in the order they came";
}

TEST_F(RemoteTest, DefaultDocumentOnlyWhenNoneIsOpen)
{
    WriteFile(Path("a.txt"), "a\r\n");
    DefaultFiles();
    ASSERT_EQ(Start({Path("a.txt")}), INIT_RUN);
    MainLoopRunning = 1;  // as in the program's loop
    PostMessage(FrameWindow, WM_OPEN_DEFAULT, 0, 0);
    Pump();
    EXPECT_EQ(Documents(), 1);
    SendMessage(ActiveDocumentWindow, WM_CLOSE, 0, 0);
    Pump();
    ASSERT_EQ(Documents(), 0);
    PostMessage(FrameWindow, WM_OPEN_DEFAULT, 0, 0);
    Pump();
    ASSERT_EQ(Documents(), 1) << "the last edited file again";
    EXPECT_EQ(std::string(ActiveDocument()->Pathname), Path("a.txt"));
    // A spec longer than the receiver's buffer opens nothing.
    std::string spec = Path("a.txt") + std::string(400, ',');
    SendMessage(FrameWindow, WM_OPEN_FILE, 0, LPARAM(spec.c_str()));
    Pump();
    EXPECT_EQ(Documents(), 1);
    MainLoopRunning = 0;
}

}  // namespace
