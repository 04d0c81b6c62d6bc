// Members of macros on a small document: reads, writes, ranges and
// refusals, in tables; event macros, registered macros and macro commands
// with their attribute lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/barwindow.h"
#include "display/helpline.h"
#include "editing/caret.h"
#include "editing/view.h"
#include "display/services.h"
#include "editing/commands.h"
#include "editing/services.h"
#include "macrohost/engine.h"
#include "macrohost/events.h"
#include "macrohost/host.h"
#include "macrohost/macrocmds.h"
#include "search/lists/preview.h"
#include "tests/shell/shellfixture.h"
#include "textstore/opendoc.h"
#include "textstore/rows.h"
#include "textstore/settings.h"

using shelltest::ReadFile;
using shelltest::WriteFile;

namespace {

class MembersTest : public ShellTest {
protected:
    void StartOn(const std::string& text, std::vector<std::string> extra = {})
    {
        DefaultFiles();
        WriteFile(Path("memo.txt"), text);
        extra.insert(extra.begin(), Path("memo.txt"));
        ASSERT_EQ(Start(extra), INIT_RUN);
        ASSERT_TRUE(MacroEngineLoaded());
    }

    // Runs main of a macro made of the given lines; what it printed last.
    std::string Run(const std::string& body)
    {
        WriteFile(Path("t.mac"), "sub main\r\n" + body + "\r\nend sub\r\n");
        captions.clear();
        texts.clear();
        MacroStatusBufferClear();
        RunMacroSpec("t.mac");
        Pump();
        return MacroStatusText();
    }
    static void MacroStatusBufferClear() { MacroStatusBuffer[0] = 0; }
    bool ErrorShown() const { return !captions.empty(); }

    std::string RowText(int32_t row)
    {
        Document* doc = ActiveDocument();
        RowInfo info{};
        if (!doc || !GetRowInfo(doc, row, 1, &info, nullptr) || !info.Text) return "";
        return std::string(info.Text, info.Length);
    }
};

TEST_F(MembersTest, EveryMemberRowHasAHandler)
{
    const MacroPropertyEntry* table = MacroPropertyTable();
    for (int row = 0; row < 318; row++) EXPECT_NE(table[row].Handler, 0u) << table[row].Name;
    EXPECT_EQ(table[318 + COMMAND_COUNT].Name, nullptr);
}

// Each case prints a value after its statements, or raises an error.
TEST_F(MembersTest, ReadsWritesAndRanges)
{
    const struct {
        const char* body;
        const char* printed;  // null: an error box
    } cases[] = {
        {"print str$(@LastLine)", " 3"},
        {"@Line = 99 : print str$(@Line)", " 3"},
        {"@Line = 2 : @BytePos = 3 : print str$(@BytePos) & str$(@Code)", " 3 111"},
        {"print @Text$(0) & @Text$(1) & \"|\" & @Text$(9) & \"|\"", "oneone||"},
        {"print str$(@LineCount(99))", " 1"},
        {"print str$(@JumpLineCr(1))", "0"},
        {"print str$(@JumpLineCr(6))", nullptr},
        {"@Tab = 4 : print str$(@Tab)", " 4"},
        {"@Tab = 6", nullptr},
        {"@Width = 19", nullptr},
        {"@Width = 60 : print str$(@Width)", " 60"},
        {"@KeywordNum = 0", nullptr},
        {"print str$(@KeywordNum)", " 1"},
        {"@InterLine = -3 : print str$(@InterLine)", "-3"},
        {"@InterLine = 6", nullptr},
        {"@PrintTab = 5 : print str$(@PrintTab)", "-1"},
        {"@PrintTab = 0 : print str$(@PrintTab)", "0"},
        {"@Caption$(1) = \"ab\\tc\" : print @Caption$(1)", "ab\\tc"},
        {"@Caption$(11) = \"x\"", nullptr},
        {"@Caption$(2) = \"123456789012345678901\"", nullptr},
        {"@@HighScroll = 0", nullptr},
        {"@@OpenHeight = 0 : print str$(@@OpenHeight)", "0"},
        {"@@Share = 2 : @@Share = 3 : print str$(@@Share) & str$(@@Share = 3)", " 3-1"},
        {"@@ZenHanMode = 5 : print str$(@@ZenHanMode)", " 5"},
        {"@@StatusKanjiCode = 0", nullptr},
        {"@@StatusKanjiCode = 2 : print str$(@@StatusKanjiCode)", " 2"},
        {"@@TagFilename$ = \"\" : print @@TagFilename$", "TAGS"},
        {"@@TagFilename$ = \"12345678901234567890\" : print @@TagFilename$", "12345678901234567890"},
        {"@@TagFilename$ = \"123456789012345678901\"", nullptr},
        {"@@BackupDir$ = \"a/b\" : print @@BackupDir$", "a\\b"},
        {"@@HelpFileName$(6) = \"x\"", nullptr},
        {"print str$(@@Version) & str$(@@InternalVar(2)) & str$(@InternalVar(0))",  " 50000"},
        {"print str$(@@InternalVar(5))", nullptr},
        {"@@Global$(\"k\") = \"v\" : print @@Global$(\"k\")", "v"},
        {"@@Global$(\"k\") = \"\" : print \"[\" & @@Global$(\"k\") & \"]\"", "[]"},
        {"@@WindowVar(5) = 7 : print str$(@@WindowVar(5))", " 7"},
        {"print str$(@@WindowVar(6))", nullptr},
        {"print \"[\" & @@Command$(3) & \"]\"", "[]"},
        {"print @@Command$(11)", nullptr},
        {"@@HanTateChar(65) = 0 : print str$(@@HanTateChar(65)) & str$(@@HanTateChar(66))", "0-1"},
        {"print str$(@@GetHwnd(1) = @hwnd) & str$(@@GetHwnd(0))", "-10"},
        {"@@Key = -1 : print str$(@@Key)", " 65535"},
        {"@@ImeString$ = \"x\" : print @@ImeString$", "x"},
        {"@@OpenFileCode = 4", nullptr},
        {"FilePrintOK 0", nullptr},
        {"@@StopSearchBad = 1 : print str$(@@StopSearchBad) & str$(@@SearchFound)", "-1-1"},
        {"@@RegistryLoadNum = 1", nullptr},
        {"@@RegistrySaveNum = 5 : print str$(@@RegistryLoadNum) & str$(@@RegistrySaveNum)", "00"},
        // @Err is about the command that ran last.
        {"@Undo : print str$(@@Err)", "-1"},
        {"@Undo : @MoveFileBottom : print str$(@@Err)", "0"},
    };
    StartOn("one\r\ntwo\r\n");
    for (const auto& c : cases) {
        const std::string printed = Run(c.body);
        if (c.printed) {
            EXPECT_FALSE(ErrorShown()) << c.body << ": " << (texts.empty() ? "" : texts[0]);
            EXPECT_EQ(printed, c.printed) << c.body;
        } else {
            EXPECT_TRUE(ErrorShown()) << c.body;
        }
        EXPECT_FALSE(MacroRunning);
    }
    Shutdown();
}

// Searching, replacing and the word at the cursor, each case on the same
// three lines as loaded.
TEST_F(MembersTest, SearchReplaceAndWordMembers)
{
    const struct {
        const char* body;
        const char* printed;  // null: an error box
    } cases[] = {
        {"@Line = 2 : @FindStringBottom \"one\" : print str$(@@SearchFound) & str$(@Line) & str$(@BytePos)", "-1 3 6"},
        {"@FindStringBottom \"zzz\" : print str$(@@SearchFound)", "0"},
        {"@Line = 3 : @FindStringTop \"two\" : print str$(@Line) & str$(@BytePos)", " 1 5"},
        {"@Line = 1 : @BytePos = 1 : @ReplaceString2 \"one\", \"1\", 1 : print @Text$(1) & \"|\" & @Text$(3) & str$(@@ReplaceCount)",
         "1 two|four 1 2"},
        {"@ReadOnly = 1 : @ReplaceString2 \"one\", \"1\", 1", nullptr},
        {"@@ReplaceStringMulti : @@ReplaceStringMulti \"two\", \"2\" : @@ReplaceStringMulti \"four\", \"4\" : "
         "@ReplaceStringMultiExec 1 : print @Text$(1) & \"|\" & @Text$(3)",
         "one 2|4 one"},
        {"@@ReplaceStringMulti \"\", \"x\"", nullptr},
        {"@Line = 2 : @BytePos = 1 : print @GetCursorWord$", "three"},
        {"@Line = 1 : @BytePos = 2 : print @GetCursorWord$ & \"|\" & @GetCursorWord2$(\"\")", "one|one"},
        {"@Line = 3 : @MovePrevLineCr : print str$(@Line) & @TextCr$(2)", " 2three"},
        {"print str$(@CrLineToScrLine(3)) & str$(@ScrLineToCrLine(3)) & str$(@CrLineToScrLine(9))", " 3 30"},
        {"@Line = 1 : @BytePos = 5 : @BlockSelect : @BytePos = 2 : "
         "print @TextSelect$ & str$(@SelectStartBytePosCr) & str$(@SelectEndBytePosCr) & str$(@CanEdit)",
         "ne  2 50"},
    };
    for (const auto& c : cases) {
        StartOn("one two\r\nthree\r\nfour one\r\n");
        const std::string printed = Run(c.body);
        if (c.printed) {
            EXPECT_FALSE(ErrorShown()) << c.body << ": " << (texts.empty() ? "" : texts[0]);
            EXPECT_EQ(printed, c.printed) << c.body;
        } else {
            EXPECT_TRUE(ErrorShown()) << c.body;
        }
        Shutdown();
    }
}

TEST_F(MembersTest, EditingMethods)
{
    const struct {
        const char* body;
        const char* first;  // the first line afterwards
        int cursorByte;
    } cases[] = {
        {"@Insert \"ab\", 0", "abone", 0},
        {"@Insert \"ab\"", "abone", 2},
        {"@OverWrite \"XY\"", "XYe", 2},
        {"@Change 1, 1, 1, \"NN\"", "oNNe", 0},
        {"@Change 0, 1, 1, \"NN\"", "one", 0},
        {"@Insert \"\"", "one", 0},
    };
    StartOn("one\r\ntwo\r\n");
    for (const auto& c : cases) {
        Document* doc = ActiveDocument();
        Run("@Line = 1 : @BytePos = 1");
        Run(c.body);
        EXPECT_FALSE(ErrorShown()) << c.body;
        EXPECT_EQ(RowText(0), c.first) << c.body;
        EXPECT_EQ(doc->CursorByte, c.cursorByte) << c.body;
        // Back to the original line for the next case.
        Run(std::string("@Change 1, 0, ") + std::to_string(RowText(0).size()) + ", \"one\"");
    }
    // A range past the line end and a read-only document are refused.
    Run("@Change 1, 2, 9, \"x\"");
    EXPECT_TRUE(ErrorShown());
    Run("@ReadOnly = 1 : @Insert \"x\"");
    EXPECT_TRUE(ErrorShown());
    EXPECT_EQ(RowText(0), "one");
    Shutdown();
}

// A member called row after row leaves its view upkeep to the end of the
// run: the caret, the position pane and the window then show what a full
// upkeep of the final state shows, and the caret column read inside the
// run is the one of each moment.
TEST_F(MembersTest, MemberUpdatesShowTheFinalStateAtTheEnd)
{
    WriteFile(Path("VJW.INI"), "[Mode]\r\nPrLineStatus=TRUE\r\n");
    StartOn("one\r\ntwo\r\nthree\r\nfour\r\n");
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(CommonSettings.PrLineStatus, 1);
    EXPECT_EQ(Run("dim i, s\r\nfor i = 1 to 4\r\n@Change i, 0, 0, \"xy\"\r\n@Line = i\r\n@BytePos = i + 1\r\n"
                  "s = s + @XDisplay\r\nnext\r\n@Line = 2\r\n@BytePos = 4\r\nprint str$(s) + str$(@XDisplay)"),
              " 14 4");
    const std::string pngAfterRun = Path("run.png"), pngAfterUpkeep = Path("upkeep.png");
    struct Seen {
        HWND owner = 0;
        RECT rect{};
        int hide = 0;
        bool drawn = false;
        std::string pane;
    };
    auto look = [&](const std::string& png) {
        Seen seen;
        EXPECT_TRUE(plat::HeadlessCaret(&seen.owner, &seen.rect, &seen.hide, &seen.drawn));
        const char* pane = GetPositionPaneText();
        seen.pane = pane ? pane : "";
        EXPECT_TRUE(plat::HeadlessWritePng(doc->Window, png.c_str()));
        return seen;
    };
    const Seen run = look(pngAfterRun);
    EXPECT_EQ(run.owner, doc->Window);
    EXPECT_EQ(run.rect.left, doc->CaretX);
    EXPECT_EQ(run.rect.top, doc->CaretY);
    EXPECT_TRUE(run.drawn);
    UpdateCaret(doc, nullptr);
    RefreshPositionPane();
    InvalidateDocument(doc);
    UpdateWindow(doc->Window);
    Pump();
    const Seen upkeep = look(pngAfterUpkeep);
    EXPECT_EQ(run.owner, upkeep.owner);
    EXPECT_EQ(run.rect.left, upkeep.rect.left);
    EXPECT_EQ(run.rect.top, upkeep.rect.top);
    EXPECT_EQ(run.rect.right, upkeep.rect.right);
    EXPECT_EQ(run.hide, upkeep.hide);
    EXPECT_EQ(run.drawn, upkeep.drawn);
    EXPECT_EQ(run.pane, upkeep.pane);
    EXPECT_FALSE(run.pane.empty());
    EXPECT_EQ(ReadFile(pngAfterRun), ReadFile(pngAfterUpkeep));
    EXPECT_EQ(RowText(1), "xytwo");
}

int FindPaints;
WNDPROC FindPaintProc;
LRESULT CALLBACK CountFindPaint(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) FindPaints++;
    return CallWindowProc(FindPaintProc, hwnd, msg, wParam, lParam);
}

// A macro that finds match after match down a long document shows only
// the last: the window is not painted for each find, and after the run
// the caret, the position pane and the window are what a full upkeep of
// the last match shows.
TEST_F(MembersTest, FindLoopShowsTheLastMatchOnce)
{
    WriteFile(Path("VJW.INI"), "[Mode]\r\nPrLineStatus=TRUE\r\n");
    std::string text;
    for (int i = 0; i < 300; i++) text += "line with a word\r\n";
    StartOn(text);
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    UpdateWindow(doc->Window);
    FindPaints = 0;
    FindPaintProc = WNDPROC(SetWindowLong(doc->Window, GWL_WNDPROC, LONG_PTR(CountFindPaint)));
    EXPECT_EQ(Run("dim n\r\n@FindStringBottom \"word\"\r\ndo while @@SearchFound\r\nn = n + 1\r\n"
                  "@FindStringBottom \"word\"\r\nloop\r\nprint str$(n) + str$(@Line)"),
              " 300 300");
    SetWindowLong(doc->Window, GWL_WNDPROC, LONG_PTR(FindPaintProc));
    EXPECT_LE(FindPaints, 2);
    HWND owner = 0;
    RECT caret{};
    int hide = 0;
    bool drawn = false;
    EXPECT_TRUE(plat::HeadlessCaret(&owner, &caret, &hide, &drawn));
    const std::string pane = GetPositionPaneText() ? GetPositionPaneText() : "";
    const std::string pngAfterRun = Path("run.png"), pngAfterUpkeep = Path("upkeep.png");
    EXPECT_TRUE(plat::HeadlessWritePng(doc->Window, pngAfterRun.c_str()));
    UpdateCaret(doc, nullptr);
    RefreshPositionPane();
    InvalidateDocument(doc);
    UpdateWindow(doc->Window);
    Pump();
    RECT after{};
    EXPECT_TRUE(plat::HeadlessCaret(&owner, &after, &hide, &drawn));
    EXPECT_EQ(caret.left, after.left);
    EXPECT_EQ(caret.top, after.top);
    EXPECT_EQ(pane, GetPositionPaneText() ? GetPositionPaneText() : "");
    EXPECT_TRUE(plat::HeadlessWritePng(doc->Window, pngAfterUpkeep.c_str()));
    EXPECT_EQ(ReadFile(pngAfterRun), ReadFile(pngAfterUpkeep));
    Shutdown();
}

// Finds that pass over hundreds of lines show the wait pointer; in a run
// it stays up from find to find and the end of the run gives the pointer
// back its shape over the document.
TEST_F(MembersTest, FindLoopOverFarMatchesGivesThePointerBackAtTheEnd)
{
    std::string text;
    for (int i = 0; i < 3000; i++) text += i % 400 == 399 ? "a word\r\n" : "line\r\n";
    StartOn(text);
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    SetDocumentMouseCursor(doc);
    const HCURSOR shape = GetCursor();
    ASSERT_NE(shape, LoadCursor(0, IDC_WAIT));
    EXPECT_EQ(Run("dim n\r\n@FindStringBottom \"word\"\r\ndo while @@SearchFound\r\nn = n + 1\r\n"
                  "@FindStringBottom \"word\"\r\nloop\r\nprint str$(n) + str$(@Line)"),
              " 7 2800");
    EXPECT_EQ(GetCursor(), shape);
    Shutdown();
}

// A box that a macro shows after moving the cursor far shows over the
// document at its new place: the upkeep left to the end of the run is
// made when the box waits.
TEST_F(MembersTest, ABoxShowsTheDocumentAsTheRunLeftIt)
{
    std::string text;
    for (int i = 0; i < 300; i++) text += i == 250 ? "line with a word\r\n" : "line\r\n";
    StartOn(text);
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    UpdateWindow(doc->Window);
    FindPaints = 0;
    FindPaintProc = WNDPROC(SetWindowLong(doc->Window, GWL_WNDPROC, LONG_PTR(CountFindPaint)));
    int paintsWhileAsked = -1;
    plat::HeadlessSetModalCallback([&] {
        if (paintsWhileAsked < 0) paintsWhileAsked = FindPaints;
        plat::HeadlessKey(VK_RETURN);
    });
    Run("@FindStringBottom \"word\"\r\nmsgbox \"here\"");
    plat::HeadlessSetModalCallback(nullptr);
    SetWindowLong(doc->Window, GWL_WNDPROC, LONG_PTR(FindPaintProc));
    EXPECT_GT(paintsWhileAsked, 0);
    EXPECT_GT(doc->TopRow, 200);
    Shutdown();
}

TEST_F(MembersTest, UndoBlockUndoesTheEditsAtOnce)
{
    StartOn("one\r\ntwo\r\n");
    Run("@UndoBlock = 1 : @Insert \"a\" : @Line = 2 : @BytePos = 1 : @Insert \"b\" : @UndoBlock = 0");
    EXPECT_EQ(RowText(0), "aone");
    EXPECT_EQ(RowText(1), "btwo");
    Run("@Undo");
    EXPECT_EQ(RowText(0), "one");
    EXPECT_EQ(RowText(1), "two");
    Shutdown();
}

// A selection on one line longer than the answer buffer comes back cut at
// 260 bytes.
// A macro that asks for the last line of a file still being read gets the
// whole file's.
TEST_F(MembersTest, LastLineIsTheWholeFilesWhileItIsStillRead)
{
    std::string text;
    for (int i = 1; i <= 20000; i++) text += "line " + std::to_string(i) + "\r\n";
    StartOn(text);
    ASSERT_FALSE(ActiveDocument()->FullyLoaded);
    EXPECT_EQ(Run("print str$(@LastLine)"), " 20001");
    EXPECT_EQ(Run("@Line = @LastLine - 1 : print @Text$(@Line)"), "line 20000");
    Shutdown();
}

TEST_F(MembersTest, TextSelectIsCappedAtTheAnswerBuffer)
{
    StartOn(std::string(600, 'x') + "\r\n");
    Run("@BlockSelect : @MoveEndLine");
    ASSERT_NE(ActiveDocument()->SelectState, 0);
    EXPECT_EQ(Run("print str$(len(@TextSelect$))"), " 260");
    Shutdown();
}

TEST_F(MembersTest, DocumentHelpFileNamesTakeWhatTheModeFileHolds)
{
    StartOn("one\r\n");
    const std::string name(127, 'h');
    EXPECT_EQ(Run("@HelpFileName$(1) = \"" + name + "\" : print str$(len(@HelpFileName$(1)))"), " 127");
    Run("@HelpFileName$(1) = \"" + name + "h\"");
    EXPECT_TRUE(ErrorShown());
    Shutdown();
}

// ---------------------------------------------------------------------------
// Event macros

class EventsTest : public MembersTest {
protected:
    // Starts with an event-macro file of the given procedures.
    void StartWithEvents(const std::string& source, const std::string& text = "one\r\n")
    {
        WriteFile(Path("events.mac"), source);
        WriteFile(Path("VJWKEY.INI"), "[Macro]\r\nAutoMacro=events.mac\r\n");
        StartOn(text);
    }
};

// The sample event macros print on opening, which keeps the status line
// from being cleared before each command: find-next pressed again and again
// still shows one report, not each one behind the last.
TEST_F(EventsTest, FindNextAfterAnOpeningMessageReportsOnce)
{
    StartWithEvents("sub AutoOpened\r\n  print \"opened \" & @Filename$\r\nend sub\r\n", "b\r\n");
    WriteFile(Path("find.mac"), "sub main\r\n  @FindStringBottom \"b\"\r\nend sub\r\n");
    RunMacroSpec("find.mac");
    Pump();
    WriteFile(Path("other.txt"), "abc abc abc abc\r\n");
    OpenDocument(Path("other.txt").c_str(), 0, -1);
    Pump();
    ASSERT_EQ(std::string(MacroStatusText()), "opened other.txt");
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    for (int press = 0; press < 3; press++) {
        plat::HeadlessKey(VK_F5);
        Pump();
        EXPECT_EQ(doc->CursorByte, 1 + 4 * press);
        EXPECT_EQ(std::string(GetStatusMessage()), " 発見  [b]") << press;
    }
    Shutdown();
}

TEST_F(EventsTest, AutoOpenSetsDocumentSettingsBeforeTheTextLoads)
{
    WriteFile(Path("wide.txt"), std::string(100, 'w') + "\r\n");
    StartWithEvents("sub AutoOpen\r\n  @Width = 40\r\n  @WindowVar = 9\r\nend sub\r\n"
                    "sub AutoOpened\r\n  print \"opened \" & @Filename$\r\nend sub\r\n");
    OpenDocument(Path("wide.txt").c_str(), 0, -1);
    Pump();
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Width, 40);
    // 100 bytes at 40 columns: three rows and the empty last line.
    EXPECT_EQ(doc->RowCount, 4);
    EXPECT_EQ(std::string(MacroStatusText()), "opened wide.txt");
    // The event state is gone afterwards.
    EXPECT_EQ(MacroEvent, 0);
    EXPECT_EQ(MacroEventDocument, nullptr);
    Shutdown();
}

// The character code that AutoOpen sets is the one the file is read in:
// the same EUC-JP bytes come out as Shift-JIS text when it says EUC, and
// unconverted when it says Shift-JIS; AutoOpened reads back the code.
TEST_F(EventsTest, AutoOpenChoosesTheCharacterCodeOfTheLoad)
{
    const std::string euc = "\xC6\xFC\xCB\xDC\xB8\xEC\r\n";  // 日本語
    const struct {
        const char* file;
        const char* code;  // what AutoOpen writes to KanjiCode
        std::string text;  // the first row as loaded
        const char* printed;
    } cases[] = {
        {"e2.txt", "2", "日本語", " 2, 1"},
        // Read as Shift-JIS: the last lead byte before the line end is kept
        // as an escaped byte.
        {"e1.txt", "1", "\xC6\xFC\xCB\xDC\xB8\xFF\xEC", " 1,0"},
    };
    StartWithEvents("sub AutoOpen\r\n  @KanjiCode = val(@@Global$(\"code\"))\r\nend sub\r\n"
                    "sub AutoOpened\r\n  print str$(@KanjiCode) & \",\" & str$(@EUC)\r\nend sub\r\n");
    for (const auto& c : cases) {
        WriteFile(Path(c.file), euc);
        Run(std::string("@@Global$(\"code\") = \"") + c.code + "\"");
        OpenDocument(Path(c.file).c_str(), 0, -1);
        Pump();
        ASSERT_NE(std::string(ActiveDocument()->Pathname).find(c.file), std::string::npos);
        EXPECT_EQ(RowText(0), c.text) << c.file;
        EXPECT_EQ(std::string(MacroStatusText()), c.printed) << c.file;
    }
    Shutdown();
}

TEST_F(EventsTest, MembersRefusedInTheRunningEvent)
{
    StartWithEvents("sub AutoOpen\r\n  @Line = 1\r\nend sub\r\n");
    WriteFile(Path("b.txt"), "b\r\n");
    OpenDocument(Path("b.txt").c_str(), 0, -1);
    Pump();
    // Line may not run in AutoOpen: the macro stops with an error, the file opens.
    EXPECT_FALSE(captions.empty());
    ASSERT_NE(ActiveDocument(), nullptr);
    EXPECT_NE(std::string(ActiveDocument()->Pathname).find("b.txt"), std::string::npos);
    Shutdown();
}

// What each event may reach: AutoInit editor-wide members but no document
// member, AutoOpened no @OpenFile, AutoClosed its file's name but not the
// cursor.  A refused member stops the event macro with an error box and the
// event goes on.
TEST_F(EventsTest, EachEventRefusesWhatItMayNotReach)
{
    WriteFile(Path("b.txt"), "b\r\n");
    StartWithEvents("sub AutoInit\r\n  @@Global$(\"i\") = str$(@@Version)\r\n  @Line = 1\r\n"
                    "  @@Global$(\"i\") = \"after\"\r\nend sub\r\n"
                    "sub AutoOpened\r\n  @@Global$(\"o\") = @Filename$\r\n"
                    "  @@Global$(\"o\") = str$(@@OpenFile(\"" + Path("memo.txt") + "\"))\r\nend sub\r\n"
                    "sub AutoClosed\r\n  @@Global$(\"c\") = @Filename$ & str$(@WindowVar)\r\n  @Line = 1\r\n"
                    "  @@Global$(\"c\") = \"after\"\r\nend sub\r\n");
    // AutoInit's document member, then AutoOpened's @OpenFile for memo.txt.
    EXPECT_EQ(captions.size(), 2u);
    EXPECT_EQ(Run("print @@Global$(\"i\")"), " 500");
    captions.clear();
    OpenDocument(Path("b.txt").c_str(), 0, -1);
    Pump();
    EXPECT_EQ(captions.size(), 1u) << "AutoOpened's @OpenFile";
    ASSERT_NE(std::string(ActiveDocument()->Pathname).find("b.txt"), std::string::npos);
    EXPECT_EQ(Run("@WindowVar = 4 : print @@Global$(\"o\")"), "b.txt");
    captions.clear();
    SendMessage(ActiveDocumentWindow, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(captions.size(), 1u) << "AutoClosed's cursor";
    EXPECT_EQ(Run("print @@Global$(\"c\") & \"|\" & @Filename$"), "b.txt 4|memo.txt");
    Shutdown();
}

// The numbered series runs its files in number order with the procedure
// of its event; the settings page only counts them.
TEST_F(EventsTest, OpenSeriesRunsItsFilesInOrder)
{
    for (const char* n : {"03", "01"})
        WriteFile(Path((std::string("VAOPEN") + n + ".MAC").c_str()),
                  std::string("sub AutoOpen\r\n  @@Global$(\"s\") = @@Global$(\"s\") & \"") + n +
                      "\" & @Filename$\r\nend sub\r\n");
    WriteFile(Path("b.txt"), "b\r\n");
    StartWithEvents("sub AutoInit\r\nend sub\r\n");
    Run("@@Global$(\"s\") = \"\"");
    OpenDocument(Path("b.txt").c_str(), 0, -1);
    Pump();
    EXPECT_EQ(Run("print @@Global$(\"s\")"), "01b.txt03b.txt");
    EXPECT_EQ(RunAutoOpenSeries(nullptr, 0), 2);
    EXPECT_EQ(Run("print @@Global$(\"s\")"), "01b.txt03b.txt");
    Shutdown();
}

// AutoVKey swallows or changes keys; a double click that the click macro
// takes selects no word.
TEST_F(EventsTest, KeyAndClickHooks)
{
    WriteFile(Path("VACLICK.MAC"), "sub AutoDoubleClicked\r\n  @@MacroReturnStatus = 1\r\nend sub\r\n");
    StartWithEvents("sub AutoVKey\r\n  if @@VKey = 40 then @@VKey = -1\r\n  if @@VKey = 36 then @@VKey = 40\r\nend sub\r\n",
                    "one two\r\nthree\r\n");
    plat::HeadlessKey(VK_DOWN);
    Pump();
    EXPECT_EQ(ActiveDocument()->CursorRow, 0) << "Down swallowed";
    plat::HeadlessKey(VK_HOME);
    Pump();
    EXPECT_EQ(ActiveDocument()->CursorRow, 1) << "Home made Down";
    plat::HeadlessDoubleClick(ActiveDocumentWindow, 60, 30);
    Pump();
    EXPECT_EQ(ActiveDocument()->SelectState, 0);
    std::remove(Path("VACLICK.MAC").c_str());
    plat::HeadlessDoubleClick(ActiveDocumentWindow, 60, 30);
    Pump();
    EXPECT_NE(ActiveDocument()->SelectState, 0) << "the editor's own word selection";
    Shutdown();
}

TEST_F(EventsTest, AutoKeyChangesOrSwallowsTypedCharacters)
{
    StartWithEvents("sub AutoKey\r\n  if @@Key = asc(\"a\") then @@Key = asc(\"b\")\r\n"
                    "  if @@Key = asc(\"x\") then @@Key = -1\r\nend sub\r\n");
    Type("axc");
    EXPECT_EQ(RowText(0), "bcone");
    Shutdown();
}

// Registered AutoSaved macros run after each save, also with automatic
// macros off, and leave no event state behind them.
TEST_F(EventsTest, RegisteredMacrosRunOnSaveAndClose)
{
    WriteFile(Path("saved.mac"), "sub done\r\n  @@Global$(\"saved\") = @@Global$(\"saved\") & \"s\"\r\nend sub\r\n");
    StartWithEvents("sub AutoInit\r\nend sub\r\n");
    Run("@RegisterAutoSaved \"saved.mac,done\" : @RegisterAutoSaved \"saved.mac,done\"");
    EXPECT_FALSE(ErrorShown());
    Run("@MacroDisableAuto");
    EXPECT_EQ(AutoMacrosDisabled, 1);
    Run("@Insert \"x\"");
    // Saved from the keyboard: a save inside a macro starts no other macro.
    ExecuteInput(ActiveDocumentWindow, CommandIdFromName("FileSave"), INPUT_COMMAND);
    Run("@Insert \"y\"");
    ExecuteInput(ActiveDocumentWindow, CommandIdFromName("FileSave"), INPUT_COMMAND);
    Pump();
    EXPECT_EQ(Run("print @@Global$(\"saved\")"), "ss");
    EXPECT_EQ(MacroEvent, 0);
    EXPECT_EQ(MacroEventDocument, nullptr);
    // An eleventh spec does not fit the list.
    std::string body;
    for (int i = 0; i < 11; i++) body += "@RegisterAutoClosed \"c" + std::to_string(i) + ".mac\"\r\n";
    Run(body);
    EXPECT_TRUE(ErrorShown());
    Shutdown();
}

// An event inside a running macro runs nothing and keeps the macro's
// event state.
TEST_F(EventsTest, EventsDoNotStartWhileAMacroRuns)
{
    WriteFile(Path("b.txt"), "b\r\n");
    StartWithEvents("sub AutoOpened\r\n  @@Global$(\"opened\") = \"yes\"\r\nend sub\r\n");
    // The start-up's own document ran AutoOpened already.
    EXPECT_EQ(Run("print @@Global$(\"opened\")"), "yes");
    Run("@@Global$(\"opened\") = \"\" : @@Global$(\"r\") = str$(@@OpenFile(\"" + Path("b.txt") + "\")) : print \"[\" & @@Global$(\"opened\") & \"]\"");
    EXPECT_FALSE(ErrorShown()) << texts[0];
    EXPECT_EQ(std::string(MacroStatusText()), "[]");
    Shutdown();
}

// An endless event macro is stopped by Ctrl+Break.
TEST_F(EventsTest, CtrlBreakStopsAnEndlessEventMacro)
{
    StartWithEvents("sub AutoKey\r\n  while 1\r\n  wend\r\nend sub\r\n");
    PostMessage(ActiveDocumentWindow, WM_KEYDOWN, VK_CANCEL, 0);
    PostMessage(ActiveDocumentWindow, WM_CHAR, 'q', 0);
    Pump();
    EXPECT_FALSE(captions.empty());
    EXPECT_FALSE(MacroRunning);
    Shutdown();
}

TEST_F(EventsTest, ArgumentsOfAnotherRunWaitWhileAMacroRuns)
{
    WriteFile(Path("arg.mac"), "sub main\r\n  print @@Command$(1)\r\nend sub\r\n");
    StartWithEvents("sub AutoInit\r\nend sub\r\n");
    EXPECT_EQ(RunHookMacro("arg.mac", "a/b"), 0);
    Pump();
    EXPECT_EQ(std::string(MacroStatusText()), "a\\b");
    // A running macro that starts another keeps its own arguments.
    MacroCommandArguments[0] = const_cast<char*>("mine");
    MacroReturnStatus = 7;
    MacroRunning = 1;
    RunMacroCommandWithArguments(RegisterMacroCommand("arg.mac"), "other", nullptr);
    EXPECT_STREQ(MacroCommandArguments[0], "mine");
    // The resident list's hook leaves the running macro's status alone.
    RunListHook(Path("memo.txt").c_str());
    EXPECT_EQ(MacroReturnStatus, 7);
    MacroRunning = 0;
    MacroCommandArguments[0] = nullptr;
    Shutdown();
}

// Files named by macros: @OpenFile opens and answers the new window,
// SaveAs and Append write the document, @ActiveFile brings a document
// back, @FileOpenDir opens the open dialog in its directory; a name that
// is no path reads 0.
TEST_F(MembersTest, FileMembersOpenSaveAppendAndActivate)
{
    WriteFile(Path("b.txt"), "b\r\n");
    StartOn("one\r\n");
    const std::string b = Path("b.txt"), c = Path("c.txt"), d = Path("d.txt"), memo = Path("memo.txt");
    EXPECT_EQ(Run("print str$(@@OpenFile(\"" + b + "\") = @hwnd) & \" \" & @Filename$"), "-1 b.txt");
    EXPECT_EQ(Run("print str$(@SaveAs(\"" + c + "\")) & str$(@Append(\"" + d + "\")) & str$(@Append(\"" + d + "\"))"),
              "-1-1-1");
    EXPECT_EQ(ReadFile(c), "b\r\n");
    EXPECT_EQ(ReadFile(d), "b\r\nb\r\n");
    EXPECT_EQ(Run("print str$(@@ActiveFile(\"" + memo + "\") = @hwnd) & \" \" & @Filename$"), "-1 memo.txt");
    EXPECT_EQ(Run("print str$(@@OpenFile(\"\")) & str$(@@ActiveFile(\"" + Path("none.txt") + "\"))"), "00");
    EXPECT_FALSE(ErrorShown());
    // A directory opens the open dialog there.
    Run("@@FileOpenDir \"" + dir + "/\", \"*.txt\"");
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_NE(texts[0].find("ディレクトリ " + dir + "\n"), std::string::npos) << texts[0];
    Shutdown();
}

// ---------------------------------------------------------------------------
// Macro commands and menus

TEST_F(MembersTest, MacroMenuFilesAndAttributes)
{
    WriteFile(Path("ed.mac"), "sub main\r\n  @Insert \"E\"\r\nend sub\r\nsub two\r\n  @Insert \"T\"\r\nend sub\r\n");
    WriteFile(Path("menu.VMA"),
              "[Tools]\r\n"
              "\"編集\" $ed.mac\r\n"
              "\"-\"\r\n"
              "\"保存\" FileSave\r\n"
              "\"無い\" $nofile.mac\r\n"
              "\tcomment\r\n"
              "ed.mac,two 2R 二つの文書\r\n"
              "\"二\" $ed.mac,two\r\n");
    StartOn("one\r\n");
    const uint16_t main = RegisterMacroCommand("ED.MAC,Main");
    EXPECT_EQ(main, RegisterMacroCommand("ed.mac"));
    EXPECT_STREQ(MacroCommandSpec(main), "ed.mac");
    const uint16_t two = RegisterMacroCommand("ed.mac,two");
    char reason[128];
    EXPECT_EQ(MacroCommandRefusal(ActiveDocument(), two, reason), 0);
    EXPECT_STREQ(reason, "文書を２つ編集していない");
    EXPECT_STREQ(MacroCommandDescription(two), "二つの文書");
    EXPECT_EQ(MacroCommandRefusal(ActiveDocument(), main, reason), 1);
    HMENU menu = CreateMenu();
    // The named group: one popup with the item, a separator, the command
    // and the second macro; the missing file's item is dropped.
    EXPECT_EQ(AppendMacroMenuItems(menu, -1, 1), 4);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, 0);
    EXPECT_EQ(GetMenuItemCount(popup), 4);
    const UINT first = GetMenuItemID(popup, 0);
    EXPECT_GE(first, 6601u);
    EXPECT_EQ(MacroMenuItemCommand(first), main);
    EXPECT_EQ(GetMenuItemID(popup, 2), UINT(CommandIdFromName("FileSave")));
    DestroyMenu(menu);
    RunMacroCommand(first);
    Pump();
    EXPECT_EQ(RowText(0), "Eone");
    Shutdown();
}

// Ids stop at 600 macro commands and 400 menu entries, named groups at 127.
TEST_F(MembersTest, MacroIdsAreCapped)
{
    // Six named groups a file, in 25 files.
    for (int f = 0; f < 25; f++) {
        std::string vma;
        for (int i = 0; i < 6; i++) vma += "[g" + std::to_string(f * 6 + i) + "]\r\n\"x\" FileSave\r\n";
        WriteFile(Path(("m" + std::to_string(f) + ".VMA").c_str()), vma);
    }
    StartOn("one\r\n");
    uint16_t last = 0;
    for (int i = 0; i < 700; i++) {
        const uint16_t id = RegisterMacroCommand(("m" + std::to_string(i) + ".mac").c_str());
        if (id) last = id;
    }
    EXPECT_EQ(last, 6600);
    EXPECT_EQ(RegisterMacroCommand("m700.mac"), 0);
    // Refused at start-up: the settings error log, which start-up opened;
    // refused later: the status line, the log left closed.
    EXPECT_NE(ReadFile(Path("VJINIERR.LOG")).find("グループが多すぎます"), std::string::npos);
    EXPECT_NE(std::string(GetStatusMessage()).find("コマンドが多すぎます"), std::string::npos);
    EXPECT_EQ(IniErrorLogPrintf(nullptr), 0);
    HMENU menu = CreateMenu();
    // Every group's header and item: 127 groups make 254 entries.
    AppendMacroMenuItems(menu, -1, 0);
    EXPECT_EQ(GetMenuItemCount(menu), 127);
    DestroyMenu(menu);
    Shutdown();
}

}  // namespace

namespace {

// A bar built by a macro: its buttons run an editor command and a macro
// command; a second bar of the same name is refused; after the bar is
// destroyed its state reads 0 and a new one comes back at its place.
TEST_F(MembersTest, MacroToolBarButtonsRunCommands)
{
    WriteFile(Path("m.mac"), "sub main\r\n  @Insert \"M\"\r\nend sub\r\n");
    StartOn("one\r\ntwo\r\n");
    const std::string made = Run("@@ToolBar \"tb\", \"bar\" : @@ToolBarButton \"end\", @MoveFileBottom : "
                                 "@@ToolBarButton \"m\", \"m.mac\", \"tip\" : @@ToolBarCreate 30, 40 : "
                                 "print str$(@@ToolBarState(\"tb\"))");
    EXPECT_FALSE(ErrorShown()) << (texts.empty() ? "" : texts[0]);
    const HWND bar = HWND(std::stoi(made));
    ASSERT_NE(bar, 0);
    BarItem* items = GetBarItems(bar);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items[0].Id, CommandIdFromName("MoveFileBottom"));
    EXPECT_GE(items[1].Id, 6001);
    EXPECT_LT(items[2].X, 0);
    RECT where{};
    GetWindowRect(bar, &where);
    EXPECT_EQ(where.left, 30);
    plat::HeadlessClick(bar, items[1].X + items[1].Width / 2, items[1].Y + items[1].Height / 2);
    Pump();
    EXPECT_EQ(RowText(0), "Mone");
    Run("@@ToolBar \"tb\"");
    EXPECT_TRUE(ErrorShown());
    Run("@@ToolBarDestroy \"tb\"");
    EXPECT_EQ(Run("print str$(@@ToolBarState(\"tb\"))"), "0");
    const HWND again = HWND(std::stoi(Run("@@ToolBar \"tb\" : @@ToolBarButton \"x\" : @@ToolBarCreate : "
                                          "print str$(@@ToolBarState(\"tb\"))")));
    ASSERT_NE(again, 0);
    GetWindowRect(again, &where);
    EXPECT_EQ(where.left, 30);
    EXPECT_EQ(where.top, 40);
    Shutdown();
}

}  // namespace

namespace {

// A button of a toggling command shows the state of its document's
// setting, follows it when clicked and shows unchecked without a document.
TEST_F(MembersTest, MacroToolBarToggleButtonsShowTheirState)
{
    StartOn("one\r\n");
    const std::string made = Run("@@ToolBar \"tg\" : @@ToolBarButton \"tab\", @ModePrintTab : "
                                 "@@ToolBarButton \"save\", @FileSave : @@ToolBarCreate 10, 10 : "
                                 "print str$(@@ToolBarState(\"tg\"))");
    const HWND bar = HWND(std::stoi(made));
    ASSERT_NE(bar, 0);
    BarItem* items = GetBarItems(bar);
    ASSERT_NE(items, nullptr);
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    const bool tabs = doc->PrintTab;
    RefreshMacroToolBarButtons(doc);
    EXPECT_TRUE(items[0].State & BAR_TOGGLE);
    EXPECT_EQ(bool(items[0].State & BAR_CHECKED), tabs);
    EXPECT_FALSE(items[1].State & (BAR_TOGGLE | BAR_CHECKED)) << "saving is no toggle";
    plat::HeadlessClick(bar, items[0].X + items[0].Width / 2, items[0].Y + items[0].Height / 2);
    Pump();
    EXPECT_EQ(bool(ActiveDocument()->PrintTab), !tabs);
    RefreshMacroToolBarButtons(ActiveDocument());
    EXPECT_EQ(bool(items[0].State & BAR_CHECKED), !tabs);
    if (!(items[0].State & BAR_CHECKED)) {
        plat::HeadlessClick(bar, items[0].X + items[0].Width / 2, items[0].Y + items[0].Height / 2);
        Pump();
        RefreshMacroToolBarButtons(ActiveDocument());
        ASSERT_TRUE(items[0].State & BAR_CHECKED);
    }
    RefreshMacroToolBarButtons(nullptr);
    EXPECT_FALSE(items[0].State & BAR_CHECKED);
    EXPECT_FALSE(items[0].Enabled) << "a document's toggle needs a document";
    Shutdown();
}

}  // namespace

namespace {

// Binder texts longer than a string answer are cut to it, not copied past
// the member's buffer.
TEST_F(MembersTest, LongBinderTextsAreCutToTheAnswer)
{
    const std::string dir300 = "/" + std::string(299, 'd');
    WriteFile(Path("VJW.INI"), "[Project00]\r\nName=" + std::string(300, 'n') + "\r\nDir=" + dir300 +
                                   "\r\nCount=1\r\nF000=*" + std::string(300, 'f') + "\r\n");
    StartOn("one\r\n");
    EXPECT_EQ(Run("@@BinderSetCurrent 1 : print str$(len(@@BinderFile$(1))) & str$(len(@@BinderName$)) & "
                  "str$(len(@@BinderDir$))"),
              " 260 260 260");
    EXPECT_EQ(Run("@@BinderSetCurrent 1 : print left$(@@BinderFile$(1), 3)"), "\\dd");
    Shutdown();
}

}  // namespace

namespace {

// Bars are made anew where they were when the bar layout changes, with
// their buttons; their places are kept in [Macro] at exit.
TEST_F(MembersTest, MacroToolBarsAreRecreatedInPlaceAndRemembered)
{
    StartOn("one\r\n");
    const HWND bar = HWND(std::stoi(Run("@@ToolBar \"rb\" : @@ToolBarButton \"a\", @FileSave : "
                                        "@@ToolBarButton \"b\", @MoveFileBottom : @@ToolBarCreate 50, 60 : "
                                        "print str$(@@ToolBarState(\"rb\"))")));
    ASSERT_NE(bar, 0);
    const HWND again = HWND(std::stoi(Run("@@ToolBar1Line = 0 : print str$(@@ToolBarState(\"rb\"))")));
    ASSERT_NE(again, 0);
    EXPECT_FALSE(IsWindow(bar));
    RECT where{};
    GetWindowRect(again, &where);
    EXPECT_EQ(where.left, 50);
    EXPECT_EQ(where.top, 60);
    const BarItem* items = GetBarItems(again);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items[1].Id, CommandIdFromName("MoveFileBottom"));
    EXPECT_LT(items[2].X, 0);
    Shutdown();
    EXPECT_NE(ReadFile(Path("VJW.INI")).find("TBar01=rb,50,60"), std::string::npos);
}

}  // namespace
