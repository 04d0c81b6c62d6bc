// Every command of the command table, run by id on a small document in the
// whole editor, with whatever dialog it opens answered by Esc: none may
// crash or hang, and none may change a document opened read-only, on
// screen or on disk.
#include "shellfixture.h"

#include "textstore/rows.h"

namespace {

const std::string Memo =
    "一行目\ttab\r\n"
    "二行目 abc def\r\n"
    "  三行目 (かっこ) [x] {y}\r\n"
    "四行目\r\n";

std::string DocumentText(Document* doc)
{
    std::string text;
    LineIter it;
    for (LineRecord* r = LineIterBegin(doc, 0, &it); r; r = LineIterNext(&it)) {
        text.append(LineText(r), size_t(LineLength(r)));
        text += '\n';
    }
    return text;
}

class AllCommands : public ShellTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Esc first; a dialog that does not go away is asked to close, and
        // at last destroyed, so that the test fails instead of hanging.
        answer = [this](const std::string&) {
            HWND active = GetActiveWindow();
            if (captions.size() < 12) plat::HeadlessKey(VK_ESCAPE);
            else if (captions.size() < 16 && active) PostMessage(active, WM_CLOSE, 0, 0);
            else if (active && active != FrameWindow) DestroyWindow(active);
        };
    }

    void Run(const std::vector<std::string>& arguments)
    {
        DefaultFiles();
        WriteFile(Path("memo.txt"), Memo);
        ASSERT_EQ(Start(arguments), INIT_RUN);
        ASSERT_NE(ActiveDocumentWindow, 0);
    }

    void Command()
    {
        int id = CommandTable[GetParam()].Id;
        ExecuteInput(ActiveDocumentWindow, unsigned(id), INPUT_COMMAND);
        Pump();
    }

    static void WriteFile(const std::string& path, const std::string& bytes) { shelltest::WriteFile(path, bytes); }
};

TEST_P(AllCommands, LeavesAReadOnlyDocumentAlone)
{
    Run({"-R", Path("memo.txt")});
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->ReadOnly);
    int slot = DocumentSlot(doc);
    std::string before = DocumentText(doc);
    Command();
    Document* same = &DocumentTable[slot];
    if (same->Window && same->Window != BUFFER_WINDOW_HIDDEN && same->ReadOnly)
        EXPECT_EQ(DocumentText(same), before);
    EXPECT_EQ(shelltest::ReadFile(Path("memo.txt")), Memo);
    EXPECT_LT(captions.size(), 12u) << "a dialog did not close on Esc: " << (captions.empty() ? "" : captions.back());
}

TEST_P(AllCommands, RunsOnAnEditableDocument)
{
    Run({Path("memo.txt") + ",2,3"});
    Command();
    EXPECT_LT(captions.size(), 12u) << "a dialog did not close on Esc: " << (captions.empty() ? "" : captions.back());
    if (ActiveDocumentWindow) {
        Type("z");  // the editor still takes input
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AllCommands, ::testing::Range(0, COMMAND_COUNT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = CommandNameFromRow(info.param);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return std::to_string(info.param) + "_" + name;
                         });

}  // namespace
