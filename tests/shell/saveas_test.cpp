// Saving under another name and appending to a file in the running editor:
// the questions about existing and open files, the copy without memos, the
// end-of-file mark, and a target left as it was by every failure.
#include "shellfixture.h"

#include <sys/stat.h>

#include <cstring>

#include "textstore/loader.h"
#include "textstore/msgbox.h"
#include "textstore/saveas.h"
#include "editing/cmdids.h"
#include "editing/select.h"

using shelltest::Exists;
using shelltest::ReadFile;
using shelltest::WriteFile;

namespace {

class SaveAsTest : public ShellTest {
protected:
    std::vector<std::string> said;  // the texts of the message dialogs
    std::vector<int> replies;       // the buttons pressed, in order (then Cancel)

    void SetUp() override
    {
        ShellTest::SetUp();
        answer = [this](const std::string&) {
            char text[1024] = "";
            GetDlgItemText(GetActiveWindow(), IDC_MESSAGE_TEXT, text, sizeof text);
            said.push_back(text);
            int id = IDCANCEL;
            if (!replies.empty()) {
                id = replies.front();
                replies.erase(replies.begin());
            }
            PostMessage(GetActiveWindow(), WM_COMMAND, id, 0);
        };
    }
    Document* StartWith(const std::vector<std::string>& files)
    {
        DefaultFiles();
        std::vector<std::string> a;
        for (auto& f : files) a.push_back(Path(f.c_str()));
        EXPECT_EQ(Start(a), INIT_RUN);
        return ActiveDocument();
    }
    bool Said(const char* words) const
    {
        for (auto& t : said)
            if (t.find(words) != std::string::npos) return true;
        return false;
    }
};

TEST_F(SaveAsTest, NewNameMakesAReadOnlyDocumentWritableAndExistingFilesAreAsked)
{
    WriteFile(Path("a.txt"), "abc\r\n");
    WriteFile(Path("b.txt"), "old b\r\n");
    Document* doc = StartWith({"a.txt"});
    ASSERT_NE(doc, nullptr);
    doc->ReadOnly = 1;
    ASSERT_EQ(SaveDocumentAs(doc, Path("new.txt").c_str()), 1);
    EXPECT_EQ(ReadFile(Path("new.txt")), "abc\r\n");
    EXPECT_NE(std::string(doc->Pathname).find("new.txt"), std::string::npos);
    EXPECT_EQ(doc->ReadOnly, 0);
    EXPECT_TRUE(said.empty());

    // An existing file: Cancel keeps it, Yes replaces it.
    replies = {IDCANCEL};
    EXPECT_EQ(SaveDocumentAs(doc, Path("b.txt").c_str()), 0);
    EXPECT_EQ(ReadFile(Path("b.txt")), "old b\r\n");
    EXPECT_TRUE(Said("このファイルはすでに存在します"));
    replies = {IDYES};
    EXPECT_EQ(SaveDocumentAs(doc, Path("b.txt").c_str()), 1);
    EXPECT_EQ(ReadFile(Path("b.txt")), "abc\r\n");

    // Names that cannot be a file are refused without a box.
    said.clear();
    for (std::string bad : {Path("*.txt"), dir})
        EXPECT_EQ(SaveDocumentAs(doc, bad.c_str()), 0) << bad;
    EXPECT_TRUE(said.empty());
}

TEST_F(SaveAsTest, NameOfAnotherOpenDocumentIsRefusedAndTheMemoFreeCopyKeepsTheName)
{
    WriteFile(Path("a.txt"), "abc\r\n");
    WriteFile(Path("b.txt"), "b\r\n");
    Document* doc = StartWith({"b.txt", "a.txt"});
    ASSERT_NE(doc, nullptr);
    replies = {IDOK};
    EXPECT_EQ(SaveDocumentAs(doc, Path("b.txt").c_str()), 0);
    EXPECT_TRUE(Said("この名前はすでに同名で編集中です"));
    EXPECT_EQ(ReadFile(Path("b.txt")), "b\r\n");

    const std::string name = doc->Pathname;
    doc->StripMemos = 1;
    said.clear();
    EXPECT_EQ(SaveDocumentAs(doc, name.c_str()), 1);  // own name: nothing written
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(SaveDocumentAs(doc, Path("copy.txt").c_str()), 1);
    doc->StripMemos = 0;
    EXPECT_EQ(ReadFile(Path("copy.txt")), "abc\r\n");
    EXPECT_EQ(std::string(doc->Pathname), name);
}

TEST_F(SaveAsTest, AppendOverwritesTheEndMarkAndCreatesAGivenNewFile)
{
    WriteFile(Path("a.txt"), "abc\r\n");
    WriteFile(Path("log.txt"), "old\r\n\x1A");
    Document* doc = StartWith({"a.txt"});
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(AppendDocumentToFile(doc, Path("log.txt").c_str()), 1);
    EXPECT_EQ(ReadFile(Path("log.txt")), "old\r\nabc\r\n");
    ASSERT_EQ(AppendDocumentToFile(doc, Path("fresh.txt").c_str()), 1);
    EXPECT_EQ(ReadFile(Path("fresh.txt")), "abc\r\n");
    EXPECT_TRUE(said.empty());

    // Open as a document, or write-protected: nothing is written.
    replies = {IDCANCEL};
    EXPECT_EQ(AppendDocumentToFile(doc, doc->Pathname), 0);
    EXPECT_TRUE(Said("追加書き込みできません"));
    chmod(Path("log.txt").c_str(), 0444);
    replies = {IDOK};
    EXPECT_EQ(AppendDocumentToFile(doc, Path("log.txt").c_str()), 0);
    chmod(Path("log.txt").c_str(), 0644);
    EXPECT_TRUE(Said("書き込み禁止のため追加保存できません"));
    EXPECT_EQ(ReadFile(Path("log.txt")), "old\r\nabc\r\n");
}

TEST_F(SaveAsTest, EveryFailureOfTheAppendLeavesTheTargetAsItWas)
{
    // A partly loaded document: its unread tail is copied from its file.
    const std::string big = shelltest::NumberedLines(200 * 1024);
    WriteFile(Path("big.txt"), big);
    Document* doc = StartWith({"big.txt"});
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->FullyLoaded);
    const std::string target = Path("log.txt"), source = Path("big.txt");
    struct Case {
        plat::FaultOp op;
        bool onSource;
        int nth;
    };
    const Case cases[] = {
        {plat::FaultOp::Seek, false, 1},   // finding the end
        {plat::FaultOp::Seek, false, 2},   // going back to the mark
        {plat::FaultOp::Write, false, 1},  // the loaded text
        {plat::FaultOp::Open, true, 1},    // reopening the source for its tail
        {plat::FaultOp::Seek, true, 1},    // seeking to the unread tail
        {plat::FaultOp::Read, true, 2},    // a short read of the tail
        {plat::FaultOp::Close, false, 1},  // closing the target
    };
    for (const Case& c : cases) {
        WriteFile(target, "old\r\n\x1A");
        CloseDocumentFile(doc);
        plat::InjectFileFault({c.op, c.onSource ? source : target, c.nth, 5});
        EXPECT_EQ(AppendDocumentToFile(doc, target.c_str()), 0) << int(c.op) << " " << c.nth;
        EXPECT_EQ(plat::PendingFileFaults(), 0) << int(c.op) << " " << c.nth;
        plat::ClearFileFaults();
        EXPECT_EQ(ReadFile(target), "old\r\n\x1A") << int(c.op) << " " << c.nth;
    }
    // A file the failed append made is gone again.
    plat::InjectFileFault({plat::FaultOp::Write, Path("made.txt"), 1, 112});
    EXPECT_EQ(AppendDocumentToFile(doc, Path("made.txt").c_str()), 0);
    plat::ClearFileFaults();
    EXPECT_FALSE(Exists(Path("made.txt")));
    // Without faults the whole file arrives.
    WriteFile(target, "old\r\n\x1A");
    ASSERT_EQ(AppendDocumentToFile(doc, target.c_str()), 1);
    EXPECT_EQ(ReadFile(target), "old\r\n" + big);
}

TEST_F(SaveAsTest, AppendingASelectionKeepsTheCutBuffer)
{
    WriteFile(Path("a.txt"), "first\r\nsecond\r\nthird\r\n");
    Document* doc = StartWith({"a.txt"});
    ASSERT_NE(doc, nullptr);
    HWND window = ActiveDocumentWindow;
    // "first" copied into the buffer, "second" selected and appended.
    for (unsigned id : {IDM_BlockSelect, IDM_MoveDownChar, IDM_BlockCopy, IDM_BlockSelect, IDM_MoveDownChar})
        ExecuteInput(window, id, INPUT_COMMAND);
    Pump();
    ASSERT_NE(doc->SelectState, 0);
    WriteFile(Path("log.txt"), "log\r\n");
    ASSERT_EQ(AppendDocumentToFile(doc, Path("log.txt").c_str()), 1);
    EXPECT_EQ(ReadFile(Path("log.txt")), "log\r\nsecond\r\n");
    ASSERT_EQ(BufferLineCount(CUT_BUFFER_SLOT), 1);
    char line[MAX_LINE_LENGTH + 8];
    int n = ReadLineCopy(&DocumentTable[CUT_BUFFER_SLOT], 0, line, nullptr);
    EXPECT_EQ(std::string(line, size_t(n > 0 ? n : 0)), "first");
}

TEST_F(SaveAsTest, SaveAsThroughTheFileDialogAddsTheDefaultExtension)
{
    WriteFile(Path("a.txt"), "abc\r\n");
    Document* doc = StartWith({"a.txt"});
    ASSERT_NE(doc, nullptr);
    std::strcpy(CommonSettings.DefExt, "TXT");
    struct {
        const char* typed;
        const char* saved;
    } const cases[] = {{"NOTE", "NOTE.TXT"}, {"NOTE.DOC", "NOTE.DOC"}, {"long.extension", "long.extension.TXT"}};
    for (const auto& c : cases) {
        std::string captionSeen;
        answer = [&](const std::string& caption) {
            captionSeen = caption;
            HWND dialog = GetActiveWindow();
            SetDlgItemText(dialog, edt1, Path(c.typed).c_str());
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        };
        EXPECT_EQ(SaveDocumentAs(doc, nullptr), 1) << c.typed;
        EXPECT_NE(captionSeen.find("名前を付けて保存"), std::string::npos) << captionSeen;
        EXPECT_TRUE(Exists(Path(c.saved))) << c.saved;
        EXPECT_EQ(std::string(doc->Pathname), Path(c.saved));
    }
    CommonSettings.DefExt[0] = 0;
}

}  // namespace

