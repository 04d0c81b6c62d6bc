// The file commands in the running editor: saving only what changed,
// closing with the window's own question, going back to the file on disk,
// and the question about files another program changed.
#include "shellfixture.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "editing/cmdids.h"
#include "textstore/filecmds.h"
#include "textstore/msgbox.h"

using shelltest::ReadFile;
using shelltest::WriteFile;

namespace {

// Each test writes its files, starts the editor on them, and sets the dialog answer before a
// command that may ask. Command sends the menu id to the frame, and the answer handler records
// each message text before it presses the button.
class FileCommandsTest : public ShellTest {
protected:
    // The files must exist before this call. A failing ASSERT here leaves only this helper, so the
    // test itself goes on.
    void StartWith(const std::vector<std::string>& files)
    {
        DefaultFiles();
        std::vector<std::string> a;
        for (auto& f : files) a.push_back(Path(f.c_str()));
        ASSERT_EQ(Start(a), INIT_RUN);
        ASSERT_NE(ActiveDocument(), nullptr);
    }
    // Every message dialog is answered with this button.
    void AnswerWith(int id)
    {
        // The id is captured by value because the handler outlives this call. The button is
        // posted, not sent, so the dialog handles it from its own message loop after the handler
        // has returned.
        answer = [this, id](const std::string&) {
            char text[1024] = "";
            GetDlgItemText(GetActiveWindow(), IDC_MESSAGE_TEXT, text, sizeof text);
            said.push_back(text);
            PostMessage(GetActiveWindow(), WM_COMMAND, id, 0);
        };
    }
    int Command(unsigned id)
    {
        // SendMessage returns once the command is handled, questions included; Pump then works off
        // what was posted. The result is 0 for success and 1 for a refused or failed command.
        SendMessage(FrameWindow, WM_COMMAND, id, 0);
        Pump();
        return CommandErrorFlag;
    }
    std::vector<std::string> said;  // the texts of the message dialogs
    // The list is not cleared between steps, so this finds any text since the test began. Checks
    // that nothing was asked use captions instead.
    bool Asked(const char* words) const
    {
        for (auto& t : said)
            if (t.find(words) != std::string::npos) return true;
        return false;
    }
};

TEST_F(FileCommandsTest, SaveWritesOnlyAChangedDocumentAndSaveQuitCloses)
{
    WriteFile(Path("a.txt"), "abc\r\n");
    StartWith({"a.txt"});
    // Unchanged: nothing is written, so a file changed meanwhile stays.
    WriteFile(Path("a.txt"), "other\r\n");
    // Set beforehand, so that the 0 below proves FileSave cleared the flag itself.
    CommandErrorFlag = 1;
    FileSave(ActiveDocument());
    EXPECT_EQ(CommandErrorFlag, 0);
    EXPECT_EQ(ReadFile(Path("a.txt")), "other\r\n");

    WriteFile(Path("a.txt"), "abc\r\n");
    Type("Z");
    EXPECT_EQ(Command(IDM_FileSaveQuit), 0);
    EXPECT_EQ(ReadFile(Path("a.txt")), "Zabc\r\n");
    EXPECT_EQ(ActiveDocumentWindow, 0);
}

TEST_F(FileCommandsTest, CloseRefusedByCancelFailsAndAllSaveSavesEveryChangedDocument)
{
    WriteFile(Path("a.txt"), "a\r\n");
    WriteFile(Path("b.txt"), "b\r\n");
    StartWith({"a.txt", "b.txt"});
    Type("1");
    HWND top = ActiveDocumentWindow;
    AnswerWith(IDCANCEL);
    EXPECT_EQ(Command(IDM_FileClose), 1);
    EXPECT_EQ(ActiveDocumentWindow, top);
    EXPECT_TRUE(Asked("この文書は変更されています"));

    // Moves to the other document, so that both are changed before the save of all.
    SendMessage(MdiClientWindow, WM_MDINEXT, WPARAM(top), 0);
    Pump();
    Type("2");
    EXPECT_EQ(Command(IDM_FileAllSave), 0);
    std::string a = ReadFile(Path("a.txt")), b = ReadFile(Path("b.txt"));
    // Either file may have been on top after the start, so both pairings pass, but 1 and 2 must
    // land in different files.
    EXPECT_TRUE((a == "1a\r\n" && b == "2b\r\n") || (a == "2a\r\n" && b == "1b\r\n")) << a << b;

    // No to the question: the window closes without saving.
    Type("3");
    // Kept because ActiveDocumentWindow no longer names this window once it is closed.
    HWND closing = ActiveDocumentWindow;
    AnswerWith(IDNO);
    EXPECT_EQ(Command(IDM_FileClose), 0);
    EXPECT_FALSE(IsWindow(closing));
    EXPECT_EQ(ReadFile(Path("a.txt")) + ReadFile(Path("b.txt")), a + b);
}

TEST_F(FileCommandsTest, OriginalAsksAfterAnEditAndReadsTheFileAgain)
{
    WriteFile(Path("a.txt"), "abc\r\n");
    StartWith({"a.txt"});
    Document* doc = ActiveDocument();
    Type("XY");
    AnswerWith(IDNO);
    EXPECT_EQ(Command(IDM_FileOriginal), 1);
    EXPECT_TRUE(doc->Modified);
    EXPECT_TRUE(Asked("ディスクから読み直します"));

    AnswerWith(IDYES);
    EXPECT_EQ(Command(IDM_FileOriginal), 0);
    EXPECT_FALSE(doc->Modified);
    // Had the edit survived, XY would still be in the saved text; Zabc shows that the text came
    // from disk.
    Type("Z");
    Command(IDM_FileSave);
    EXPECT_EQ(ReadFile(Path("a.txt")), "Zabc\r\n");

    // Unchanged: nothing is asked.
    captions.clear();
    Command(IDM_FileSave);
    CommandErrorFlag = 1;
    FileOriginal(doc);
    EXPECT_EQ(CommandErrorFlag, 0);
    EXPECT_TRUE(captions.empty());

    // The file is gone: a message and the error flag.
    std::remove(Path("a.txt").c_str());
    Type("W");
    AnswerWith(IDOK);
    EXPECT_EQ(Command(IDM_FileOriginal), 1);
    EXPECT_TRUE(Asked("ファイルが見つかりません"));
}

TEST_F(FileCommandsTest, ChangeOnDiskWithinTheSameTwoSecondsIsAskedOnceAndReloads)
{
    WriteFile(Path("a.txt"), "abc\r\n");
    StartWith({"a.txt"});
    // Same size, same DOS time: only the full time shows the change.
    WriteFile(Path("a.txt"), "abd\r\n");
    struct stat st {};
    ASSERT_EQ(stat(Path("a.txt").c_str(), &st), 0);
    timespec times[2] = {st.st_atim, st.st_mtim};
    // One nanosecond more separates two writes that got the same stamp. The modulo keeps the field
    // valid: 999999999 + 1 becomes 0.
    times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
    utimensat(AT_FDCWD, Path("a.txt").c_str(), times, 0);

    AnswerWith(IDYES);
    captions.clear();
    CheckFilesChangedOnDisk();
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_TRUE(Asked("このファイルは更新されています"));
    EXPECT_FALSE(Asked("いいえを選ぶことは危険です"));
    // After the reload the new time counts as known, so a second check stays silent.
    captions.clear();
    CheckFilesChangedOnDisk();
    EXPECT_TRUE(captions.empty());
    Type("Z");
    Command(IDM_FileSave);
    EXPECT_EQ(ReadFile(Path("a.txt")), "Zabd\r\n");
}

TEST_F(FileCommandsTest, PartlyLoadedDocumentGetsTheStrongerWarningAndNoKeepsTheText)
{
    const std::string big = shelltest::NumberedLines(200 * 1024);
    WriteFile(Path("big.txt"), big);
    StartWith({"big.txt"});
    Document* doc = ActiveDocument();
    // Precondition: the file must be too big to be read whole at the start, or the stronger
    // warning would not apply.
    ASSERT_FALSE(doc->FullyLoaded);
    const int32_t rows = doc->RowCount;
    WriteFile(Path("big.txt"), "short\r\n");
    AnswerWith(IDNO);
    captions.clear();
    CheckFilesChangedOnDisk();
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_TRUE(Asked("いいえを選ぶことは危険です"));
    // The file on disk now has a single line, so an unchanged row count means it was not reloaded.
    EXPECT_EQ(doc->RowCount, rows);
    captions.clear();
    // Answering No also settles this change; it is not asked again.
    CheckFilesChangedOnDisk();
    EXPECT_TRUE(captions.empty());
}

}  // namespace
