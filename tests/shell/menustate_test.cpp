// Menu and bar states and the help line in the running editor: command
// items greyed and checked through WM_INITMENU, the file-history items on
// a history popup, the function-key buttons under the modifier keys, and
// the help texts with their values and refusals.
#include "shellfixture.h"

#include <cstring>
#include <string>

#include "display/bars.h"
#include "display/helpline.h"
#include "display/services.h"
#include "editing/cmdids.h"
#include "editing/menustate.h"
#include "shell/menus.h"
#include "textstore/history.h"
#include "textstore/undo.h"

using shelltest::WriteFile;

namespace {

// Starts the editor with a given key file and reads states back from its menus and bars. Menu
// states are brought up to date by WM_INITMENU, so a test changes a setting, sends that message to
// the frame and only then looks.
class MenuStateTest : public ShellTest {
protected:
    // All three files are written before Start, which reads them. An empty keyFile gives the
    // built-in menus.
    void StartWith(const std::string& keyFile, const std::string& text = "one\r\ntwo\r\n")
    {
        WriteFile(Path("VJW.INI"), "[Mode]\r\nChildMax=FALSE\r\n");
        WriteFile(Path("VJWKEY.INI"), keyFile);
        WriteFile(Path("a.txt"), text);
        ASSERT_EQ(Start({Path("a.txt")}), INIT_RUN);
    }
    void Run(unsigned command)
    {
        ExecuteInput(ActiveDocumentWindow, command, INPUT_COMMAND);
        Pump();
    }
    // The state of the first item with this id anywhere in the frame's menu.
    static UINT ItemState(UINT id) { return GetMenuState(GetMenu(FrameWindow), id, MF_BYCOMMAND); }
    static std::string MenuText(HMENU menu, int position)
    {
        char text[300] = "";
        GetMenuString(menu, UINT(position), text, sizeof text, MF_BYPOSITION);
        return text;
    }
    static std::string HelpFor(int id)
    {
        // Asking for the same id twice changes nothing in the pane, so -1 comes first to make the
        // editor forget the last id. Without it a text left from an earlier call could be
        // returned.
        ShowCommandHelp(-1);
        ShowCommandHelp(id);
        return StatusMessagePaneText();
    }
};

TEST_F(MenuStateTest, InitMenuGreysRefusedCommandsAndChecksToggles)
{
    StartWith("");
    HMENU menu = GetMenu(FrameWindow);
    ASSERT_TRUE(menu);
    // GetMenuState answers UINT(-1) for a missing item. That value has every bit set, so the
    // MF_GRAYED test below would pass for an item that isn't there.
    ASSERT_NE(GetMenuState(menu, IDM_BlockCopy, MF_BYCOMMAND), UINT(-1));
    Document* doc = ActiveDocument();
    doc->PrintTab = 0;
    Type("x");
    // Sent by hand, as no menu is opened here; the items keep their old states until this message
    // arrives.
    SendMessage(FrameWindow, WM_INITMENU, WPARAM(menu), 0);
    EXPECT_TRUE(ItemState(IDM_BlockCopy) & MF_GRAYED) << "no selection to copy";
    EXPECT_FALSE(ItemState(IDM_FileSave) & MF_GRAYED);
    // The toggle is checked only if the built-in menu has it; a missing item would read as
    // checked.
    if (GetMenuState(menu, IDM_ModePrintTab, MF_BYCOMMAND) != UINT(-1)) {
        EXPECT_FALSE(ItemState(IDM_ModePrintTab) & MF_CHECKED);
        doc->PrintTab = 1;
        SendMessage(FrameWindow, WM_INITMENU, WPARAM(menu), 0);
        EXPECT_TRUE(ItemState(IDM_ModePrintTab) & MF_CHECKED);
    }
    // While a key macro plays everything but KeyMacroExec is grey.
    KeyMacroPlaying = 1;
    SendMessage(FrameWindow, WM_INITMENU, WPARAM(menu), 0);
    // The same item was enabled a moment ago, so the grey comes from KeyMacroPlaying alone. After
    // the flag is cleared, another WM_INITMENU must bring it back.
    EXPECT_TRUE(ItemState(IDM_FileSave) & MF_GRAYED);
    KeyMacroPlaying = 0;
    SendMessage(FrameWindow, WM_INITMENU, WPARAM(menu), 0);
    EXPECT_FALSE(ItemState(IDM_FileSave) & MF_GRAYED);
    Shutdown();
}

TEST_F(MenuStateTest, CheckStatesFollowSettingsAndTheDocument)
{
    StartWith("");
    Document* doc = ActiveDocument();
    // The return value tells whether the command has a check state at all, and state then holds 0
    // or 1. Starting at -1 shows up a call that returns 1 without setting it.
    int state = -1;
    EXPECT_EQ(CommandCheckState(nullptr, IDM_ModePrintTab, &state), 0) << "needs a document";
    CommonSettings.ToolBar = 0;
    // The tool bar is a common setting, so this toggle answers without a document, unlike the one
    // above.
    ASSERT_EQ(CommandCheckState(nullptr, IDM_ModePrintToolBar, &state), 1);
    EXPECT_EQ(state, 0);
    CommonSettings.ToolBar = 1;
    doc->ReadOnly = 1;
    ASSERT_EQ(CommandCheckState(doc, IDM_ModeReadOnly, &state), 1);
    EXPECT_EQ(state, 1);
    doc->ReadOnly = 0;
    EXPECT_EQ(CommandCheckState(doc, IDM_FileSave, &state), 0) << "no toggle";
    Shutdown();
}

TEST_F(MenuStateTest, HistoryItemTexts)
{
    // Index 0 gives the mnemonic &1, and index 9 gets two blanks instead of a digit. An & in the
    // path is doubled so that the menu shows it. In the long path the result has 34 characters;
    // keeping /editor as well would have made 41. The long file name has 46 characters, of which
    // 40 stay before the "...".
    const struct {
        const char* path;
        int index;
        const char* text;
    } cases[] = {
        {"/tmp/a.txt", 0, "&1 /tmp/a.txt"},
        {"/tmp/R&D.txt", 9, "  /tmp/R&&D.txt"},
        // A long directory is cut from its end, "/../" before the name.
        {"/home/someone/projects/editor/sources/deep/file.txt", 1, "&2 /home/someone/projects/../file.txt"},
        // A name of more than 40 characters stands alone, cut to 40 and "...".
        {"/x/abcdefghijabcdefghijabcdefghijabcdefghijXY.txt", 2, "&3 abcdefghijabcdefghijabcdefghijabcdefghij..."},
    };
    for (const auto& c : cases) {
        char text[128];
        FormatHistoryItemText(c.path, c.index, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.path;
    }
}

TEST_F(MenuStateTest, HistoryPopupListsRecentFilesAndChecksOpenOnes)
{
    StartWith("");
    // The test puts a popup of its own here, so that its items are known exactly; the editor's
    // handle is put back before Shutdown.
    HMENU saved = HistoryPopup;
    HistoryPopup = CreatePopupMenu();
    // An ordinary item standing before the history: rebuilding the list must leave it alone.
    AppendMenu(HistoryPopup, MF_STRING, IDM_FileSave, "keep");
    std::string open = ActiveDocument()->Pathname;
    std::strcpy(FileHistoryAt(0)->Path, open.c_str());
    std::strcpy(FileHistoryAt(1)->Path, "/tmp/other.txt");
    // An empty path is not listed, so the count below is the kept item and two files.
    FileHistoryAt(2)->Path[0] = 0;
    SendMessage(FrameWindow, WM_INITMENU, WPARAM(GetMenu(FrameWindow)), 0);
    ASSERT_EQ(GetMenuItemCount(HistoryPopup), 3);
    // The ids of the history items run from 7801 in list order, after the items already in the
    // popup.
    EXPECT_EQ(GetMenuItemID(HistoryPopup, 1), 7801u);
    EXPECT_EQ(GetMenuItemID(HistoryPopup, 2), 7802u);
    EXPECT_TRUE(GetMenuState(HistoryPopup, 7801, MF_BYCOMMAND) & MF_CHECKED);
    // The break puts the history in a column of its own beside the ordinary items.
    EXPECT_TRUE(GetMenuState(HistoryPopup, 7801, MF_BYCOMMAND) & MF_MENUBARBREAK);
    EXPECT_FALSE(GetMenuState(HistoryPopup, 7802, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(MenuText(HistoryPopup, 2), "&2 /tmp/other.txt");
    // Rebuilt, not appended again; grey while a key macro plays.
    KeyMacroPlaying = 1;
    SendMessage(FrameWindow, WM_INITMENU, WPARAM(GetMenu(FrameWindow)), 0);
    // The flag can be cleared at once, because the grey state was stored in the items while the
    // message was handled.
    KeyMacroPlaying = 0;
    EXPECT_EQ(GetMenuItemCount(HistoryPopup), 3);
    EXPECT_TRUE(GetMenuState(HistoryPopup, 7802, MF_BYCOMMAND) & MF_GRAYED);
    // This popup was never attached to a menu bar, so nothing else would free it.
    DestroyMenu(HistoryPopup);
    HistoryPopup = saved;
    Shutdown();
}

TEST_F(MenuStateTest, FunctionKeyButtonsFollowTheModifiers)
{
    StartWith("[Key]\r\nF1 = FileSave\r\nSHIFT F1 = Undo\r\nF2 = \"hello\"\r\n"
              "[StatusBar]\r\n\"F1\" 1\r\n\"F2\" 2\r\n\"F3\" 3\r\n");
    // The three buttons of the [StatusBar] section stand at s[4], s[5] and s[6], behind the items
    // that come before them.
    BarItem* s = GetStatusBarItems();
    RefreshBarButtons();
    EXPECT_STREQ(s[4].Text, "保存  ");
    EXPECT_EQ(s[4].Id, IDM_FileSave);
    // A string binding without a label argument shows no text, enabled.
    EXPECT_STREQ(s[5].Text, "");
    // The buttons for F2 and F3 both have empty texts; Enabled is what separates a string binding
    // from a key without one.
    EXPECT_EQ(s[5].Enabled, 1);
    EXPECT_STREQ(s[6].Text, "");
    EXPECT_EQ(s[6].Enabled, 0) << "F3 has no binding";
    plat::HeadlessKeyDown(VK_SHIFT);
    Pump();
    // GetKeyState follows the messages taken from the queue, so the key counts as down only after
    // Pump. The check makes sure of it before the buttons are refreshed.
    ASSERT_LT(GetKeyState(VK_SHIFT), 0);
    // The result is the modifier state the buttons now show: nonzero with Shift held, 0 once it is
    // released.
    EXPECT_EQ(RefreshBarButtons(), 0x0100);
    EXPECT_STREQ(s[4].Text, "Undo  ");
    EXPECT_EQ(s[4].Id, IDM_Undo);
    EXPECT_STREQ(s[5].Text, "");
    plat::HeadlessKeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(RefreshBarButtons(), 0);
    EXPECT_STREQ(s[4].Text, "保存  ");
    // A changed binding shows only after the key state is forgotten.
    InvalidateBarKeyState();
    RefreshBarButtons();
    EXPECT_EQ(s[4].Id, IDM_FileSave);
    Shutdown();
}

TEST_F(MenuStateTest, HelpLineTexts)
{
    StartWith("", "abc\r\n");
    Document* doc = ActiveDocument();
    Type("xy");
    Run(IDM_CharReturn);
    char undo[64];
    // The number is taken from CountUndoSteps, so the test doesn't depend on how typing is grouped
    // into steps.
    std::snprintf(undo, sizeof undo, " [%u 回可能]", unsigned(CountUndoSteps(doc)));
    std::string help = HelpFor(IDM_Undo);
    // rfind with position 0 looks only at the start of the string, which makes it a test for a
    // prefix.
    EXPECT_EQ(help.rfind("直前の変更を元に戻す", 0), 0u) << help;
    EXPECT_NE(help.find(undo), std::string::npos) << help;

    // Some help texts depend on the document's Language: with 1 the bracket search names { and the
    // list is one of functions, with 0 further down it is one of headings.
    doc->Language = 1;
    help = HelpFor(IDM_SearchBracketDown);
    EXPECT_EQ(help.rfind("↓方向へ 行頭の {  を検索", 0), 0u) << help;
    EXPECT_EQ(HelpFor(IDM_ListFunction).rfind("関数定義一覧", 0), 0u);

    const struct {
        int id;
        const char* text;
    } fixed[] = {
        {2801, "常駐リストを非表示にする"},
        {7601, "変更された文書数 / 開いている文書数  を表示します"},
        {int(SC_CLOSE), "ウィンドウを閉じる"},
        {32514, "これを編集"},
    };
    // These texts hold no values, so they are compared whole and not by their start.
    for (const auto& f : fixed) EXPECT_EQ(HelpFor(f.id), f.text) << f.id;

    // A refused command explains why, unless Ctrl is held.
    EXPECT_EQ(HelpFor(IDM_BlockCopy).rfind("× ", 0), 0u);
    plat::HeadlessKeyDown(VK_CONTROL);
    Pump();
    // Still no selection, so the command is refused as before; only the held Ctrl makes the normal
    // text appear.
    help = HelpFor(IDM_BlockCopy);
    EXPECT_EQ(help.rfind("選択範囲をカットバッファへコピー", 0), 0u) << help;
    doc->Language = 0;
    help = HelpFor(IDM_ListFunction);
    EXPECT_EQ(help.rfind("見出し一覧", 0), 0u) << help;
    plat::HeadlessKeyUp(VK_CONTROL);
    Pump();

    // The same id twice rebuilds nothing.
    ShowCommandHelp(IDM_FileSave);
    ShowStatusMessage("other");
    ShowCommandHelp(IDM_FileSave);
    // Had the second call built the help again, it would have replaced "other".
    EXPECT_STREQ(StatusMessagePaneText(), "other");
    // Forgets the id, so that the next request for FileSave shows its help again.
    ShowCommandHelp(-1);
    Shutdown();
}

TEST_F(MenuStateTest, KeyAndCountIndicators)
{
    StartWith("");
    BarItem* s = GetStatusBarItems();
    UpdateKeyIndicators();
    EXPECT_STREQ(s[0].Text, "     ");
    // The item counts changed documents and then open ones, each padded to two places: none of one
    // here, and one of one after typing.
    EXPECT_STREQ(s[1].Text, " 0/ 1");
    Type("x");
    UpdateKeyIndicators();
    EXPECT_STREQ(s[1].Text, " 1/ 1");
    plat::HeadlessKey(VK_CAPITAL);
    Pump();
    UpdateKeyIndicators();
    // The low bit is the toggle state. Where the key press doesn't switch it, the CAPS check is
    // left out.
    if (GetKeyState(VK_CAPITAL) & 1) {
        EXPECT_STREQ(s[0].Text, "CAPS ");
        // A second press switches the lock off again, so that it doesn't stay on after the test.
        plat::HeadlessKey(VK_CAPITAL);
        Pump();
    }
    Shutdown();
}

}  // namespace
