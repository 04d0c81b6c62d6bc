// Tag jumps: the forms of message lines, #include names found next to the
// document or in IncludeDir, the tag file with its choice dialog and the
// near-line search, the back stack, and paths too long for the buffer.
#include "editorfixture.h"

#include <sys/stat.h>

#include "search/tagjump.h"
#include "textstore/winutil.h"

namespace {

// Drives tag jumps from the text of a line to the file and line it names, and back again. The
// first test feeds single lines to the two parsers; the others write small files to a scratch
// directory, open one and send the menu commands, then compare the active document, the cursor and
// the status message. Successful jumps push their starting point on a back stack, so the order of
// jumps and returns matters within a test. Line numbers in the files' text count from one, while
// Put and At count from zero.
TEST(TagLineForms, FileNameAndLine)
{
    struct Case {
        const char* text;
        int32_t line;
        // Null where no line is found; the buffer is then not compared, as only the -1 result
        // matters.
        const char* name;
    } cases[] = {
        {"Error E2451 test.c 17: Undefined symbol", 17, "test.c"},
        {"test.c(17) : error", 17, "test.c"},
        {"test.c:17:", 17, "test.c"},
        {"test.c line 17", 17, "test.c"},
        {"see test.c, LINE 17", 17, "test.c"},
        {"\"my file.c\", line 17", 17, "my file.c"},
        {"name(12,3)", 12, "name"},
        {"x.c(12)3 y.c 4", 4, "y.c"},
        {"\"a 5.c\" 6", 6, "a 5.c"},
        {"12 at the start", -1, nullptr},
        {"file 0", -1, nullptr},
        {"no number here", -1, nullptr},
    };
    for (const Case& c : cases) {
        char text[256];
        // Both parsers leave the name they found in the buffer they were given, so each case works
        // on a writable copy.
        StrCopyN(text, c.text, sizeof text);
        EXPECT_EQ(ParseFileLine(text), c.line) << c.text;
        if (c.name) {
            EXPECT_STREQ(text, c.name) << c.text;
        }
    }
    // Without a line number the name must start the text. "::" ends it, and a quoted name must be
    // all there is: "a b.c" passes, but the same with " x" after it fails.
    struct Bare {
        const char* text;
        const char* name;
    } bare[] = {{"main.c", "main.c"}, {"main.c:: rest", "main.c"}, {"\"a b.c\"", "a b.c"},
                {"\"a b.c\" x", nullptr}, {" lead", nullptr}, {"", nullptr}};
    for (const Bare& b : bare) {
        char text[64];
        StrCopyN(text, b.text, sizeof text);
        EXPECT_EQ(ExtractFileName(text), b.name ? 1 : 0) << b.text;
        if (b.name) {
            EXPECT_STREQ(text, b.name) << b.text;
        }
    }
}

class TagJumpTest : public EditorTest {
protected:
    void TearDown() override
    {
        // The back stack and TagFileName are global; left alone, a jump or the NOTAGS name from
        // one test would be seen by the next.
        FreeTagJumpBackStack();
        TagFileName[0] = 0;
        EditorTest::TearDown();
    }
    std::string Name() { return ActiveDocument() ? ActiveDocument()->Pathname : ""; }
    void Numbered(const char* name, int lines, int markAt = -1)
    {
        std::string text;
        for (int i = 0; i < lines; i++) text += i == markAt ? "int main()\r\n" : "line " + std::to_string(i + 1) + "\r\n";
        shelltest::WriteFile(Path(name), text);
    }
};

TEST_F(TagJumpTest, MessageLinesJumpAndTheBackStackReturns)
{
    shelltest::WriteFile(Path("b.c"), "x\r\nError E2451 c.c 3: Undefined symbol\r\ny\r\n");
    shelltest::WriteFile(Path("c.c"), "1\r\n2\r\nshort.c(500) : warning\r\n");
    Numbered("short.c", 5);
    OpenFile("a.c", "b.c:2: error\r\n" + Path("none.c") + " 2\r\nnone.c\r\na.c 3\r\n");
    // Three jumps, each from where the last one went.
    Command(IDM_TagJump);
    EXPECT_EQ(Name(), Path("b.c"));
    // "b.c:2" counts from one, so the cursor is at index 1. That line of b.c is itself a message,
    // which lets the next command jump on without moving the cursor.
    EXPECT_EQ(At(), (std::pair<int32_t, int>{1, 0}));
    // After the jump the status line shows the text that was jumped from.
    EXPECT_EQ(std::string(GetStatusMessage()), "b.c:2: error");
    Command(IDM_TagJump);
    EXPECT_EQ(Name(), Path("c.c"));
    EXPECT_EQ(At(), (std::pair<int32_t, int>{2, 0}));
    Command(IDM_TagJump);
    EXPECT_EQ(Name(), Path("short.c"));
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 0}));  // line 500 of 5: where the file opened
    // Back through the three starting points in reverse order.
    const std::pair<std::string, int32_t> back[] = {{"c.c", 2}, {"b.c", 1}, {"a.c", 0}};
    for (const auto& [name, line] : back) {
        ASSERT_TRUE(CanTagJumpBack());
        Command(IDM_TagJumpBack1);
        EXPECT_EQ(Name(), Path(name.c_str()));
        EXPECT_EQ(At(), (std::pair<int32_t, int>{line, 0}));
    }
    EXPECT_FALSE(CanTagJumpBack());

    // A jump inside the document itself.
    Put(3, 0);
    Command(IDM_TagJump);
    EXPECT_EQ(Name(), Path("a.c"));
    EXPECT_EQ(At(), (std::pair<int32_t, int>{2, 0}));
    Command(IDM_TagJumpBack1);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{3, 0}));

    for (int line : {1, 2}) {  // a missing file, with a line and bare
        Put(line, 0);
        ExecuteInput(ActiveDocumentWindow, IDM_TagJump, INPUT_COMMAND);
        EXPECT_EQ(Name(), Path("a.c"));
        EXPECT_NE(std::string(GetStatusMessage()).find("ファイルが見つかりません"), std::string::npos) << line;
    }
    // The failed jumps pushed nothing; otherwise a return would lead to a place that was not left.
    EXPECT_FALSE(CanTagJumpBack());
}

TEST_F(TagJumpTest, BackDialogListsTheOriginsNewestFirst)
{
    shelltest::WriteFile(Path("b.c"), "0\r\n1\r\n2\r\n3\r\na.c 2\r\n5\r\n6\r\n7\r\n8\r\n");
    OpenFile("a.c", "b.c 5\r\nb.c 9\r\n");
    for (int i = 0; i < 3; i++) Command(IDM_TagJump);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{8, 0}));
    std::vector<std::string> items;
    // Reads the rows while the dialog is still open, then moves down one and accepts, which picks
    // the second newest origin.
    answer = [&](const std::string&) {
        HWND dialog = GetActiveWindow();
        char item[300];
        for (int i = 0; i < int(SendDlgItemMessage(dialog, 22200, LB_GETCOUNT, 0, 0)); i++) {
            SendDlgItemMessage(dialog, 22200, LB_GETTEXT, WPARAM(i), LPARAM(item));
            items.push_back(item);
        }
        plat::HeadlessKey(VK_DOWN);
        plat::HeadlessKey(VK_RETURN);
    };
    Command(IDM_TagJumpBack);
    EXPECT_EQ(items, (std::vector<std::string>{"     2行 " + Path("a.c"), "     5行 " + Path("b.c"),
                                               "     1行 " + Path("a.c")}));
    EXPECT_EQ(Name(), Path("b.c"));
    EXPECT_EQ(At(), (std::pair<int32_t, int>{4, 0}));
    // Only a return to the newest entry takes it off.
    Command(IDM_TagJumpBack1);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{1, 0}));
    Command(IDM_TagJumpBack1);
    EXPECT_EQ(Name(), Path("b.c"));
    EXPECT_EQ(At(), (std::pair<int32_t, int>{4, 0}));
}

TEST_F(TagJumpTest, IncludesLookNextToTheDocumentThenInIncludeDir)
{
    mkdir(Path("inc1").c_str(), 0755);
    mkdir(Path("inc2").c_str(), 0755);
    shelltest::WriteFile(Path("x.h"), "x\r\n");
    shelltest::WriteFile(Path("inc2/y.h"), "y\r\n");
    shelltest::WriteFile(Path("inc1/z.h"), "z1\r\n");
    shelltest::WriteFile(Path("inc2/z.h"), "z2\r\n");
    OpenFile("a.c", "#include \"x.h\"\r\n  #  include <y.h>\r\n#include <z.h>\r\n");
    // Only the second directory ends in a slash, so both ways of joining a name are covered. z.h
    // exists in both, and the first directory listed must win.
    StrCopyN(CommonSettings.IncludeDir, (Path("inc1") + ";" + Path("inc2") + "/").c_str(), 80);
    const std::pair<int, std::string> cases[] = {{0, "x.h"}, {1, "inc2/y.h"}, {2, "inc1/z.h"}};
    for (const auto& [line, name] : cases) {
        Put(line, 3);
        Command(IDM_TagJump);
        EXPECT_EQ(Name(), Path(name.c_str())) << line;
        Command(IDM_TagJumpBack1);
    }
}

TEST_F(TagJumpTest, TagFileCandidatesAndTheNearestLineWithTheWord)
{
    Numbered("b.c", 30, 20);
    Numbered("c.c", 30, 8);
    // "mainly" only begins with the word sought and must not become a candidate.
    shelltest::WriteFile(Path("TAGS"), "b.c 20 [main] int main()\r\nc.c 12 [main]\r\nd.c 1 [mainly]\r\n");
    OpenFile("a.c", "main();\r\nnothing();\r\n");
    StrCopyN(CommonSettings.TagDirectory, dir.c_str(), 80);
    // Two candidates: the dialog offers both; the second is chosen.
    answer = [](const std::string&) {
        plat::HeadlessKey(VK_DOWN);
        plat::HeadlessKey(VK_RETURN);
    };
    Put(0, 4);  // just after the word
    Command(IDM_TagJumpDirect);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_NE(captions[0].find("ダイレクトタグジャンプ"), std::string::npos);
    EXPECT_EQ(Name(), Path("c.c"));
    // Line 12 lacks the word; line 9 above is the nearest that has it.
    EXPECT_EQ(At(), (std::pair<int32_t, int>{8, 0}));
    EXPECT_EQ(std::string(GetStatusMessage()), "main が 12行に見つからなかったため 9行に移動しました");

    Command(IDM_TagJumpBack1);
    // With no answer set, the two failures below are expected to report on the status line and not
    // through a dialog.
    answer = nullptr;
    Put(1, 2);
    ExecuteInput(ActiveDocumentWindow, IDM_TagJumpDirect, INPUT_COMMAND);
    EXPECT_EQ(std::string(GetStatusMessage()), "定義が見つかりません");
    // A tag file that does not exist gets its own message, which names the full path under
    // TagDirectory, so it can be told from a word without a definition.
    StrCopyN(TagFileName, "NOTAGS", sizeof TagFileName);
    ExecuteInput(ActiveDocumentWindow, IDM_TagJumpDirect, INPUT_COMMAND);
    EXPECT_EQ(std::string(GetStatusMessage()), dir + "/NOTAGS がありません");
}

TEST_F(TagJumpTest, PathsTooLongForTheBufferAreTheFormatError)
{
    const std::string longName = std::string(250, 'n') + ".c";
    OpenFile("a.c", longName + " 3\r\n#include <" + longName + ">\r\n");
    for (int line : {0, 1}) {
        Put(line, 0);
        ExecuteInput(ActiveDocumentWindow, IDM_TagJump, INPUT_COMMAND);
        EXPECT_EQ(std::string(GetStatusMessage()), "「ファイルネーム 行番号」の形式ではありません") << line;
        EXPECT_EQ(Name(), Path("a.c"));
    }
    // Neither the plain form nor the #include form may leave an entry behind when the name is
    // refused.
    EXPECT_FALSE(CanTagJumpBack());
}

}  // namespace
