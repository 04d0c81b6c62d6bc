// The macro list: entries from the macro directory and the macro-menu
// files with their descriptions, running a file's main or a procedure
// chosen in the procedure list, the documentation of macro commands.
#include <gtest/gtest.h>

#include <string>

#include "editing/keyset.h"
#include "editing/keyset.rh"
#include "macrohost/engine.h"
#include "macrohost/host.h"
#include "macrohost/macrocmds.h"
#include "macrohost/macrolist.rh"
#include "macrohost/services.h"
#include "tests/shell/shellfixture.h"
#include "textstore/rows.h"

using shelltest::WriteFile;

namespace {

class MacroListTest : public ShellTest {
protected:
    std::vector<std::string> lines;  // the list's lines as shown

    void StartOn()
    {
        DefaultFiles();
        WriteFile(Path("memo.txt"), "one\r\n");
        ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
    }

    std::string FirstRow()
    {
        RowInfo info{};
        Document* doc = ActiveDocument();
        if (!doc || !GetRowInfo(doc, 0, 1, &info, nullptr) || !info.Text) return "";
        return std::string(info.Text, info.Length);
    }

    // Answers the list by choosing the entry that begins with name and
    // pressing button; the procedure list by choosing procedure.
    void Choose(const std::string& name, int button, const std::string& procedure = "")
    {
        answer = [this, name, button, procedure](const std::string&) {
            HWND d = GetActiveWindow();
            if (HWND list = GetDlgItem(d, IDC_MACRO_LIST)) {
                lines.clear();
                const int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
                int pick = -1;
                for (int i = 0; i < n; i++) {
                    char text[400] = "";
                    SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
                    lines.push_back(text);
                    if (pick < 0 && lines.back().compare(0, name.size(), name) == 0) pick = i;
                }
                SendMessage(list, LB_SETCURSEL, WPARAM(pick), 0);
                PostMessage(d, WM_COMMAND, WPARAM(button), 0);
            } else if (HWND procs = GetDlgItem(d, IDC_PROCEDURE_LIST)) {
                const int i = int(SendMessage(procs, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(procedure.c_str())));
                SendMessage(procs, LB_SETCURSEL, WPARAM(i), 0);
                PostMessage(d, WM_COMMAND, IDOK, 0);
            } else {
                plat::HeadlessKey(VK_ESCAPE);
            }
        };
    }
};

TEST_F(MacroListTest, ListsFilesAndMenuMacrosAndRunsTheChoice)
{
    WriteFile(Path("b.mac"), "'Bの説明\r\n'*b.txt\r\nsub main\r\n  @Insert \"B\"\r\nend sub\r\n"
                             "  proc other\r\n  @Insert \"O\"\r\nend sub\r\n");
    WriteFile(Path("a.mac"), "\r\nsub main\r\n  @Insert \"A\"\r\nend sub\r\n");
    // Descriptions are cut at 80 bytes with the quote, 85 from a menu file.
    WriteFile(Path("c.mac"), "'" + std::string(100, 'c') + "\r\nsub main\r\nend sub\r\n");
    WriteFile(Path("m.VMA"), "[x]\r\n\"a\" $a.mac\r\na.mac 1 メニューのA\r\nc.mac 1 " + std::string(100, 'd') + "\r\n");
    StartOn();
    Choose("b.mac", IDC_MACRO_MAIN);
    MacroList(ActiveDocument());
    Pump();
    EXPECT_EQ(FirstRow(), "Bone");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "a.mac          :");
    EXPECT_EQ(lines[1], "b.mac          :Bの説明");
    EXPECT_EQ(lines[2], "c.mac          :" + std::string(79, 'c'));
    EXPECT_EQ(lines[3], "$a.mac" + std::string(34, ' ') + ":メニューのA");
    EXPECT_EQ(lines[4], "$c.mac" + std::string(34, ' ') + ":" + std::string(85, 'd'));
    // The default button lists the procedures; the one chosen runs.
    Choose("b.mac", IDOK, "other");
    MacroList(ActiveDocument());
    Pump();
    EXPECT_EQ(FirstRow(), "BOone");
    Shutdown();
}

TEST_F(MacroListTest, NoMacroFilesTellsTheStatusLine)
{
    StartOn();
    MacroList(ActiveDocument());
    Pump();
    EXPECT_TRUE(captions.empty());
    Shutdown();
}

// The documentation of a macro command: a text file named by the macro's
// second line, else the macro's .txt twin; none for a macro with neither.
TEST_F(MacroListTest, MacroCommandHelpFindsTheDocumentation)
{
    WriteFile(Path("d.mac"), "'desc\r\n'*d-doc.txt\r\nsub main\r\nend sub\r\n");
    WriteFile(Path("d-doc.txt"), "documentation\r\n");
    WriteFile(Path("e.mac"), "'desc\r\nsub main\r\nend sub\r\n");
    WriteFile(Path("f.mac"), "sub main\r\nend sub\r\n");
    WriteFile(Path("f.txt"), "twin\r\n");
    StartOn();
    // The reference is upper-cased; the file is found all the same.
    EXPECT_EQ(HasMacroCommandHelp(RegisterMacroCommand("d.mac")), 1);
    EXPECT_EQ(HasMacroCommandHelp(RegisterMacroCommand("e.mac")), 0);
    EXPECT_EQ(HasMacroCommandHelp(RegisterMacroCommand("f.mac")), 1);
    EXPECT_EQ(HasMacroCommandHelp(6000), 0);
    ShowMacroCommandHelp(RegisterMacroCommand("f.mac"));
    Pump();
    EXPECT_EQ(FirstRow(), "twin");
    Shutdown();
}

// Picking from the key-definition dialog: the macro list in pick mode shows
// no run, edit or documentation buttons, and the procedure chosen in the
// procedure list goes into the dialog's macro field relative to the macro
// directory.
TEST_F(MacroListTest, PickWritesTheReferenceIntoTheKeyDialogsField)
{
    WriteFile(Path("b.mac"), "'B\r\nsub main\r\nend sub\r\nproc other\r\nend sub\r\n");
    WriteFile(Path("VJWKEY.INI"), "[Key]\r\n\t\tF5\t= FileSave\r\n");
    StartOn();
    std::string field;
    bool picked = false, mainShown = true;
    answer = [&](const std::string&) {
        HWND d = GetActiveWindow();
        if (HWND list = GetDlgItem(d, IDC_MACRO_LIST)) {
            mainShown = IsWindowVisible(GetDlgItem(d, IDC_MACRO_MAIN));
            SendMessage(list, LB_SETCURSEL, 0, 0);
            PostMessage(d, WM_COMMAND, IDOK, 0);
        } else if (HWND procs = GetDlgItem(d, IDC_PROCEDURE_LIST)) {
            SendMessage(procs, LB_SETCURSEL, WPARAM(SendMessage(procs, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("other"))), 0);
            PostMessage(d, WM_COMMAND, IDOK, 0);
        } else if (GetDlgItem(d, IDC_KEYSET_TEXT)) {
            if (!picked) {
                picked = true;
                CheckRadioButton(d, IDC_KEYSET_KIND_COMMAND, IDC_KEYSET_KIND_MACRO, IDC_KEYSET_KIND_MACRO);
                PostMessage(d, WM_COMMAND, IDC_KEYSET_KIND_MACRO, 0);
                PostMessage(d, WM_COMMAND, IDC_KEYSET_BROWSE_MACRO, 0);
                return;
            }
            char text[300] = "";
            GetDlgItemText(d, IDC_KEYSET_TEXT, text, sizeof text);
            field = text;
            PostMessage(d, WM_COMMAND, IDCANCEL, 0);
        } else if (HWND keys = GetDlgItem(d, IDC_KEYSET_LIST)) {
            if (picked) {
                PostMessage(d, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            SendMessage(keys, LB_SETCURSEL, 0, 0);
            PostMessage(d, WM_COMMAND, IDC_KEYSET_CHANGE, 0);
        } else {
            plat::HeadlessKey(VK_ESCAPE);
        }
    };
    KeySet(ActiveDocument());
    Pump();
    EXPECT_TRUE(picked);
    EXPECT_FALSE(mainShown);
    EXPECT_EQ(field, "b.mac,other");
    Shutdown();
}

}  // namespace
