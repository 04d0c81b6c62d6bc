// The input dispatcher: keys, characters and command ids on a document
// window of the headless backend.
#include <gtest/gtest.h>

#include "editingfixture.h"
#include "display/services.h"
#include "textstore/settings.h"

namespace {

using DispatchTest = EditingTest;

// A key file whose [Key] section is the given lines.
void LoadKeys(const std::string& dir, const std::vector<std::string>& lines)
{
    std::string path = dir + "/VJWKEY.INI";
    std::string text = "[Key]\r\n";
    for (const std::string& l : lines) text += l + "\r\n";
    vjtest::WriteFile(path, text);
    Profile* p = ProfileOpen(path.c_str());
    // A failed ASSERT returns from this helper only; the calling test goes on without the new
    // bindings.
    ASSERT_NE(p, nullptr);
    LoadKeySection(p, "VJWKEY.INI");
    ProfileClose(p);
    ResolveKeyCommands();
    // Done last, so that a key looked up under earlier bindings is not answered from them.
    ResetKeyLookupCache();
}

TEST_F(DispatchTest, ACommandIdRunsItsRowAndRefusalsSetTheErrorFlag)
{
    Show({"ab"});
    // ModeInsert flips OverWriteMode between 0 and 1, which makes it the probe of these tests: the
    // value tells whether the command ran.
    EXPECT_EQ(Command(IDM_ModeInsert), 1);
    EXPECT_EQ(doc->OverWriteMode, 1);
    EXPECT_EQ(CommandErrorFlag, 0);

    doc->ReadOnly = 1;
    EXPECT_EQ(Command(IDM_DeleteChar), 1);  // refused, but handled
    EXPECT_EQ(CommandErrorFlag, 1);
    char reason[REASON_SIZE];
    EXPECT_EQ(IsCommandEnabled(doc, IDM_DeleteChar, 1, reason), 0);
    EXPECT_STREQ(reason, "文書が書き込み禁止になっている");
    char shown[128];
    FormatRefusal(shown, sizeof shown, reason);
    EXPECT_STREQ(shown, "× 文書が書き込み禁止になっているため実行できません");

    // Cleared by hand, so that the 1 expected below can come only from the refused BlockCopy.
    CommandErrorFlag = 0;
    doc->ReadOnly = 0;
    EXPECT_EQ(IsCommandEnabled(doc, IDM_BlockCopy, 1, reason), 0);
    EXPECT_STREQ(reason, "文字が選択されていない");
    EXPECT_EQ(Command(IDM_BlockCopy), 1);
    EXPECT_EQ(CommandErrorFlag, 1);
}

TEST_F(DispatchTest, EnabledTestReasons)
{
    Show({"ab"});
    char reason[REASON_SIZE];
    struct Case {
        int command;
        int allowed;
        const char* phrase;
    } cases[] = {
        {IDM_ModeDebug, 0, "未定義機能の"},
        {IDM_IMECompositionList, 0, "未定義機能の"},
        {IDM_Undo, 0, "１度も変更されていない"},
        {IDM_FileSave, 0, "文書が変更されていない"},
        {IDM_MoveLastJump, 0, "１度も大域ジャンプを実行していない"},
        {IDM_WindowNext, 0, "文書を２つ編集していない"},
        {IDM_BlockPaste, 0, "カットバッファにデータがない"},
        {IDM_ListIncludeDefine, 0, "テキスト種別が違う"},
        {IDM_Dummy, 1, ""},
        {IDM_MoveUpChar, 1, ""},
        {6001, 0, "拡張キットがインストールされていない"},
        {1002, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsCommandEnabled(doc, c.command, 1, reason), c.allowed) << c.command;
        // The phrase is compared only for refused commands; the table's empty phrase for an
        // allowed one is not checked.
        if (!c.allowed) {
            EXPECT_STREQ(reason, c.phrase) << c.command;
        }
    }
    doc->Modified = 1;
    EXPECT_EQ(IsCommandEnabled(doc, IDM_FileSave, 1, reason), 1);
    // A negative command is the complement of a table row, so row 5 would be passed as -6. With 0
    // as the third argument no reason buffer is given.
    EXPECT_EQ(IsCommandEnabled(doc, ~CommandRowFromId(IDM_FileSave), 0, nullptr), 1);
    ActiveDocumentWindow = 0;
    EXPECT_EQ(IsCommandEnabled(nullptr, IDM_MoveUpChar, 1, reason), 0);
    EXPECT_STREQ(reason, "文書を１つも編集していない");
}

TEST_F(DispatchTest, AnUnknownIdLeavesTheRepeatRecordAlone)
{
    Show({"ab"});
    Command(IDM_ModeInsert);
    RepeatRecord before = LastInput;
    // An unknown id returns 0, not handled, whereas a known command that is refused returns 1.
    EXPECT_EQ(Command(0), 0);
    EXPECT_EQ(Command(1002), 0);
    EXPECT_EQ(memcmp(&before, &LastInput, sizeof before), 0);
}

TEST_F(DispatchTest, RepeatRunsTheInputBeforeTheTyping)
{
    Show({"ab"});
    LoadKeys(dir, {"INSERT = ModeInsert", "F12 = Repeat"});
    Key(VK_INSERT);
    EXPECT_EQ(doc->OverWriteMode, 1);
    Type("x");
    // The input before the Repeat key is the Insert key, not the typing.
    Key(VK_F12);
    // The mode went from 0 to 1 with Insert and is back at 0, so Insert ran again. Repeating the
    // typing would have left it at 1.
    EXPECT_EQ(doc->OverWriteMode, 0);
}

TEST_F(DispatchTest, TwoStrokeSequencesShowTheirPrefixAndRun)
{
    Show({"ab"});
    LoadKeys(dir, {"CTRL KB = ModeInsert", "CTRL Q = Dummy"});
    SetKeys(false, true, false);
    // Ctrl+K arrives as the control character 'K' - 64 = 11. The first stroke is handled, but it
    // only sets the prefix.
    EXPECT_EQ(ExecuteInput(window, 'K' - 64, INPUT_CHAR), 1);
    SetKeys(false, false, false);
    EXPECT_TRUE(IsKeyPrefixPending());
    std::string prefix = GetStatusMessage();
    ASSERT_FALSE(prefix.empty());
    EXPECT_EQ(prefix.back(), 'K');
    // The second stroke matches as a plain lower-case letter, although the key file writes it as
    // B.
    Type("b");
    EXPECT_FALSE(IsKeyPrefixPending());
    EXPECT_EQ(doc->OverWriteMode, 1);

    // Ctrl+B completes it too; an arrow key cancels the prefix.
    SetKeys(false, true, false);
    ExecuteInput(window, 'K' - 64, INPUT_CHAR);
    // 'B' - 64 = 2; this run flips the mode from 1 back to 0.
    ExecuteInput(window, 'B' - 64, INPUT_CHAR);
    SetKeys(false, false, false);
    EXPECT_EQ(doc->OverWriteMode, 0);
    SetKeys(false, true, false);
    ExecuteInput(window, 'K' - 64, INPUT_CHAR);
    SetKeys(false, false, false);
    EXPECT_TRUE(IsKeyPrefixPending());
    Key(VK_LEFT);
    EXPECT_FALSE(IsKeyPrefixPending());
    EXPECT_EQ(doc->OverWriteMode, 0);
    // No stroke of the sequences, completed or cancelled, has reached the text as a typed
    // character.
    EXPECT_EQ(Text(0), "ab");
}

TEST_F(DispatchTest, ShiftSelectRunsTheMovementBindingWithoutShift)
{
    Show({"ab"});
    LoadKeys(dir, {"RIGHT = Dummy2", "SHIFT RIGHT = ModeInsert", "F5 = ModeInsert", "SHIFT F5 = Dummy"});
    CommonSettings.ShiftSelect = 1;
    // Dummy2 is not a movement command: the Shift binding runs.
    Key(VK_RIGHT, true);
    EXPECT_EQ(doc->OverWriteMode, 1);
    Key(VK_F5, true);  // Shift+F5 has its own binding
    // Shift+F5 ran Dummy. Falling back to the plain F5 binding would have flipped the mode to 0.
    EXPECT_EQ(doc->OverWriteMode, 1);
    // CommonSettings is shared between tests, so the option is switched off again.
    CommonSettings.ShiftSelect = 0;
}

TEST_F(DispatchTest, VerticalWritingRotatesTheArrows)
{
    Show({"ab"});
    LoadKeys(dir, {"DOWN = ModeInsert", "LEFT = Dummy"});
    doc->TateYoko = 1;
    // With TateYoko set, Left is looked up as Down and runs ModeInsert. Without the rotation it
    // would run Dummy and the mode would stay 0.
    Key(VK_LEFT);
    EXPECT_EQ(doc->OverWriteMode, 1);
    doc->TateYoko = 0;
}

TEST_F(DispatchTest, AWindowWithoutAWholeRowRunsNothing)
{
    Show({"ab"});
    // ScreenHeight counts whole rows; at 0 the dispatcher returns 0 before the command can flip
    // the mode.
    doc->ScreenHeight = 0;
    EXPECT_EQ(Command(IDM_ModeInsert), 0);
    EXPECT_EQ(doc->OverWriteMode, 0);
}

TEST_F(DispatchTest, BoundStringsAreInserted)
{
    Show({"ab"});
    // Inside a quoted binding a doubled quote stands for one, so the key file's "x""y" inserts the
    // three characters x"y.
    LoadKeys(dir, {"F3 = \"x\"\"y\""});
    doc->CursorByte = 2;
    Key(VK_F3);
    EXPECT_EQ(Text(0), "abx\"y");
}

TEST_F(DispatchTest, TheSecondViewIsSwappedIn)
{
    Show({"a", "b", "c"});
    // The copy holds the state of the second view; its cursor row of 2 tells it apart from the
    // first view, which is at row 0.
    Document view = *doc;
    view.CursorRow = 2;
    HWND second = CreateWindow("EditingTestDocument", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    // Word 0 of a window holds its slot in DocumentTable, so both windows lead to the same
    // document.
    SetWindowWord(second, 0, 0);
    doc->SecondWindow = second;
    doc->SecondView = &view;
    // The lookup has a side effect: it returns the same Document pointer, but exchanges the view
    // state in it for that of the window asked about. Fields such as CursorRow therefore belong to
    // the window looked up last.
    EXPECT_EQ(DocumentFromWindow(second), doc);
    EXPECT_EQ(doc->Window, second);
    EXPECT_EQ(doc->CursorRow, 2);
    // Asking for the first window swaps its state back, so the document ends the test with its own
    // window and cursor.
    EXPECT_EQ(DocumentFromWindow(window), doc);
    EXPECT_EQ(doc->Window, window);
    EXPECT_EQ(doc->CursorRow, 0);
    // The view is a local variable, so the document must let go of it before the test returns;
    // this also comes before the second window is destroyed.
    doc->SecondWindow = 0;
    doc->SecondView = nullptr;
    DestroyWindow(second);
}

TEST_F(DispatchTest, ABadSlotWordGivesNoDocument)
{
    Show({"a"});
    SetWindowWord(window, 0, 40);
    EXPECT_EQ(DocumentFromWindow(window), nullptr);
    SetWindowWord(window, 0, 3);  // a slot that does not show this window
    // The slot word alone is not enough: the entry must also name the window that was asked about,
    // and 999 is a different handle.
    DocumentTable[3].Window = HWND(999);
    EXPECT_EQ(DocumentFromWindow(window), nullptr);
    // The table outlives the test, so the made-up handle is taken out again.
    DocumentTable[3].Window = 0;
}

}  // namespace
