// The editor in-process with the macro engine bound: macro files run by -M
// and by a macro spec change the document, save it and leave their status
// text; the phases of a run, @JumpMacro chains, missing procedures and
// over-long specs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "macrohost/engine.h"
#include "macrohost/host.h"
#include "macrohost/macrocmds.h"
#include "display/keywords.h"
#include "display/services.h"
#include "tests/shell/shellfixture.h"
#include "editing/insert.h"
#include "editing/services.h"
#include "textstore/msgbox.h"
#include "textstore/opendoc.h"
#include "textstore/rows.h"

using shelltest::ReadFile;
using shelltest::WriteFile;

namespace {

class MacroHostTest : public ShellTest {
protected:
    // Starts the editor on memo.txt (two lines) with the given extra
    // arguments, the macro engine bound.
    void StartOnMemo(std::vector<std::string> extra = {})
    {
        DefaultFiles();
        WriteFile(Path("memo.txt"), "one\r\ntwo\r\n");
        extra.insert(extra.begin(), Path("memo.txt"));
        ASSERT_EQ(Start(extra), INIT_RUN);
        ASSERT_EQ(MacroFeatureOn, 1);
        ASSERT_TRUE(MacroEngineLoaded());
        ASSERT_NE(ActiveDocument(), nullptr);
    }

    // A screen line of the active document.
    std::string RowText(int32_t row)
    {
        Document* doc = ActiveDocument();
        RowInfo info{};
        if (!doc || !GetRowInfo(doc, row, 1, &info, nullptr) || !info.Text) return "";
        return std::string(info.Text, info.Length);
    }
    std::string FirstRow() { return RowText(0); }
};

// -M runs its macro at start-up, before the files of the command line
// are open: an editor-wide member works, the status text stays.
TEST_F(MacroHostTest, MacroOptionRunsAtStartUp)
{
    WriteFile(Path("hello.mac"), "sub greet\r\n  print \"in \" & @@MacroDirectory$ & str$(@@Version)\r\nend sub\r\n");
    StartOnMemo({"-Mhello.mac, greet "});
    std::string macroDir = dir;
    for (char& c : macroDir)
        if (c == '/') c = '\\';
    EXPECT_EQ(std::string(MacroStatusText()), "in " + macroDir + " 500");
    EXPECT_TRUE(captions.empty()) << captions[0];
    Shutdown();
}

// The binding gives macro source colouring the engine's keywords and
// constants besides the members.
TEST_F(MacroHostTest, BindingFillsTheMacroKeywordGroups)
{
    StartOnMemo();
    const MacroKeywordTableRecord& t = MacroKeywordTable;
    EXPECT_GT(t.GroupEnds[0], 0);
    EXPECT_GT(t.GroupEnds[1], t.GroupEnds[0]);
    EXPECT_GT(t.GroupEnds[2], t.GroupEnds[1]);
    Shutdown();
}

// -M opens a second document, edits it with members and saves it.
TEST_F(MacroHostTest, MacroOptionOpensEditsAndSaves)
{
    WriteFile(Path("b.txt"), "b\r\n");
    WriteFile(Path("save.mac"), "sub main\r\n  @@Global$(\"b\") = str$(@@OpenFile(\"" + Path("b.txt") + "\"))\r\n"
                                "  @Insert \"saved \" & @Filename$ & \" \"\r\n  @FileSave\r\nend sub\r\n");
    StartOnMemo({"-Msave.mac"});
    EXPECT_TRUE(captions.empty()) << captions[0] << ": " << texts[0];
    EXPECT_EQ(ReadFile(Path("b.txt")), "saved b.txt b\r\n");
    EXPECT_EQ(ReadFile(Path("memo.txt")), "one\r\ntwo\r\n");
    Shutdown();
}

// A key bound to a macro runs it, and so does its macro command; menus and
// bars show that command as the attribute line of the menu file says:
// disabled, with the reason, on a read-only document.
TEST_F(MacroHostTest, KeyRunsAMacroAndItsCommandFollowsTheAttributes)
{
    WriteFile(Path("ins.mac"), "sub main\r\n  @Insert \"K\"\r\nend sub\r\n");
    WriteFile(Path("m.VMA"), "ins.mac 1R 挿入する\r\n");
    WriteFile(Path("VJWKEY.INI"), "[Key]\r\nF5 = $ins.mac\r\n");
    StartOnMemo();
    plat::HeadlessKey(VK_F5);
    Pump();
    EXPECT_EQ(FirstRow(), "Kone");
    const uint16_t id = RegisterMacroCommand("ins.mac");
    ExecuteInput(ActiveDocumentWindow, id, INPUT_COMMAND);
    Pump();
    EXPECT_EQ(FirstRow(), "KKone");
    EXPECT_TRUE(captions.empty()) << captions[0] << ": " << texts[0];
    // Read-only: the menus and bars show the command disabled, with why.
    ActiveDocument()->ReadOnly = 1;
    char reason[256] = "";
    EXPECT_EQ(IsCommandEnabled(ActiveDocument(), id, 1, reason), 0);
    EXPECT_NE(std::string(reason).find("文書が書き込み禁止になっている"), std::string::npos) << reason;
    ActiveDocument()->ReadOnly = 0;
    EXPECT_NE(IsCommandEnabled(ActiveDocument(), id, 1, reason), 0);
    Shutdown();
}

// MacroExecMain saves the one macro file being edited and runs its main;
// with two of them open it says so and runs nothing.
TEST_F(MacroHostTest, MacroExecMainSavesAndRunsTheEditedMacro)
{
    WriteFile(Path("x.mac"), "sub main\r\n  @@Global$(\"m\") = @@Global$(\"m\") & \"x\"\r\nend sub\r\n");
    WriteFile(Path("y.MAC"), "sub main\r\nend sub\r\n");
    WriteFile(Path("show.mac"), "sub main\r\n  print @@Global$(\"m\")\r\nend sub\r\n");
    StartOnMemo({Path("x.mac")});
    ASSERT_NE(std::string(ActiveDocument()->Pathname).find("x.mac"), std::string::npos);
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
    InsertString(CurrentDocument, "  ", 2);
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
    const unsigned execMain = CommandIdFromName("MacroExecMain");
    ExecuteInput(ActiveDocumentWindow, execMain, INPUT_COMMAND);
    Pump();
    EXPECT_EQ(ReadFile(Path("x.mac")).substr(0, 6), "  sub ");
    EXPECT_FALSE(ActiveDocument()->Modified);
    RunMacroSpec("show.mac");
    Pump();
    EXPECT_STREQ(MacroStatusText(), "x");
    EXPECT_TRUE(captions.empty()) << captions[0] << ": " << texts[0];
    std::string message;
    answer = [&](const std::string&) {
        char text[600] = "";
        GetDlgItemText(GetActiveWindow(), IDC_MESSAGE_TEXT, text, sizeof text);
        message = text;
        plat::HeadlessKey(VK_ESCAPE);
    };
    OpenDocument(Path("y.MAC").c_str(), 0, -1);
    Pump();
    ExecuteInput(ActiveDocumentWindow, execMain, INPUT_COMMAND);
    Pump();
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_NE(message.find("複数編集"), std::string::npos) << message;
    RunMacroSpec("show.mac");
    Pump();
    EXPECT_STREQ(MacroStatusText(), "x");
    Shutdown();
}

TEST_F(MacroHostTest, MacroSpecEditsTheDocumentAndRunsCommands)
{
    WriteFile(Path("edit.mac"),
              "sub main\r\n"
              "  @Line = 2\r\n"
              "  @Insert \"X\" & @Text$(1)\r\n"
              "  @MoveFileBottom\r\n"
              "  print \"lines \" & str$(@LastLine) & \" \" & @Filename$\r\n"
              "end sub\r\n");
    StartOnMemo();
    RunMacroSpec("edit.mac");
    Pump();
    Document* doc = ActiveDocument();
    EXPECT_EQ(RowText(1), "Xonetwo");
    EXPECT_TRUE(doc->Modified);
    // The command row MoveFileBottom moved the cursor to the end of the text.
    EXPECT_EQ(doc->CursorRow, 2);
    EXPECT_FALSE(MacroRunning);
    EXPECT_STREQ(MacroStatusText(), "lines  3 memo.txt");
    EXPECT_TRUE(captions.empty()) << captions[0] << ": " << texts[0];
    Shutdown();
}

// Each phase inserts its letter at the cursor, so the first line collects
// the letters of every case in the order the phases ran.
TEST_F(MacroHostTest, PhasesRunInOrderAndStopAsTheRunSays)
{
    const struct {
        const char* autoStart;  // body of AutoStart; null: none
        const char* proc;       // body of the procedure
        const char* autoEnd;    // body of AutoEnd; null: none
        const char* inserted;   // what the phases inserted together
        bool box;               // the run ends with an error box
    } cases[] = {
        {"@Insert \"S\"", "@Insert \"P\"", "@Insert \"E\"", "SPE", false},
        {nullptr, "@Insert \"P\"", nullptr, "P", false},
        // end in AutoStart skips the procedure and AutoEnd
        {"@Insert \"S\" : end", "@Insert \"P\"", "@Insert \"E\"", "S", false},
        // end in the procedure still runs AutoEnd
        {"@Insert \"S\"", "@Insert \"P\" : end : @Insert \"Q\"", "@Insert \"E\"", "SPE", false},
        // an error raised by a member (a number where text must be) skips AutoEnd
        {"@Insert \"S\"", "@Insert \"P\" : @Insert 5 : @Insert \"Q\"", "@Insert \"E\"", "SP", true},
    };
    StartOnMemo();
    std::string expected;
    for (const auto& c : cases) {
        std::string source;
        if (c.autoStart) source += std::string("sub AutoStart\r\n  ") + c.autoStart + "\r\nend sub\r\n";
        source += std::string("sub run\r\n  ") + c.proc + "\r\nend sub\r\n";
        if (c.autoEnd) source += std::string("sub AutoEnd\r\n  ") + c.autoEnd + "\r\nend sub\r\n";
        WriteFile(Path("phases.mac"), source);
        captions.clear();
        RunMacroSpec("phases.mac,run");
        Pump();
        expected += c.inserted;
        EXPECT_EQ(FirstRow(), expected + "one") << c.proc;
        EXPECT_EQ(captions.size(), c.box ? 1u : 0u) << c.proc;
        EXPECT_FALSE(MacroRunning);
    }
    Shutdown();
}

// @JumpMacro in AutoStart ends the phases; the target runs next, a
// relative file found in the macro directory, with its procedure.
TEST_F(MacroHostTest, JumpMacroChainsToAnotherFile)
{
    WriteFile(Path("first.mac"),
              "sub AutoStart\r\n  @Insert \"A\" : @@JumpMacro \" second.mac , next \"\r\nend sub\r\n"
              "sub main\r\n  @Insert \"M\"\r\nend sub\r\n");
    WriteFile(Path("second.mac"),
              "sub next\r\n  @Insert \"N\"\r\nend sub\r\nsub main\r\n  @Insert \"Z\"\r\nend sub\r\n");
    StartOnMemo();
    RunMacroSpec("first.mac");
    Pump();
    EXPECT_EQ(FirstRow(), "ANone");
    EXPECT_TRUE(captions.empty()) << captions[0] << ": " << texts[0];
    Shutdown();
}

TEST_F(MacroHostTest, MissingProcedureIsReportedAndNothingRuns)
{
    WriteFile(Path("one.mac"), "sub main\r\n  @Insert \"M\"\r\nend sub\r\n");
    StartOnMemo();
    std::string message;
    answer = [&](const std::string&) {
        char text[600] = "";
        GetDlgItemText(GetActiveWindow(), IDC_MESSAGE_TEXT, text, sizeof text);
        message = text;
        plat::HeadlessKey(VK_ESCAPE);
    };
    RunMacroSpec("one.mac,nosuch");
    Pump();
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_NE(captions[0].find("マクロ 解析エラー"), std::string::npos);
    EXPECT_NE(message.find("プロシージャnosuch が見つかりません"), std::string::npos) << message;
    EXPECT_EQ(FirstRow(), "one");
    Shutdown();
}

// A spec or a joined path longer than its buffer runs nothing: the user
// sees why in the status line.
TEST_F(MacroHostTest, OverLongSpecsRunNothing)
{
    WriteFile(Path("one.mac"), "sub main\r\n  @Insert \"M\"\r\nend sub\r\n");
    StartOnMemo();
    const std::string longName(240, 'n');
    const std::string specs[] = {
        std::string(300, 'x') + ".mac",      // beyond the macro-spec buffer
        longName + ".mac",                   // fits the macro spec, not the joined path
        "one.mac," + std::string(290, 'p'),  // the procedure part makes it too long
    };
    for (const std::string& spec : specs) {
        RunMacroSpec(spec.c_str());
        Pump();
        EXPECT_EQ(FirstRow(), "one");
        EXPECT_TRUE(captions.empty()) << captions[0];
        EXPECT_NE(std::string(GetStatusMessage()).find("長すぎます"), std::string::npos) << spec.size();
    }
    Shutdown();
}

}  // namespace
