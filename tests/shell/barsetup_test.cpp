// The tool-bar settings: the definition writer read back by the loader,
// a key file refused whole when too large, the work list with its row
// markers applied to the live bar, and a button added through the dialogs.
#include "shellfixture.h"

#include <cstring>
#include <string>

#include "display/bardefs.h"
#include "display/barsetup.h"
#include "display/barsetup.rh"
#include "display/bars.h"
#include "display/services.h"
#include "editing/buttondlg.h"
#include "editing/keyset.rh"
#include "editing/buttondlg.rh"
#include "editing/commands.h"
#include "textstore/msgbox.h"
#include "textstore/profile.h"
#include "textstore/settings.h"

using shelltest::ReadFile;
using shelltest::WriteFile;

namespace {

// Runs the shell on a key file the test supplies and then works on the live globals ToolBarDefs,
// ToolBarRowStart and ToolBarWorkList. StartWith has to come first, as the writer, the work list
// and the dialogs act on the started shell.
class BarSetupTest : public ShellTest {
protected:
    // The files are written before Start, which is when the shell reads them. A failed ASSERT here
    // leaves just this helper, so the calling test would still run on.
    void StartWith(const std::string& keyFile)
    {
        WriteFile(Path("VJW.INI"), "");
        WriteFile(Path("VJWKEY.INI"), keyFile);
        WriteFile(Path("memo.txt"), "text\r\n");
        ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
    }

    // Counts up to the first entry whose Id is 0, so an array passed in needs a zeroed entry at
    // its end. Separators have Id -1 and are counted; a null list gives 0.
    static int Count(const ToolBarDefItem* defs)
    {
        int n = 0;
        while (defs && defs[n].Id) n++;
        return n;
    }

    // Keeps a null label apart from an empty one, and avoids building a std::string from a null
    // pointer, which is undefined.
    static std::string Str(const char* s) { return s ? s : "<null>"; }

    // Reads the key file's bar sections into the live definitions.
    void ReadBack()
    {
        Profile* p = ProfileOpen(Path("VJWKEY.INI").c_str());
        ASSERT_NE(p, nullptr);
        LoadToolBarDefinitions(p, "VJWKEY.INI");
        ProfileClose(p);
    }
};

TEST_F(BarSetupTest, WrittenDefinitionsReadBackTheSame)
{
    // Two bar sections that have to disappear, around them a leading comment and a [Key] section
    // that have to survive the rewrite.
    StartWith("; top\r\n[ToolBar]\r\n\"old\"\tFileOpen\r\n[ToolBar4]\r\n\"gone\"\tFileOpen\r\n[Key]\r\nCTRL\t\tz\t= FileOpen\r\n");
    static char quoted[] = "say \"hi\"";
    // A leading byte 1 in memory stands as ';' in the file: this label is written as ";semi" and
    // read back with the byte 1 again.
    static char semicolon[] = "\x01" "semi";
    static char tip[] = "a \"tip\"";
    static char empty[] = "";
    // The literal is in two parts because an f directly after \x01 would be taken as a further hex
    // digit, giving the single byte \x1f.
    static char libraryTip[] = "\x01" "from the library";
    // Eight zeroed entries, of which five are filled, so the list ends at an entry with Id 0.
    ToolBarDefItem defs[8] = {};
    defs[0] = ToolBarDefItem{quoted, int16_t(CommandIdFromName("FileSave")), DEF_COMMAND, 0, 0, 0, tip, nullptr, nullptr};
    defs[1] = ToolBarDefItem{empty, -1, DEF_SEPARATOR, 0, 0, 0, nullptr, nullptr, nullptr};
    defs[2] = ToolBarDefItem{semicolon, 1, 3, 0, 0, 0, libraryTip, nullptr, nullptr};
    defs[3] = ToolBarDefItem{empty, 1, DEF_SEARCH_COMBO, 0, 0, 0, nullptr, nullptr, nullptr};
    defs[4] = ToolBarDefItem{nullptr, -1, DEF_SEPARATOR, 0, 0, 0, nullptr, nullptr, nullptr};  // not written
    // Each start is an index into defs: [ToolBar] gets entries 0 and 1, [ToolBar2] gets the
    // entries from 2 on, and NO_ROW marks the rows that are not there.
    int16_t starts[5] = {0, 2, NO_ROW, NO_ROW, NO_ROW};
    ASSERT_EQ(WriteToolBarDefinitionsFrom(defs, starts), 1);
    std::string file = ReadFile(Path("VJWKEY.INI"));
    EXPECT_EQ(file.find("old"), std::string::npos) << file;
    EXPECT_EQ(file.find("[ToolBar4]"), std::string::npos) << file;
    EXPECT_EQ(file.substr(0, 7), "; top\r\n");
    // The bar sections are taken out of their old places and written again after the sections that
    // stay, so [Key] now comes before [ToolBar].
    EXPECT_NE(file.find("[Key]\r\nCTRL\t\tz\t= FileOpen\r\n[ToolBar]\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("[ToolBar2]\r\n\";semi\"\t\t3\r\n"), std::string::npos) << file;  // the library's tooltip is not written
    // The separator's line: an empty label in quotes, a tab and no command.
    EXPECT_NE(file.find("\"\"\t\r\n"), std::string::npos) << file;
    ReadBack();
    // Five entries went in and four come back, because the last separator never reached the file.
    ASSERT_EQ(Count(ToolBarDefs), 4);
    EXPECT_EQ(ToolBarRowCount, 2);
    EXPECT_EQ(ToolBarRowStart[1], 2);
    EXPECT_EQ(Str(ToolBarDefs[0].Label), quoted);
    EXPECT_EQ(Str(ToolBarDefs[0].ToolTip), tip);
    EXPECT_EQ(ToolBarDefs[0].Id, CommandIdFromName("FileSave"));
    EXPECT_EQ(Str(ToolBarDefs[1].Label), "");
    EXPECT_EQ(ToolBarDefs[1].Kind, DEF_SEPARATOR);
    EXPECT_EQ(Str(ToolBarDefs[2].Label), semicolon);
    EXPECT_EQ(ToolBarDefs[2].Kind, 3);
    EXPECT_EQ(ToolBarDefs[3].Kind, DEF_SEARCH_COMBO);
    // A successful write leaves a backup of the key file behind.
    EXPECT_TRUE(shelltest::Exists(Path("VJWKEY.BAK")));
}

TEST_F(BarSetupTest, AKeyFileTooLargeForTheReaderIsNotWritten)
{
    // Grows from 8 bytes in comment lines of 43 bytes until it reaches 61400, which ends at 8 +
    // 1428 * 43 = 61412 bytes. The shell still starts with a file of this size, but the new
    // section no longer fits.
    std::string big = "[Menu]\r\n";
    while (big.size() < 61400) big += "; padding padding padding padding padding\r\n";
    StartWith(big);
    std::string before = ReadFile(Path("VJWKEY.INI"));
    // These 62 characters, with the quotes, tabs, command name and section heading, add nearly 90
    // bytes to the file.
    static char label[] = "a label long enough to pass the limit of what the reader opens";
    ToolBarDefItem defs[3] = {};
    defs[0] = ToolBarDefItem{label, int16_t(CommandIdFromName("FileSave")), DEF_COMMAND, 0, 0, 0, nullptr, nullptr, nullptr};
    int16_t starts[5] = {0, NO_ROW, NO_ROW, NO_ROW, NO_ROW};
    EXPECT_EQ(WriteToolBarDefinitionsFrom(defs, starts), 0);
    // The refusal comes before anything on disk is touched: the file is the same byte for byte and
    // no backup was made.
    EXPECT_EQ(ReadFile(Path("VJWKEY.INI")), before);
    EXPECT_FALSE(shelltest::Exists(Path("VJWKEY.BAK")));
}

TEST_F(BarSetupTest, TheWorkListMarksRowsAndAnEmptyRowEndsThem)
{
    StartWith("[ToolBar]\r\n\"a\"\tFileOpen\r\n\"b\"\tFileSave\r\n[ToolBar2]\r\n\"c\"\tFileClose\r\n[ToolBar3]\r\n\"d\"\tUndo\r\n");
    ASSERT_EQ(BuildToolBarWorkList(), 1);
    std::string shape;
    // Draws the list as a string with "|" for a row marker. The markers have nonzero Ids, so they
    // do not end the loop.
    for (int i = 0; ToolBarWorkList[i].Id; i++)
        shape += IsRowMarker(ToolBarWorkList[i].Id) ? std::string("|") : std::string(ToolBarWorkList[i].Label);
    // A marker stands before each row and one closes the list, which puts "c" at index 4 and the
    // last marker at index 7.
    EXPECT_EQ(shape, "|ab|c|d|");
    // "c" removed: row 2 is empty, so row 3 goes with it.
    FreeBarDefinition(&ToolBarWorkList[4]);
    // Moves the marker, "d" and the closing marker from 5..7 to 4..6, which leaves two markers
    // side by side, that is, an empty row 2. The entry at 4 is freed before this, since the move
    // overwrites its pointers.
    std::memmove(&ToolBarWorkList[4], &ToolBarWorkList[5], sizeof(ToolBarDefItem) * 3);
    // Index 7 still holds a second copy of the closing marker; zeroing it gives the list its end.
    ToolBarWorkList[7] = ToolBarDefItem{};
    HWND before = ToolBarWindow;
    ApplyToolBarWorkList();
    // Applying the list replaces the bar's window, so a handle kept from before is no longer the
    // bar.
    EXPECT_NE(ToolBarWindow, before);
    EXPECT_EQ(Count(ToolBarDefs), 2);
    EXPECT_EQ(ToolBarRowCount, 1);
    // A second round without changes has to give the same two buttons.
    ASSERT_EQ(BuildToolBarWorkList(), 1);
    ApplyToolBarWorkList();  // frees the work list's copies into the bar
    EXPECT_EQ(Count(ToolBarDefs), 2);
}

// The dialogs as a person uses them: a text button added after the first
// entry, then the list saved; the key file holds the new row.
TEST_F(BarSetupTest, AButtonAddedInTheDialogsIsAppliedAndSaved)
{
    StartWith("[ToolBar]\r\n\"a\"\tFileOpen\r\n");
    int step = 0;
    std::vector<std::string> said;
    // Called for a dialog that has come up, and plays the user's part in it. The settings dialog
    // is answered twice: first to add a button, then, once the add dialog has closed, to save.
    answer = [&](const std::string& caption) {
        HWND dialog = GetActiveWindow();
        // Message boxes are known by their text control, whatever their caption says.
        if (GetDlgItem(dialog, IDC_MESSAGE_TEXT)) {
            char text[512] = "";
            GetDlgItemText(dialog, IDC_MESSAGE_TEXT, text, sizeof text);
            said.push_back(text);
            // Says Yes where that button is shown and OK otherwise. The command is posted, so this
            // function returns before the box closes.
            PostMessage(dialog, WM_COMMAND, IsWindowVisible(GetDlgItem(dialog, IDYES)) ? IDYES : IDOK, 0);
            return;
        }
        auto click = [&](int id) { plat::HeadlessClick(GetDlgItem(dialog, id), 3, 3); };
        // This caption contains the settings dialog's caption as well, so it has to be tested
        // first.
        if (caption.find("ツールバー設定（追加）") != std::string::npos) {
            click(IDC_BUTTON_TEXT_KIND);
            // The click puts the focus in the label field, where the typed text then goes.
            click(IDC_BUTTON_LABEL);
            plat::HeadlessType("new");
            HWND commands = GetDlgItem(dialog, IDC_KEYSET_COMMANDS);
            // LB_SELECTSTRING looks for an entry that begins with the text; the space at the end
            // rules out longer command names starting with FileClose.
            SendMessage(commands, LB_SELECTSTRING, WPARAM(-1), LPARAM("FileClose "));
            // A selection made by message does not notify the parent, so the notification is sent
            // by hand.
            SendMessage(dialog, WM_COMMAND, IDC_KEYSET_COMMANDS, MAKELPARAM(commands, LBN_SELCHANGE));
            click(IDOK);
        } else if (caption.find("ツールバー設定") != std::string::npos) {
            HWND list = GetDlgItem(dialog, IDC_TOOLBAR_SET_LIST);
            if (step++ == 0) {
                // In the work list index 0 is the row marker and index 1 is "a", so the new button
                // goes in after "a".
                SendMessage(list, LB_SETCURSEL, 1, 0);
                click(IDC_TOOLBAR_SET_ADD);
            } else {
                click(IDC_TOOLBAR_SET_SAVE);
            }
        } else {
            // Closes an unexpected dialog, which would otherwise keep ToolBarSet from returning.
            plat::HeadlessKey(VK_ESCAPE);
        }
    };
    ToolBarSet(nullptr);
    ASSERT_EQ(Count(ToolBarDefs), 2);
    EXPECT_EQ(Str(ToolBarDefs[1].Label), "new");
    EXPECT_EQ(ToolBarDefs[1].Id, CommandIdFromName("FileClose"));
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1], "ツールバー定義を保存しました");
    // The start file had one tab after "a" and the saved one has two: the old entry is written
    // anew along with the added one.
    EXPECT_NE(ReadFile(Path("VJWKEY.INI")).find("[ToolBar]\r\n\"a\"\t\tFileOpen\r\n\"new\"\t\tFileClose\r\n"), std::string::npos)
        << ReadFile(Path("VJWKEY.INI"));
}

}  // namespace
