// Menus from the key-definition file in the whole editor: the definition
// grammar with its VJINIERR.LOG lines, the title marks, the key names
// behind items, and the context menus by hit test in both directions.
#include <string>
#include <vector>

#include "shellfixture.h"

#include "editing/cmdids.h"
#include "shell/menus.h"
#include "shell/services.h"
#include "editing/services.h"
#include "textstore/winutil.h"

namespace {

// What the frame was shown: the item ids of every popup it initialised.
std::vector<std::vector<unsigned>> shownMenus;
// The procedure the frame had before StartWith put RecordingFrameProc in its place. It is read
// again at each start, and the recorder hands every message on to it.
WNDPROC frameProc = nullptr;

// Notes the items of a popup just before it is shown. The ids are read before the frame's own
// handler runs, so a change that handler makes to the menu is not in the record. An item that
// opens a submenu is recorded as unsigned(-1), a separator as 0.
LRESULT CALLBACK RecordingFrameProc(HWND w, UINT m, WPARAM wParam, LPARAM lParam)
{
    if (m == WM_INITMENUPOPUP) {
        HMENU menu = HMENU(wParam);
        std::vector<unsigned> ids;
        for (int i = 0; i < GetMenuItemCount(menu); i++) ids.push_back(GetMenuItemID(menu, i));
        shownMenus.push_back(ids);
    }
    // WM_INITMENUPOPUP goes on as well: the recorder only listens, and the frame still prepares
    // the popup itself.
    return CallWindowProc(frameProc, w, m, wParam, lParam);
}

class MenusTest : public ShellTest {
protected:
    void StartWith(const std::string& keyFile)
    {
        // The key file has to be in place before Start, since the menus the tests look at are
        // there as soon as it returns.
        shelltest::WriteFile(Path("VJWKEY.INI"), keyFile);
        // Document windows not maximised: no system menu joins the menu bar.
        shelltest::WriteFile(Path("VJW.INI"), "[Mode]\r\nChildMax=FALSE\r\n");
        DefaultFiles();
        shelltest::WriteFile(Path("a.txt"), "one\r\ntwo\r\nthree\r\n");
        ASSERT_EQ(Start({Path("a.txt")}), INIT_RUN);
        // Cleared after the start, so that only popups opened by the test itself are counted.
        shownMenus.clear();
        // The old procedure must be fetched before it is replaced; the other way round the
        // recorder would call itself without end.
        frameProc = WNDPROC(GetWindowLong(FrameWindow, GWL_WNDPROC));
        SetWindowLong(FrameWindow, GWL_WNDPROC, LONG_PTR(&RecordingFrameProc));
        // Every menu shown is left with Esc.
        answer = [](const std::string&) { plat::HeadlessKey(VK_ESCAPE); };
    }
    // The lines of VJINIERR.LOG with the file's path taken off.
    std::vector<std::string> LogLines()
    {
        std::string log = shelltest::ReadFile(Path("VJINIERR.LOG"));
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find("\r\n", start);
            // A last line without CR LF is taken up to the end of the log; start then lies past
            // the end and the loop stops.
            if (end == std::string::npos) end = log.size();
            std::string line = log.substr(start, end - start);
            size_t space = line.find("VJWKEY.INI ");
            // 11 is the length of "VJWKEY.INI " with its blank, so what remains begins with the
            // line number, as in "4:定義名が不正です NoSuchCommand". Log lines that don't name the key
            // file are dropped.
            if (space != std::string::npos) lines.push_back(line.substr(space + 11));
            start = end + 2;
        }
        return lines;
    }
    void Run(unsigned command)
    {
        // The command goes in as a menu choice would, without a key. A popup it opens is closed by
        // the Esc of the answer set in StartWith, otherwise the call would wait in the menu.
        ExecuteInput(ActiveDocumentWindow, command, INPUT_COMMAND);
        Pump();
    }
    std::string MenuText(HMENU menu, int position)
    {
        // Read by position because popups and separators have no id of their own to ask for. The
        // text includes what follows a tab, such as the key names.
        char text[300] = "";
        GetMenuString(menu, UINT(position), text, sizeof text, MF_BYPOSITION);
        return text;
    }
};

TEST_F(MenusTest, DefinitionErrorsAreLoggedWithTheirLines)
{
    const struct {
        std::string section;
        std::vector<std::string> log;
        int popups;  // of the menu built
    } cases[] = {
        {"[MenuBar]\r\nmenubar \"ファイル(&F)\"\r\n\"開く\" FileOpen\r\n\"謎\" NoSuchCommand\r\n\"新規\" FileNew\r\n",
         {"4:定義名が不正です NoSuchCommand"}, 1},
        {"[MenuBar]\r\n\"開く\" FileOpen\r\nmenubar \"x\"\r\n", {"2:menubar(popup)がありません"}, 0},
        {"[MenuBar]\r\nmenubar ファイル\r\n", {"2:文字列が不正です"}, 0},
        {"[MenuBar]\r\nmenubar \"a\"\r\ncascade \"b\"\r\ncascade \"c\"\r\ncascade \"d\"\r\n",
         {"5:cascade レベルが不正です", "5:cascade レベルが不正です"}, 1},
        {"[MenuBar]\r\nmenubar \"a\"\r\nend\r\n", {"3:cascade レベルが不正です"}, 1},
        {"[MenuBar]\r\nmenubar \"a\"\r\nfoo\r\nmenubar \"b\"\r\n", {"3:不正な文字列があります"}, 1},
        {"[MenuBar]\r\nmenubar \"a\"\r\ncascade \"b\"\r\n\"x\" FileOpen\r\n", {"4:cascade レベルが不正です"}, 1},
        {"[PopupMenu]\r\nmenubar \"a\"\r\n", {"2:不正な文字列があります"}, 0},
        // A line too long to read is logged and the lines after it still count.
        {"[MenuBar]\r\nmenubar \"a\"\r\n\"" + std::string(600, 'x') + "\" FileOpen\r\nmenubar \"b\"\r\n\"n\" FileNew\r\n",
         {"3:行が長すぎます \"" + std::string(199, 'x') + "..."}, 2},
        {"[MenuBar]\r\n;" + std::string(600, 'x') + "\r\nmenubar \"a\"\r\n", {}, 1},
        {"[PopupMenu]\r\npopup\r\n\"" + std::string(600, 'x') + "\" FileOpen\r\n\"n\" FileNew\r\npopup\r\n",
         {"3:行が長すぎます \"" + std::string(199, 'x') + "..."}, 2},
    };
    // Each case needs an editor of its own, as the definitions are taken in at the start; Shutdown
    // ends it before the next key file is written.
    for (auto& c : cases) {
        StartWith(c.section);
        EXPECT_EQ(LogLines(), c.log) << c.section;
        // The search minds case: the keyword menubar inside a [PopupMenu] section does not match,
        // so that case looks at the popup menu and not at the frame's bar.
        HMENU menu = c.section.find("MenuBar") != std::string::npos ? GetMenu(FrameWindow) : GetPopupMenuHandle();
        // Even a section that yields no popup leaves a menu handle; the menu is merely empty, with
        // a count of 0.
        ASSERT_NE(menu, 0) << c.section;
        EXPECT_EQ(GetMenuItemCount(menu), c.popups) << c.section;
        Shutdown();
    }
}

TEST_F(MenusTest, KeywordsArePrefixesAndTitlesCarryMarks)
{
    // Keywords are taken in any case and with trailing letters: SEPARATORxx is a separator and
    // endif closes the cascade as end does. Without that close the next menubar would not be a
    // third-party child but a new title, so the count of three titles below also covers it.
    StartWith("[MenuBar]\r\n"
              "MenuBar \"*ファイル(&F)\"\r\n"
              "  \"開く(&O)\"\tFileOpen\r\n"
              "SEPARATORxx\r\n"
              "\t\"\"\"引用\"\"\" \r\n"
              "cascade \"その他\"\r\n"
              "\"保存\" FileSave\r\n"
              "endif\r\n"
              "menubar \"!ウィンドウ(&W)\"\r\n"
              "menubar \"#マクロ\"\r\n");
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
    HMENU bar = GetMenu(FrameWindow);
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    // The leading mark is taken off the title. It decides which handle the popup is stored in: *
    // for HistoryPopup, ! for UserWindowMenu and # for MacroGroupPopup.
    EXPECT_EQ(MenuText(bar, 0), "ファイル(&F)");
    EXPECT_EQ(MenuText(bar, 1), "ウィンドウ(&W)");
    HMENU file = GetSubMenu(bar, 0);
    EXPECT_EQ(HistoryPopup, file);
    EXPECT_EQ(UserWindowMenu, GetSubMenu(bar, 1));
    EXPECT_EQ(MacroGroupPopup, GetSubMenu(bar, 2));
    ASSERT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 0), unsigned(IDM_FileOpen));
    EXPECT_EQ(GetMenuItemID(file, 1), 0u);  // the separator
    // A doubled quote inside a string stands for one. The six bytes are two quotes and two
    // characters of two bytes each.
    EXPECT_EQ(MenuText(file, 2).substr(0, 6), "\"引用\"");
    // An item without a command gets id 0, the same as a separator, so its text is what tells them
    // apart.
    EXPECT_EQ(GetMenuItemID(file, 2), 0u);
    ASSERT_NE(GetSubMenu(file, 3), 0);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(file, 3), 0), unsigned(IDM_FileSave));
}

TEST_F(MenusTest, WithoutMarksTheListsGoNowhere)
{
    StartWith("[MenuBar]\r\nmenubar \"ファイル(&F)\"\r\n\"開く\" FileOpen\r\n");
    // The same title as in the test above but without its mark: the popup is built, yet no handle
    // points to it.
    EXPECT_EQ(HistoryPopup, 0);
    EXPECT_EQ(UserWindowMenu, 0);
    EXPECT_EQ(MacroGroupPopup, 0);
}

TEST_F(MenusTest, KeyNamesAreWrittenOnceBehindCommandItems)
{
    StartWith("");
    HMENU file = GetSubMenu(GetMenu(FrameWindow), 0);
    ASSERT_NE(file, 0);
    std::string first = MenuText(file, 0);
    // The names must already be there after the start, or the comparison below would prove
    // nothing.
    ASSERT_NE(first.find('\t'), std::string::npos) << first;
    AddKeyNamesToMenus();
    AddKeyNamesToMenus();
    std::string again = MenuText(file, 0);
    EXPECT_EQ(again, first);
    // The first tab is also the last one, so the key names were not added a second time.
    EXPECT_EQ(again.find('\t'), again.rfind('\t'));
}

TEST_F(MenusTest, TheBuiltInFrameMenuHasItsSevenPopups)
{
    // An empty key file has no [MenuBar] section, which leaves the built-in menu on the frame.
    StartWith("");
    HMENU bar = GetMenu(FrameWindow);
    ASSERT_EQ(GetMenuItemCount(bar), 7);
    const char* titles[] = {"ファイル(&F)", "編集(&E)", "検索(&S)", "移動(&M)", "その他(&O)", "ウィンドウ(&W)", "&?"};
    for (int i = 0; i < 7; i++) EXPECT_EQ(MenuText(bar, i), titles[i]);
}

TEST_F(MenusTest, ContextMenusByHitTestInBothDirections)
{
    StartWith("[PopupMenu]\r\npopup\r\n\"貼り付け\" BlockPaste\r\n");
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    // A status line, no ruler and line numbers give the window both areas to hit besides the text.
    // The sizes are read after UpdateTextTopOffset, so they belong to these settings.
    doc->PrintStatusLine = 1;
    doc->PrintRuler = 0;
    doc->PrintNumber = 6;
    UpdateTextTopOffset(doc);
    int band = doc->HeaderHeight;
    int margin = LineNumberWidth(doc) + LeftGutterWidth(doc);
    ASSERT_GT(band, 0);
    ASSERT_GT(margin, 0);
    RECT client;
    GetClientRect(ActiveDocumentWindow, &client);
    // The first item tells the menu: 2223 the status line's, 2221 the
    // margin's, the [PopupMenu] item the text's.
    const struct {
        // With tate 0 the band lies along the top and the margin at the left. With tate 1 the
        // picture is turned: the band is at the right edge and the margin at the top, so the same
        // sizes are measured on the other axis.
        int tate;
        int x, y;
        unsigned first;
    } cases[] = {
        {0, margin + 20, band / 2, 2223},
        {0, margin / 2, band + 20, 2221},
        {0, margin + 30, band + 20, unsigned(IDM_BlockPaste)},
        {1, client.right - band / 2, 40, 2223},
        {1, client.right / 2, margin / 2, 2221},
        {1, client.right / 2, margin + 30, unsigned(IDM_BlockPaste)},
    };
    for (auto& c : cases) {
        doc->TateYoko = uint8_t(c.tate);
        shownMenus.clear();
        // The point is in client coordinates of the document window. The result is 1 when a menu
        // was shown and 0 when it was refused, as for the disabled frame below.
        EXPECT_EQ(ShowContextMenu(ActiveDocumentWindow, 0, MAKELPARAM(c.x, c.y), 0), 1);
        ASSERT_FALSE(shownMenus.empty()) << c.x << "," << c.y;
        ASSERT_FALSE(shownMenus[0].empty());
        EXPECT_EQ(shownMenus[0][0], c.first) << "tate " << c.tate << " at " << c.x << "," << c.y;
    }
    // The next point is laid out for horizontal text, so the direction has to be back at 0.
    doc->TateYoko = 0;
    // A [PopupMenu] of one popup serves with a selection too.
    doc->SelectState = 1;
    shownMenus.clear();
    ShowContextMenu(ActiveDocumentWindow, 0, MAKELPARAM(margin + 30, band + 20), 0);
    ASSERT_FALSE(shownMenus.empty());
    EXPECT_EQ(shownMenus[0][0], unsigned(IDM_BlockPaste));
    doc->SelectState = 0;
    // No menu while the frame is disabled.
    EnableWindow(FrameWindow, FALSE);
    EXPECT_EQ(ShowContextMenu(ActiveDocumentWindow, 0, 0, 1), 0);
    EnableWindow(FrameWindow, TRUE);
}

TEST_F(MenusTest, KeyMenusAndMenuBarPopupsAreShownByCommand)
{
    // Words after popup are ignored. The popups are numbered in file order: the first belongs to
    // MenuKey1, the second to MenuKey2.
    StartWith("[KeyMenu]\r\npopup ignored\r\n\"保存\" FileSave\r\npopup\r\n\"開く\" FileOpen\r\n");
    const struct {
        unsigned command, first;
    } cases[] = {{IDM_MenuKey1, IDM_FileSave}, {IDM_MenuKey2, IDM_FileOpen}, {IDM_MenuBar1, IDM_FileOpen}};
    // MenuBar1 opens the first popup of the bar. The key file defines no bar, so that is the
    // built-in one, which begins with FileOpen.
    for (auto& c : cases) {
        shownMenus.clear();
        Run(c.command);
        ASSERT_FALSE(shownMenus.empty()) << c.command;
        EXPECT_EQ(shownMenus[0][0], c.first) << c.command;
    }
    // With a maximised document the system menu holds position 0.
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, WPARAM(ActiveDocumentWindow), 0);
    Pump();
    // Without this check the last part could pass with the window unmaximised and nothing in front
    // of the first popup.
    ASSERT_TRUE(IsZoomed(ActiveDocumentWindow));
    shownMenus.clear();
    // The command must skip the system menu and open the popup now at position 1; FileOpen as
    // first item shows that it did.
    Run(IDM_MenuBar1);
    ASSERT_FALSE(shownMenus.empty());
    EXPECT_EQ(shownMenus[0][0], unsigned(IDM_FileOpen));
}

TEST_F(MenusTest, TheBuiltInTextPopupsFollowTheSelection)
{
    StartWith("");
    Document* doc = ActiveDocument();
    // There is no [PopupMenu] here, so the built-in popups are used. The third item is compared,
    // and it differs between the one without a selection and the one with it.
    const struct {
        int select;
        unsigned third;
    } cases[] = {{0, 1107}, {1, 1105}};
    for (auto& c : cases) {
        doc->SelectState = uint8_t(c.select);
        shownMenus.clear();
        Run(IDM_MenuPopup);
        ASSERT_FALSE(shownMenus.empty());
        ASSERT_GE(shownMenus[0].size(), 3u);
        EXPECT_EQ(shownMenus[0][2], c.third);
    }
    doc->SelectState = 0;
}

}  // namespace
