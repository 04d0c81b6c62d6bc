// Every command of the command table, run by id on a small document in the
// whole editor, with whatever dialog it opens answered by Esc: none may
// crash or hang, and none may change a document opened read-only, on
// screen or on disk.  Then a table of what each command does: a set-up,
// the command, and its effect on the text, the cursor, the selection, the
// boxes shown or the editor's state, or its refusal.
#include "shellfixture.h"

#include <set>

#include "display/services.h"
#include "editing/select.h"
#include "textstore/rows.h"

namespace {

// Two parameterised suites start the whole editor once per case and send it a command by id. The
// first takes its cases from the rows of CommandTable and looks for damage: a read-only document
// that changed, or a dialog that stays open. The second takes them from Effects, whose rows give
// the files, set-up words, command and expected state; Step plays the words and the test body
// compares what is left. A closing test ties both tables together, so that a command cannot be
// added without an entry. This small text gives the first suite tabs, brackets, blanks and
// double-byte characters to work on.
const std::string Memo =
    "一行目\ttab\r\n"
    "二行目 abc def\r\n"
    "  三行目 (かっこ) [x] {y}\r\n"
    "四行目\r\n";

// Gives the text of the document as one string, with a newline after each line whatever line end
// the document stores. Two results can therefore be equal although the kinds of line end differ;
// the comparison with the file on disk covers the exact bytes.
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

// One case per row of CommandTable; the parameter is the row, not the command id. Both tests of
// the suite share the dialog handling set up here and judge it by the number of captions
// collected.
class AllCommands : public ShellTest, public ::testing::WithParamInterface<int> {
protected:
    // The base set-up runs first, since this one builds on the fixture it prepares: it replaces
    // the answer callback and clears a global switch.
    void SetUp() override
    {
        ShellTest::SetUp();
        ReadOnlyStartSwitch = 0;  // option -R of an earlier start
        // Esc first; a dialog that does not go away is asked to close, and
        // at last destroyed, so that the test fails instead of hanging.
        answer = [this](const std::string&) {
            // The caption of the box being answered is already counted here, so the first 11 calls
            // press Esc, calls 12 to 15 post WM_CLOSE, and from the 16th on the window is
            // destroyed. Both tests demand fewer than 12 captions, so a command that gets past the
            // Esc stage fails even if the later steps do close its dialog. The frame window is
            // exempt from destruction, because the editor itself lives in it.
            HWND active = GetActiveWindow();
            if (captions.size() < 12) plat::HeadlessKey(VK_ESCAPE);
            else if (captions.size() < 16 && active) PostMessage(active, WM_CLOSE, 0, 0);
            else if (active && active != FrameWindow) DestroyWindow(active);
        };
    }

    // Writes the memo afresh for each case, so that a command that saves cannot affect the next
    // one. The arguments are those of the command line: switches and file names, the latter with
    // an optional line and column.
    void Run(const std::vector<std::string>& arguments)
    {
        DefaultFiles();
        WriteFile(Path("memo.txt"), Memo);
        // A failed ASSERT only leaves this helper, not the test that called it. The read-only test
        // therefore checks its document pointer again before using it.
        ASSERT_EQ(Start(arguments), INIT_RUN);
        ASSERT_NE(ActiveDocumentWindow, 0);
    }

    // Sends the command the way the editor receives one by id, then pumps the messages it posted,
    // so that work put off to the message loop is finished before the caller looks at the result.
    void Command()
    {
        int id = CommandTable[GetParam()].Id;
        ExecuteInput(ActiveDocumentWindow, unsigned(id), INPUT_COMMAND);
        Pump();
    }

    static void WriteFile(const std::string& path, const std::string& bytes) { shelltest::WriteFile(path, bytes); }
};

// Passes if the command left both the document and its file as they were. The command may
// legitimately close the document or lift its read-only state, and then only the file can still be
// judged.
TEST_P(AllCommands, LeavesAReadOnlyDocumentAlone)
{
    Run({"-R", Path("memo.txt")});
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->ReadOnly);
    // The slot number is kept because the command may close the document. Afterwards the state is
    // read from the table by slot, and its Window field tells whether a document is still there.
    int slot = DocumentSlot(doc);
    std::string before = DocumentText(doc);
    Command();
    Document* same = &DocumentTable[slot];
    // A command such as ModeReadOnly makes the document editable, and others close it or leave a
    // hidden buffer in the slot. In those cases the text is not compared, since the promise holds
    // for a visible document that is still read-only.
    if (same->Window && same->Window != BUFFER_WINDOW_HIDDEN && same->ReadOnly) {
        EXPECT_EQ(DocumentText(same), before);
    }
    // Checked without a condition: even a command that closes the document or ends the editor must
    // not have written to the file.
    EXPECT_EQ(shelltest::ReadFile(Path("memo.txt")), Memo);
    EXPECT_LT(captions.size(), 12u) << "a dialog did not close on Esc: " << (captions.empty() ? "" : captions.back());
}

// The counterpart for a writable document. The text may change freely here; what counts is that
// the command returns, that its dialogs go away and that the editor accepts a key afterwards.
TEST_P(AllCommands, RunsOnAnEditableDocument)
{
    // Line and column in the argument count from 1, so this starts on row 1 at byte 2, behind the
    // first double-byte character of the line.
    Run({Path("memo.txt") + ",2,3"});
    Command();
    EXPECT_LT(captions.size(), 12u) << "a dialog did not close on Esc: " << (captions.empty() ? "" : captions.back());
    // Commands that close the last document leave no window to type into, and for them the test
    // ends here.
    if (ActiveDocumentWindow) {
        Type("z");  // the editor still takes input
    }
}

// Range excludes its upper bound, so the rows run from 0 to COMMAND_COUNT - 1 and a command added
// to the table gets its two tests without a change here.
INSTANTIATE_TEST_SUITE_P(Table, AllCommands, ::testing::Range(0, COMMAND_COUNT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The test framework accepts only letters, digits and underscores in
                             // a parameter name, so other characters are replaced. The cast to
                             // unsigned char is needed because isalnum is undefined for the
                             // negative values that a plain char may hold.
                             std::string name = CommandNameFromRow(info.param);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             // The row number in front keeps the names unique, even if two command
                             // names became equal after the replacement.
                             return std::to_string(info.param) + "_" + name;
                         });

}  // namespace

// ---------------------------------------------------------------------------
// What each command does: a small set-up, the command, and what it must
// have done to the text, the cursor, the selection or the editor's state.

namespace {

// The document of the table: the cursor starts on line 1 between "He" and
// "llo" (row 1, byte 4).
const std::string Sample =
    "abc (def) ghi\r\n"
    "  Hello World\ttab\r\n"
    "カタカナ ＡＢＣ xyz\r\n"
    "\r\n"
    "\r\n"
    "last abc\r\n";
// Sample as Lines() gives it. The two bars at the end are the end of "last abc" and the empty row
// behind its line end; the three bars after xyz are the end of that line and the two empty lines.
// Rows that must restore the text, such as undoing a deletion, compare with this. It has to be
// changed together with Sample, and so do the row and byte numbers in the table.
const char* const SampleText = "abc (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz|||last abc||";

// A document longer than the window, for scrolling.
std::string LongText()
{
    std::string text;
    for (int i = 0; i < 300; i++) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

// Lines joined with '|' after each (the empty row after the last line end
// included).
std::string Lines(Document* doc)
{
    // Checks in the table work with offsets into this string. The first sample line has 13 bytes
    // and its bar makes 14, so row 1 starts at offset 14. After CharDate that row begins with "
    // He" and a four-digit year, which puts the first slash at 4 + 4 = 8 from there; after
    // CharTime the first colon is at 4 + 2 = 6.
    std::string text;
    LineIter it;
    for (LineRecord* r = LineIterBegin(doc, 0, &it); r; r = LineIterNext(&it)) {
        text.append(LineText(r), size_t(LineLength(r)));
        text += '|';
    }
    return text;
}

// Tells whether the line carries a mark. A line number past the end gives no record and counts as
// unmarked, so a check that expects false would also pass for a line that does not exist.
bool Marked(Document* doc, int32_t line)
{
    LineIter it;
    LineRecord* r = LineIterBegin(doc, line, &it);
    return r && (r->Flags & LINE_MARKED);
}

// Counts the slots that hold a document on screen. The cut and delete buffers share DocumentTable
// with the files, but while they are hidden their Window is BUFFER_WINDOW_HIDDEN and they must not
// count: FileNew expects exactly 2, FileClose exactly 0.
int OpenWindows()
{
    int n = 0;
    for (int i = 0; i < MAX_DOCUMENTS; i++)
        if (DocumentTable[i].Window && DocumentTable[i].Window != BUFFER_WINDOW_HIDDEN) n++;
    return n;
}

// Gives the title of the active document window, or an empty string if there is none. The checks
// use it to tell which document a command brought to the front, as their record a stays the one
// that was active before the command.
std::string ActiveTitle()
{
    char text[300] = "";
    if (ActiveDocumentWindow) GetWindowText(ActiveDocumentWindow, text, sizeof text);
    return text;
}

// Gives the contents of an internal buffer in the form of Lines(). The table reads slot 20 after
// stream copies and slot 21 after box copies. Each piece is stored as a line of its own, so the
// end of the selection "llo World\ttab" to "カ" is followed by the bar of "カ" and one for the empty
// last row. A box over bytes 4 to 7 of rows 0 and 1 gives "(def|llo ||".
std::string BufferLines(int slot) { return Lines(BufferDocument(slot)); }

// Compares the last request handed to the help viewer; file, command and key must all agree. SetUp
// sends HELP_QUIT with an empty file name, so a check for exactly that means that the command
// asked for no help at all, as with Help2, for which the mode names no file.
bool HelpAsked(const char* file, unsigned command, const char* key)
{
    plat::HeadlessHelpRequest r = plat::HeadlessLastHelp();
    return r.file == file && r.command == command && r.key == key;
}

// Tells whether the line carries the changed flag, which typing sets and ModifyResetAll must
// clear. As with Marked, a missing line counts as unchanged.
bool Changed(Document* doc, int32_t line)
{
    LineIter it;
    LineRecord* r = LineIterBegin(doc, line, &it);
    return r && (r->Flags & LINE_CHANGED);
}

// The memo file as it is on disk.
std::string SamplePath;
// Reads the file again on each call, so a check sees what the command wrote and not the text in
// memory. SamplePath is set by the test body, because the directory belongs to the running
// fixture.
std::string SavedFile() { return shelltest::ReadFile(SamplePath); }

// The two document windows stand side by side (columns) or one above the
// other (rows), without overlapping.
bool TiledSideBySide(bool columns)
{
    // Looks at slots 0 and 1, where the BOTH set-up puts its two documents; with an empty slot the
    // answer is false. Windows in columns share their top and differ in left, windows in rows the
    // other way round. Cascaded windows differ in both, so neither question is answered with true,
    // and the WindowCascade row relies on that.
    RECT r[2];
    for (int i = 0; i < 2; i++) {
        if (!DocumentTable[i].Window) return false;
        GetWindowRect(DocumentTable[i].Window, &r[i]);
    }
    if (columns) return r[0].top == r[1].top && r[0].left != r[1].left;
    return r[0].left == r[1].left && r[0].top != r[1].top;
}

// The editor-wide settings before the command.
std::remove_reference_t<decltype(CommonSettings)> SettingsBefore;

// A small C program, for the lists and searches of program text.
const char* const Program =
    "#include <stdio.h>\r\n"
    "#define N 3\r\n"
    "struct point { int x; };\r\n"
    "/* a comment */\r\n"
    "int main(void)\r\n"
    "{\r\n"
    "    switch (N) {\r\n"
    "    case 1: break;\r\n"
    "    }\r\n"
    "    return 0;\r\n"
    "}\r\n";

// Which documents are opened before the set-up words run. BOTH opens the long text first and the
// memo second, so the long text is in slot 0 and the memo is active. Checks that read
// DocumentTable[0] depend on this order.
enum Files : uint8_t { MEMO, LONG, BOTH, PROGRAM };

// A further test on the state after the command; b is the record before it.
struct Check {
    // A plain function pointer, null if there is nothing more to test. b is a copy of the record,
    // so its simple fields still hold the old values, while a is the live record. For a toggle,
    // comparing the two avoids fixing the default: a->PrintTab != b.PrintTab holds whichever way
    // it started.
    bool (*test)(const Document& b, Document* a);
    const char* text;
};
// The lambda captures nothing, which is what lets it turn into the function pointer of Check. The
// expression can therefore use only b, a and names of file or global scope. Its source text is
// kept as well, so that a failure prints the condition and not just false. A comma outside round
// brackets would be taken as a second macro argument.
#define CHECK(expr) Check{[](const Document& b, Document* a) -> bool { (void)b; (void)a; return expr; }, #expr}

// One row of the table: a situation and everything that must be true after the command. A command
// may have several rows, one for each situation worth telling apart, such as inside a line, at its
// end and on a double-byte character. The rows are filled by position, so a new field belongs at
// the end and needs a default value, as answer and after have, or existing rows would shift.
struct Effect {
    // Looked up with CommandIdFromName, so it must be spelled as in the command table; a name that
    // gives id 0 fails the case. It also becomes part of the test's name.
    const char* name;
    Files files;
    // Set-up, words apart: a command name, "@row,byte" to move the cursor
    // there, "'text" to type text ('_' a blank), "clip=text" for the
    // clipboard, "combo=text" for the tool bar's search box, "Enter" for the
    // Return key.
    const char* setup;
    // The lines after ('|' after each); null: unchanged; "*": changed;
    // "-": not looked at (the document closed).
    const char* text;
    // Rows count from 0 and bytes from the start of the row. A step over a double-byte character
    // is two bytes: MoveRightChar goes from 2,0 to 2,2. From byte 17, the end of row 1, it goes to
    // 2,0.
    int16_t row, byte; // the cursor after; -1: any
    // The values the table uses are 0 for no selection, 1 after BlockSelectStart or
    // BlockSelectAll, 2 after BlockSelect and 4 after BlockBoxSelect. BlockModeChange switches
    // between 2 and 4. Copying or cutting a selection is expected to bring the state back to 0,
    // while indenting keeps it.
    int8_t select;     // SelectState after; -1: any
    // The title of the first box shown; null: none; "*": any; "?": not
    // looked at.
    const char* dialog;
    // For effects that the fields above cannot express, such as scroll positions, buffers,
    // settings and files. A refusal is tested here too: the text and cursor stay as they were and
    // CommandErrorFlag is 1.
    Check check;
    const char* answer = nullptr;  // typed into the first box shown (else Esc)
    const char* after = nullptr;   // set-up words run after the command
};

// No expected row, byte or selection state is negative, so -1 is free to mean that the value does
// not matter, and it fits the narrowest of the three fields. It is used where the exact position
// depends on the window size or where the command changes to another document.
constexpr int ANY = -1;
// The null function makes the test body skip the extra check.
const Check NONE{nullptr, ""};

// clang-format off
const Effect Effects[] = {
    // Movement
    {"MoveRightChar", MEMO, "", nullptr, 1, 5, 0, nullptr, NONE},
    {"MoveRightChar", MEMO, "@1,17", nullptr, 2, 0, 0, nullptr, NONE},
    {"MoveRightChar", MEMO, "@2,0", nullptr, 2, 2, 0, nullptr, NONE},
    {"MoveLeftChar", MEMO, "", nullptr, 1, 3, 0, nullptr, NONE},
    {"MoveLeftChar", MEMO, "@2,0", nullptr, 1, 17, 0, nullptr, NONE},
    {"MoveLeftChar", MEMO, "@0,0", nullptr, 0, 0, 0, nullptr, NONE},
    {"MoveDownChar", MEMO, "", nullptr, 2, ANY, 0, nullptr, NONE},
    {"MoveUpChar", MEMO, "", nullptr, 0, ANY, 0, nullptr, NONE},
    {"MoveLeftLine", MEMO, "", nullptr, 1, 0, 0, nullptr, NONE},
    {"MoveRightLine", MEMO, "", nullptr, 1, 17, 0, nullptr, NONE},
    {"MoveBeginningLine", MEMO, "", nullptr, 1, 0, 0, nullptr, NONE},
    {"MoveEndLine", MEMO, "", nullptr, 1, 17, 0, nullptr, NONE},
    {"MoveFileTop", MEMO, "", nullptr, 0, 0, 0, nullptr, NONE},
    {"MoveFileBottom", MEMO, "", nullptr, 6, 0, 0, nullptr, NONE},
    {"MoveLeftWord", MEMO, "", nullptr, 1, 2, 0, nullptr, NONE},
    {"MoveRightWord", MEMO, "", nullptr, 1, 8, 0, nullptr, NONE},
    {"MoveScreenTop", LONG, "@40,0", nullptr, 40, 0, 0, nullptr, CHECK(a->TopRow == 40)},
    {"MoveLastModify", MEMO, "@4,0 'x @0,0", "abc (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz||x|last abc||", 4, ANY, 0, nullptr, NONE},
    {"MoveLastJump", MEMO, "MoveFileBottom @0,0", nullptr, 6, ANY, 0, nullptr, NONE},
    {"MoveLastJumpList", MEMO, "MoveFileBottom", nullptr, ANY, ANY, 0, "ジャンプ前の位置へ移動", NONE},
    {"MoveLine", MEMO, "", nullptr, 1, 4, 0, "指定する行へ移動", NONE},
    {"MoveLineX", MEMO, "", nullptr, 1, 4, 0, "指定する行へ移動", NONE},
    {"Repeat", MEMO, "MoveDownChar", nullptr, 3, ANY, 0, nullptr, NONE},

    // Scrolling
    {"ScrollDownLine", LONG, "@5,0", nullptr, 6, 0, 0, nullptr, CHECK(a->TopRow == 1)},
    {"ScrollDownLineS", LONG, "@5,0", nullptr, 5, 0, 0, nullptr, CHECK(a->TopRow == 1)},
    {"ScrollDown2Line", LONG, "@5,0", nullptr, 7, 0, 0, nullptr, CHECK(a->TopRow == 2)},
    {"ScrollDownHalfPage", LONG, "@5,0", nullptr, ANY, 0, 0, nullptr, CHECK(a->TopRow == a->ScreenHeight / 2 && a->CursorRow == 5 + a->TopRow)},
    {"ScrollDownPage", LONG, "@5,0", nullptr, ANY, 0, 0, nullptr, CHECK(a->TopRow == a->ScreenHeight && a->CursorRow == 5 + a->TopRow)},
    {"ScrollUpLine", LONG, "@105,0 MoveScreenTop", nullptr, 104, 0, 0, nullptr, CHECK(a->TopRow == 104)},
    {"ScrollUpLineS", LONG, "@105,0 MoveScreenTop", nullptr, 105, 0, 0, nullptr, CHECK(a->TopRow == 104)},
    {"ScrollUp2Line", LONG, "@105,0 MoveScreenTop", nullptr, 103, 0, 0, nullptr, CHECK(a->TopRow == 103)},
    {"ScrollUpHalfPage", LONG, "@105,0 MoveScreenTop", nullptr, ANY, 0, 0, nullptr, CHECK(a->TopRow == 105 - a->ScreenHeight / 2 && a->CursorRow == a->TopRow)},
    {"ScrollUpPage", LONG, "@105,0 MoveScreenTop", nullptr, ANY, 0, 0, nullptr, CHECK(a->TopRow == 105 - a->ScreenHeight && a->CursorRow == a->TopRow)},
    // The reference window is the long document's, below the memo's.
    {"ScrollDownLineR", BOTH, "WindowTileYoko", nullptr, 1, 4, 0, nullptr, CHECK(DocumentTable[0].TopRow == 1)},
    {"ScrollDown2LineR", BOTH, "WindowTileYoko", nullptr, 1, 4, 0, nullptr, CHECK(DocumentTable[0].TopRow == 2)},
    {"ScrollUpLineR", BOTH, "WindowTileYoko WindowNext @100,0 MoveScreenTop WindowNext", nullptr, 1, 4, 0, nullptr, CHECK(DocumentTable[0].TopRow == 99)},
    {"ScrollUp2LineR", BOTH, "WindowTileYoko WindowNext @100,0 MoveScreenTop WindowNext", nullptr, 1, 4, 0, nullptr, CHECK(DocumentTable[0].TopRow == 98)},
    {"ScrollDownLine2Win", BOTH, "WindowTileYoko", nullptr, ANY, ANY, 0, nullptr, CHECK(DocumentTable[0].TopRow == 1)},
    {"ScrollDown2Line2Win", BOTH, "WindowTileYoko", nullptr, ANY, ANY, 0, nullptr, CHECK(DocumentTable[0].TopRow == 2)},
    {"ScrollUpLine2Win", BOTH, "WindowTileYoko WindowNext @100,0 MoveScreenTop WindowNext", nullptr, 0, ANY, 0, nullptr, CHECK(DocumentTable[0].TopRow == 99)},
    {"ScrollUp2Line2Win", BOTH, "WindowTileYoko WindowNext @100,0 MoveScreenTop WindowNext", nullptr, 0, ANY, 0, nullptr, CHECK(DocumentTable[0].TopRow == 98)},
    {"ScrollRight", MEMO, "", nullptr, ANY, ANY, 0, nullptr, CHECK(a->XLeft == b.XLeft)},  // the whole width is shown
    {"ScrollLeft", MEMO, "", nullptr, ANY, ANY, 0, nullptr, CHECK(a->XLeft == 0)},

    // Typing and special characters
    {"CharReturn", MEMO, "", "abc (def) ghi|  He|llo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 2, 0, 0, nullptr, NONE},
    {"CharReturn2", MEMO, "", "abc (def) ghi|  He|llo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 2, 0, 0, nullptr, NONE},
    {"CharPReturn", MEMO, "", "abc (def) ghi|  He|llo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 2, 0, 0, nullptr, NONE},
    {"CharTab", MEMO, "", "abc (def) ghi|  He\tllo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 5, 0, nullptr, NONE},
    {"CharFormFeed", MEMO, "", "abc (def) ghi|  He\fllo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 5, 0, nullptr, NONE},
    {"CharDate", MEMO, "", "*", 1, 14, 0, nullptr, CHECK(Lines(a).substr(14, 16).find('/') == 8)},
    {"CharTime", MEMO, "", "*", 1, 12, 0, nullptr, CHECK(Lines(a).substr(14, 16).find(':') == 6)},
    {"CharControl", MEMO, "", nullptr, 1, 4, 0, "ｺﾝﾄﾛｰﾙｺｰﾄﾞの入力", NONE},
    {"CharLine", MEMO, "", "abc (def) ghi|  Hello World\ttab|  Hello World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 4, 0, nullptr, NONE},
    {"CharSplit", MEMO, "@2,0", "abc (def) ghi|  Hello World\ttab|\xFF\x83" "Jタカナ ＡＢＣ xyz|||last abc||", 2, ANY, 0, nullptr, NONE},
    {"CharMerge", MEMO, "@2,0 CharSplit @2,0", SampleText, 2, ANY, 0, nullptr, NONE},
    {"CharChangeAlpha", MEMO, "", "abc (def) ghi|  HeLlo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 5, 0, nullptr, NONE},
    {"CharChangeJisToSjis", MEMO, "", "abc (def) ghi|  He\xE6\xEAo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 6, 0, nullptr, NONE},
    {"ModeInsert", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->OverWriteMode != b.OverWriteMode)},
    {"ModeInsert", MEMO, "ModeInsert 'X", "abc (def) ghi|  HeXlo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 5, 0, nullptr, CHECK(a->OverWriteMode == 0)},

    // Ruled lines: drawn over the characters passed
    {"CharRuleRight", MEMO, "", "abc (def) ghi|  He━o World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 6, 0, nullptr, NONE},
    {"CharRuleLeft", MEMO, "", "abc (def) ghi|  He━o World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 2, 0, nullptr, NONE},
    {"CharRuleDown", MEMO, "", "abc (def) ghi|  He┃o World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 2, 4, 0, nullptr, NONE},
    {"CharRuleUp", MEMO, "", "abc (def) ghi|  He┃o World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 0, 4, 0, nullptr, NONE},

    // Deletion
    {"DeleteChar", MEMO, "", "abc (def) ghi|  Helo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 4, 0, nullptr, NONE},
    {"DeleteChar", MEMO, "@1,17", "abc (def) ghi|  Hello World\ttabカタカナ ＡＢＣ xyz|||last abc||", 1, 17, 0, nullptr, NONE},
    {"DeleteChar", MEMO, "@2,0", "abc (def) ghi|  Hello World\ttab|タカナ ＡＢＣ xyz|||last abc||", 2, 0, 0, nullptr, NONE},
    {"DeleteChar2", MEMO, "", "abc (def) ghi|  Helo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 4, 0, nullptr, NONE},
    {"DeleteBack", MEMO, "", "abc (def) ghi|  Hllo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 3, 0, nullptr, NONE},
    {"DeleteBack", MEMO, "@2,0", "abc (def) ghi|  Hello World\ttabカタカナ ＡＢＣ xyz|||last abc||", 1, 17, 0, nullptr, NONE},
    {"DeleteCharPop", MEMO, "DeleteChar", SampleText, 1, 4, 0, nullptr, NONE},
    {"DeleteCharPop", MEMO, "@1,17 DeleteChar", SampleText, 1, 17, 0, nullptr, NONE},
    {"DeleteEndLine", MEMO, "", "abc (def) ghi|  He|カタカナ ＡＢＣ xyz|||last abc||", 1, 4, 0, nullptr, NONE},
    {"DeleteEndLineCr", MEMO, "", "abc (def) ghi|  He|カタカナ ＡＢＣ xyz|||last abc||", 1, 4, 0, nullptr, NONE},
    {"DeleteStartLine", MEMO, "", "abc (def) ghi|llo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 0, 0, nullptr, NONE},
    {"DeleteWord", MEMO, "@1,2", "abc (def) ghi|   World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 2, 0, nullptr, NONE},
    {"DeleteWordLeft", MEMO, "", "abc (def) ghi|  llo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 2, 0, nullptr, NONE},
    {"DeleteWordLeft", MEMO, "@1,0", nullptr, 1, 0, 0, nullptr, NONE},
    {"DeleteLine", MEMO, "", "abc (def) ghi|カタカナ ＡＢＣ xyz|||last abc||", 1, 0, 0, nullptr, CHECK(BufferLines(LINE_DELETE_BUFFER_SLOT) == "  Hello World\ttab||")},
    {"DeleteLineCr", MEMO, "", "abc (def) ghi|カタカナ ＡＢＣ xyz|||last abc||", 1, 0, 0, nullptr, CHECK(BufferLines(LINE_DELETE_BUFFER_SLOT) == "  Hello World\ttab||")},
    {"DeleteLinePop", MEMO, "DeleteLine", SampleText, 1, 0, 0, nullptr, CHECK(BufferLineCount(LINE_DELETE_BUFFER_SLOT) == 0)},
    {"DeleteLinePopPush", MEMO, "DeleteLine", SampleText, 1, 0, 0, nullptr, CHECK(BufferLineCount(LINE_DELETE_BUFFER_SLOT) == 1)},
    {"DeleteCrLine", MEMO, "@2,0 BlockSelect @5,0", "abc (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz|last abc||", ANY, ANY, 0, nullptr, NONE},
    {"DeleteCrLine2", MEMO, "@2,0 BlockSelect @5,0", "abc (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz||last abc||", ANY, ANY, 0, nullptr, NONE},
    {"DeleteCrLine", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommandErrorFlag == 1)},
    {"Delete1LineEdit", MEMO, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(ActiveTitle() == "行削除バッファ")},

    // Selections
    {"BlockSelect", MEMO, "", nullptr, 1, 4, 2, nullptr, NONE},
    {"BlockSelect", MEMO, "BlockSelect", nullptr, 1, 4, 0, nullptr, NONE},
    {"BlockBoxSelect", MEMO, "", nullptr, 1, 4, 4, nullptr, CHECK(a->BoxMode == 1)},
    {"BlockSelectAll", MEMO, "", nullptr, 6, 0, 1, nullptr, CHECK(a->SelectAnchor.Row == 0 && a->SelectAnchor.Byte == 0)},
    {"BlockSelectStart", MEMO, "", nullptr, 1, 4, 1, nullptr, NONE},
    {"BlockSelectEnd", MEMO, "BlockSelectStart MoveRightChar", nullptr, ANY, ANY, 0, nullptr, NONE},
    {"BlockModeChange", MEMO, "BlockSelect", nullptr, 1, 4, 4, nullptr, NONE},
    {"BlockModeChange", MEMO, "BlockBoxSelect", nullptr, 1, 4, 2, nullptr, NONE},
    {"BlockEdit", MEMO, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(ActiveTitle() == "カットバッファ")},
    {"BlockBoxEdit", MEMO, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(ActiveTitle() == "箱型カットバッファ")},

    // Copy, cut and delete of a selection ("llo World\ttab" to "カ")
    {"BlockCopy", MEMO, "BlockSelect @2,2", nullptr, 2, 2, 0, nullptr, CHECK(BufferLines(20) == "llo World\ttab|カ||")},
    {"BlockCopyQ", MEMO, "BlockSelect @2,2", nullptr, 2, 2, 0, nullptr, CHECK(BufferLines(20) == ">llo World\ttab|>カ||")},
    {"BlockCopyAppend", MEMO, "BlockSelect @1,7 BlockCopy @0,0 BlockSelect @0,3", nullptr, 0, 3, 0, nullptr, CHECK(BufferLines(20) == "llo|abc||")},
    {"BlockCut", MEMO, "BlockSelect @2,2", "abc (def) ghi|  Heタカナ ＡＢＣ xyz|||last abc||", 1, 4, 0, nullptr, CHECK(BufferLines(20) == "llo World\ttab|カ||")},
    {"BlockCutAppend", MEMO, "BlockSelect @1,7 BlockCopy @0,0 BlockSelect @0,3", " (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 0, 0, 0, nullptr, CHECK(BufferLines(20) == "llo|abc||")},
    {"BlockDelete", MEMO, "BlockSelect @2,2", "abc (def) ghi|  Heタカナ ＡＢＣ xyz|||last abc||", 1, 4, 0, nullptr, CHECK(BufferLineCount(20) == 0)},
    {"DeleteChar", MEMO, "BlockSelect @2,2", "abc (def) ghi|  Heタカナ ＡＢＣ xyz|||last abc||", 1, 4, 0, nullptr, NONE},
    {"DeleteBack", MEMO, "BlockSelect @2,2", "abc (def) ghi|  Heタカナ ＡＢＣ xyz|||last abc||", 1, 4, 0, nullptr, NONE},
    {"BlockClipboardCopy", MEMO, "BlockSelect @2,2", nullptr, 2, 2, 0, nullptr, CHECK(plat::HeadlessClipboardText() == "llo World\ttab\r\nカ")},
    {"BlockClipboardCopyQ", MEMO, "BlockSelect @2,2", nullptr, 2, 2, 0, nullptr, CHECK(plat::HeadlessClipboardText() == ">llo World\ttab\r\n>カ")},
    {"BlockClipboardCut", MEMO, "BlockSelect @2,2", "abc (def) ghi|  Heタカナ ＡＢＣ xyz|||last abc||", 1, 4, 0, nullptr, CHECK(plat::HeadlessClipboardText() == "llo World\ttab\r\nカ")},
    // A box: columns 4 to 7 of rows 0 and 1
    {"BlockCopy", MEMO, "@0,4 BlockBoxSelect @1,8", nullptr, ANY, ANY, 0, nullptr, CHECK(BufferLines(21) == "(def|llo ||")},
    {"BlockCut", MEMO, "@0,4 BlockBoxSelect @1,8", "abc ) ghi|  HeWorld\ttab|カタカナ ＡＢＣ xyz|||last abc||", ANY, ANY, 0, nullptr, CHECK(BufferLines(21) == "(def|llo ||")},
    {"BlockBoxSpace", MEMO, "@0,4 BlockBoxSelect @1,8", "abc     ) ghi|  He    World\ttab|カタカナ ＡＢＣ xyz|||last abc||", ANY, ANY, 0, nullptr, CHECK(BufferLines(21) == "(def|llo ||")},
    {"BlockBoxSpace", MEMO, "BlockSelect @2,2", nullptr, 2, 2, 2, nullptr, CHECK(CommandErrorFlag == 1)},

    // Paste: the cut buffer holds "abc", the clipboard "XY"
    {"BlockPaste", MEMO, "@0,0 BlockSelect @0,3 BlockCopy @1,4", "abc (def) ghi|  Heabcllo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 7, 0, nullptr, NONE},
    {"BlockPasteS", MEMO, "@0,0 BlockSelect @0,3 BlockCopy @1,4", "abc (def) ghi|  Heabcllo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 4, 0, nullptr, NONE},
    {"BlockPasteQ", MEMO, "@0,0 BlockSelect @1,0 BlockCopy @3,0", "abc (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz|>abc (def) ghi|||last abc||", 4, 0, 0, nullptr, NONE},
    {"BlockPasteSQ", MEMO, "@0,0 BlockSelect @1,0 BlockCopy @3,0", "abc (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz|>abc (def) ghi|||last abc||", 3, 0, 0, nullptr, NONE},
    {"BlockBoxPaste", MEMO, "@0,4 BlockBoxSelect @1,8 BlockCopy @5,0", "abc (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz|||(deflast abc|llo |", ANY, ANY, 0, nullptr, NONE},
    {"BlockBoxPaste2", MEMO, "@0,4 BlockBoxSelect @1,8 BlockCopy @5,0", "abc (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz|||(def|llo |last abc||", ANY, ANY, 0, nullptr, NONE},
    {"BlockClipboardPaste", MEMO, "clip=XY", "abc (def) ghi|  HeXYllo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 6, 0, nullptr, NONE},
    {"BlockClipboardPasteS", MEMO, "clip=XY", "abc (def) ghi|  HeXYllo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 4, 0, nullptr, NONE},
    {"BlockClipboardPasteQ", MEMO, "clip=XY\\r\\n @3,0", "abc (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz|>XY|||last abc||", 4, 0, 0, nullptr, NONE},
    {"BlockClipboardPasteSQ", MEMO, "clip=XY\\r\\n @3,0", "abc (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz|>XY|||last abc||", 3, 0, 0, nullptr, NONE},

    // Conversions of the selection
    {"BlockToCapital", MEMO, "BlockSelect @2,2", "abc (def) ghi|  HeLLO WORLD\tTAB|カタカナ ＡＢＣ xyz|||last abc||", ANY, ANY, 0, nullptr, NONE},
    {"BlockToSmall", MEMO, "@2,0 BlockSelect @2,15", "abc (def) ghi|  Hello World\ttab|カタカナ ａｂｃ xyz|||last abc||", ANY, ANY, 0, nullptr, NONE},
    {"BlockToZenkaku", MEMO, "@0,0 BlockSelect @0,3", "ａｂｃ (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz|||last abc||", ANY, ANY, 0, nullptr, NONE},
    {"BlockToHankaku", MEMO, "@2,0 BlockSelect @2,15", "abc (def) ghi|  Hello World\ttab|ｶﾀｶﾅ ABC xyz|||last abc||", ANY, ANY, 0, nullptr, NONE},
    {"BlockToHiragana", MEMO, "@2,0 BlockSelect @2,8", "abc (def) ghi|  Hello World\ttab|かたかな ＡＢＣ xyz|||last abc||", ANY, ANY, 0, nullptr, NONE},
    {"BlockToKatakana", MEMO, "@2,0 BlockSelect @2,8 BlockToHiragana @2,0 BlockSelect @2,8", SampleText, ANY, ANY, 0, nullptr, NONE},
    {"BlockToSpace", MEMO, "@1,0 BlockSelect @2,0", "abc (def) ghi|  Hello World   tab|カタカナ ＡＢＣ xyz|||last abc||", 2, 0, 0, nullptr, NONE},
    {"BlockToTab", MEMO, "@1,0 '______ @1,0 BlockSelect @2,0", "abc (def) ghi|\tHello World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 2, 0, 0, nullptr, NONE},
    {"BlockToZenHan", MEMO, "BlockSelect @2,2", nullptr, ANY, ANY, ANY, "全角半角変換 文字種設定", NONE},
    {"BlockIndent", MEMO, "@1,0 BlockSelect @3,0", "abc (def) ghi|\t  Hello World\ttab|\tカタカナ ＡＢＣ xyz|||last abc||", ANY, 0, ANY, nullptr, CHECK(a->SelectState != 0)},
    {"BlockUnindent", MEMO, "@1,0 BlockSelect @3,0 BlockIndent", SampleText, ANY, 0, ANY, nullptr, CHECK(a->SelectState != 0)},

    // Formatting (the cursor line, or the lines of the selection)
    {"FormatLeft", MEMO, "", "abc (def) ghi|Hello World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 2, 0, 0, nullptr, NONE},
    {"FormatRight", MEMO, "@0,0", "*", 1, 0, 0, nullptr, CHECK(Lines(a).find('a') == size_t(a->Width - 14))},
    {"FormatCenter", MEMO, "@0,0", "*", 1, 0, 0, nullptr, CHECK(Lines(a).find('a') == size_t((a->Width - 13) / 2))},
    {"FormatQuotationMarks", MEMO, "@0,0", ">abc (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 0, 0, nullptr, NONE},
    {"FormatQuotationMarks", MEMO, "@3,0 BlockSelect @5,0", "abc (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz|>|>|last abc||", ANY, 0, 0, nullptr, NONE},
    // Breaking wrapped lines needs mail text (wrapped at 70 columns) or
    // hanging lines.
    {"FormatCr", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommandErrorFlag == 1)},
    {"FormatCr", MEMO, "ModeMailText @3,0 'あああああああああああああああああああああああああああああああああああああああああああああ @3,0", "abc (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz|あああああああああああああああああああああああああああああああああああ|ああああああああああ||last abc||", ANY, ANY, 0, nullptr, NONE},
    // A line of 76 bytes joins the next; the short lines of the memo stay.
    {"FormatDelCr", MEMO, "", nullptr, ANY, ANY, 0, nullptr, NONE},
    {"FormatDelCr", MEMO, "@3,0 'ああああああああああああああああああああああああああああああああああああああ @4,0 'いう", "abc (def) ghi|  Hello World\ttab|カタカナ ＡＢＣ xyz|ああああああああああああああああああああああああああああああああああああああいう|last abc||", ANY, ANY, 0, nullptr, NONE},

    // Undo
    {"Undo", MEMO, "'xy", "abc (def) ghi|  Hexllo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 5, 0, nullptr, NONE},
    {"UndoUndo", MEMO, "'xy Undo", "abc (def) ghi|  Hexyllo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, ANY, 0, nullptr, NONE},
    {"UndoClear", MEMO, "'xy UndoClear", "abc (def) ghi|  Hexyllo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", ANY, ANY, 0, nullptr, CHECK(a->UndoCount == 0)},
    {"UndoClearAll", MEMO, "'xy", "abc (def) ghi|  Hexyllo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", ANY, ANY, 0, nullptr, CHECK(a->UndoCount == 0)},

    // Marks and changed lines
    {"MarkSet", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(Marked(a, 1) && !Marked(a, 0))},
    {"MarkToggle", MEMO, "MarkSet", nullptr, 1, 4, 0, nullptr, CHECK(!Marked(a, 1))},
    {"MarkReset", MEMO, "MarkSet", nullptr, 1, 4, 0, nullptr, CHECK(!Marked(a, 1))},
    {"MarkResetAll", MEMO, "MarkSet @5,0 MarkSet", nullptr, 5, 0, 0, nullptr, CHECK(!Marked(a, 1) && !Marked(a, 5))},
    {"MarkSearchDown", MEMO, "@5,0 MarkSet @0,0", nullptr, 5, ANY, 0, nullptr, NONE},
    {"MarkSearchUp", MEMO, "@0,0 MarkSet @5,0", nullptr, 0, ANY, 0, nullptr, NONE},
    {"ModifySearchDown", MEMO, "@4,0 'x @0,0", nullptr, 4, ANY, 0, nullptr, NONE},
    {"ModifySearchUp", MEMO, "@0,0 'x @5,0", nullptr, 0, ANY, 0, nullptr, NONE},
    {"Modify2SearchDown", MEMO, "@4,0 'x @0,0", nullptr, 4, ANY, 0, nullptr, NONE},
    {"Modify2SearchUp", MEMO, "@0,0 'x @5,0", nullptr, 0, ANY, 0, nullptr, NONE},
    {"ModifyResetAll", MEMO, "@4,0 'x @0,0", nullptr, 0, 0, 0, nullptr, CHECK(Changed(a, 4) == false && (b.PrintModify || true))},

    // Search and navigation
    {"SearchString", MEMO, "", nullptr, 1, 4, 0, "文字列検索", NONE},
    {"ReplaceString", MEMO, "", nullptr, 1, 4, 0, "文字列置換", NONE},
    {"SearchWordDown", MEMO, "@0,0", nullptr, 5, 5, ANY, nullptr, NONE},
    {"SearchWordUp", MEMO, "@5,5", nullptr, 0, 0, ANY, nullptr, NONE},
    {"SearchPair", MEMO, "@0,4", nullptr, 0, 8, 0, nullptr, NONE},
    {"SearchPair", MEMO, "@0,8", nullptr, 0, 4, 0, nullptr, NONE},
    {"SearchRepeatDown", MEMO, "@0,0 SearchWordDown @0,0", nullptr, 5, 5, ANY, nullptr, NONE},
    {"SearchComboDown", MEMO, "@0,0 combo=abc", nullptr, 5, 5, ANY, nullptr, NONE},
    {"SearchComboUp", MEMO, "@5,0 combo=abc", nullptr, 0, 0, ANY, nullptr, NONE},
    {"SearchRepeat", MEMO, "@0,0 SearchWordDown @0,0", nullptr, 5, 5, ANY, nullptr, NONE},
    {"SearchRepeatUp", MEMO, "@0,0 SearchWordDown @5,0", nullptr, 0, 0, ANY, nullptr, NONE},
    // Line 1 of the memo against line 0 of the long document, opened before.
    {"TextCompare", BOTH, "", nullptr, 1, 0, 0, nullptr, CHECK(DocumentTable[0].CursorRow == 0 && DocumentTable[0].CursorByte == 0)},
    {"ListUser", MEMO, "", nullptr, 1, 4, 0, "ユーザ定義文字列一覧の文字列入力", NONE},
    {"ListUserInput", MEMO, "", nullptr, 1, 4, 0, "ユーザ定義文字列一覧の文字列入力", NONE},

    // Memos, abbreviations, completions and user help
    {"SearchMemoDown", MEMO, "@3,0 '｛m｝ @0,0", nullptr, 3, ANY, ANY, nullptr, NONE},
    {"SearchMemoUp", MEMO, "@3,0 '｛m｝ @5,0", nullptr, 3, ANY, ANY, nullptr, NONE},
    {"ReplaceMemo", MEMO, "@3,0 '｛m｝ @0,0", nullptr, ANY, ANY, ANY, "置換確認", NONE},
    {"ReplaceRepeat", MEMO, "", nullptr, 1, 4, 0, nullptr, NONE},  // nothing replaced yet
    {"CharShort1", MEMO, "", "abc (def) ghi|  HeVJ editorllo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 13, 0, nullptr, NONE, nullptr, "Enter"},
    {"CharShort2", MEMO, "", nullptr, 1, 4, 0, nullptr, NONE},  // no second file
    {"CharShort3", MEMO, "", nullptr, 1, 4, 0, nullptr, NONE},
    {"CharCompletion1", MEMO, "", "abc (def) ghi|  Hellfirello World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 10, 0, "*", NONE, "1"},
    {"CharCompletion1", MEMO, "@1,10", "abc (def) ghi|  Hello Worldrld\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 13, 0, "*", NONE, "1"},
    {"CharCompletion1", MEMO, "@1,13", nullptr, 1, 13, 0, nullptr, NONE},  // only longer words are offered
    {"CharCompletion2", MEMO, "", nullptr, 1, 4, 0, nullptr, NONE},  // no second file
    {"CharCompletion3", MEMO, "", nullptr, 1, 4, 0, nullptr, NONE},
    {"CharCompletionMacro", MEMO, "", nullptr, 1, 4, 0, "*", NONE},
    {"HelpUser1", MEMO, "", nullptr, 1, 4, 0, "ユーザヘルプ", NONE},
    {"HelpUser2", MEMO, "", nullptr, 1, 4, 0, nullptr, NONE},  // no second file
    {"HelpUser3", MEMO, "", nullptr, 1, 4, 0, nullptr, NONE},
    {"ListMark", MEMO, "MarkSet @5,0 MarkSet", nullptr, ANY, ANY, 0, "マーク行一覧", NONE},

    // Outlines and searches of program text and headings
    {"SearchBracketDown", PROGRAM, "", nullptr, 5, 0, 0, nullptr, NONE},
    {"SearchBracketUp", PROGRAM, "@9,0", nullptr, 5, 0, 0, nullptr, NONE},
    {"SearchCaptionDown", MEMO, "@3,0 '■head @0,0", nullptr, 3, 0, 0, nullptr, NONE},
    {"SearchCaptionUp", MEMO, "@3,0 '■head @5,0", nullptr, 3, 0, 0, nullptr, NONE},
    {"ListCaption", MEMO, "@3,0 '■head", nullptr, ANY, ANY, 0, "見出し一覧", NONE},
    {"ListCaption", MEMO, "", nullptr, 1, 4, 0, nullptr, NONE},  // no heading
    {"ListFunction", PROGRAM, "", nullptr, ANY, ANY, 0, "関数一覧", NONE},
    {"ListFunction", MEMO, "@3,0 '■head", nullptr, ANY, ANY, 0, "見出し一覧", NONE},  // headings in a text
    {"ListPreprocessor", PROGRAM, "", nullptr, ANY, ANY, 0, "プリプロセッサ一覧", NONE},
    {"ListIncludeDefine", PROGRAM, "", nullptr, ANY, ANY, 0, "include, define一覧", NONE},
    {"ListCase", PROGRAM, "", nullptr, ANY, ANY, 0, "switch, case, default", NONE},
    {"ListCase", MEMO, "", nullptr, 1, 4, 0, nullptr, NONE},
    {"ListStruct", PROGRAM, "", nullptr, ANY, ANY, 0, "struct", NONE},
    {"ListComment", PROGRAM, "", nullptr, ANY, ANY, 0, "コメント一覧", NONE},
    {"ListCLanguage", PROGRAM, "", nullptr, ANY, ANY, 0, "Ｃ言語の制御文一覧", NONE},

    // Help: the request handed to the help viewer (none is found here)
    {"Help", MEMO, "", nullptr, 1, 4, 0, "?", CHECK(HelpAsked("VJW.HLP", HELP_CONTENTS, ""))},
    {"HelpIndex", MEMO, "", nullptr, 1, 4, 0, "?", CHECK(HelpAsked("VJW.HLP", HELP_CONTENTS, ""))},
    {"HelpKeyWord", MEMO, "", nullptr, 1, 4, 0, "?", CHECK(HelpAsked("VJW.HLP", HELP_PARTIALKEY, ""))},
    {"Help1", MEMO, "", nullptr, 1, 4, 0, "?", CHECK(HelpAsked("text.hlp", HELP_CONTENTS, ""))},
    {"Help2", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(HelpAsked("", HELP_QUIT, ""))},  // the mode names none
    {"HelpOnCursor1", MEMO, "", nullptr, 1, 4, 0, "?", CHECK(HelpAsked("text.hlp", HELP_PARTIALKEY, "Hello"))},
    {"HelpOnCursor2", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(HelpAsked("", HELP_QUIT, ""))},
    {"HelpAll1", MEMO, "", nullptr, 1, 4, 0, "?", CHECK(HelpAsked("all.hlp", HELP_CONTENTS, ""))},
    {"HelpAll2", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(HelpAsked("", HELP_QUIT, ""))},

    // External commands
    {"ExecCommand1", MEMO, "", nullptr, 1, 4, 0, "コマンドの引数", NONE},
    {"ExecCommand2", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommandErrorFlag == 1)},  // not defined
    {"ExecCommand10", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommandErrorFlag == 1)},
    {"ExecCommandGetDos", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommandErrorFlag == 1)},  // nothing captured

    // Tag jumps: to a file and line named in the text, through the tag
    // file, and back
    {"TagJump", MEMO, "@3,0 'long.txt_50", nullptr, ANY, ANY, ANY, nullptr, CHECK(ActiveTitle().find("long.txt") != std::string::npos && DocumentFromWindow(ActiveDocumentWindow)->CursorRow == 49)},
    {"TagJumpDirect", MEMO, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(ActiveTitle().find("long.txt") != std::string::npos && DocumentFromWindow(ActiveDocumentWindow)->CursorRow == 19)},
    {"TagJumpBack1", MEMO, "@3,0 'long.txt_50 TagJump", nullptr, ANY, ANY, ANY, nullptr, CHECK(ActiveTitle().find("memo.txt") != std::string::npos && DocumentFromWindow(ActiveDocumentWindow)->CursorRow == 3)},
    {"TagJumpBack", MEMO, "@3,0 'long.txt_50 TagJump", nullptr, ANY, ANY, ANY, "バックタグジャンプ", NONE},
    {"MacroList", MEMO, "", nullptr, 1, 4, 0, "マクロ一覧", NONE},
    {"ModeSetAllWindow", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(!IsWindowEnabled(FrameWindow))},
    {"ModeSetFormat", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(!IsWindowEnabled(FrameWindow))},

    // Files and documents
    {"FileNew", MEMO, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(OpenWindows() == 2 && ActiveTitle() == "(無題)")},
    {"FileEditKeyFile", MEMO, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(OpenWindows() == 2 && ActiveTitle().find("VJWKEY.INI") != std::string::npos)},
    {"FileOpen", MEMO, "", nullptr, 1, 4, 0, "開く", NONE},
    {"FileOpen2", MEMO, "", nullptr, 1, 4, 0, "開く", NONE},
    {"FileOpenVJ", MEMO, "", nullptr, 1, 4, 0, "開く", NONE},
    {"FileOpenCommon", MEMO, "", nullptr, 1, 4, 0, "開く", NONE},
    {"FileSaveAs", MEMO, "", nullptr, 1, 4, 0, "名前を付けて保存", NONE},
    {"FileSaveAsDelMemo", MEMO, "", nullptr, 1, 4, 0, "名前を付けて保存（メモを削除）", NONE},
    {"FileAppend", MEMO, "", nullptr, 1, 4, 0, "ファイルへ追加", NONE},
    {"FileInformation", MEMO, "", nullptr, 1, 4, 0, "文書情報", NONE},
    {"FileLastList", MEMO, "", nullptr, 1, 4, 0, "最近編集した文書一覧", NONE},
    {"FileList", MEMO, "", nullptr, 1, 4, 0, "現在編集している文書一覧", NONE},
    {"FilePrint", MEMO, "", nullptr, 1, 4, 0, "*", NONE},
    {"FileSave", MEMO, "'Z", nullptr, ANY, ANY, 0, nullptr, CHECK(!a->Modified && SavedFile().find("HeZllo") != std::string::npos)},
    {"FileAllSave", MEMO, "'Z", nullptr, ANY, ANY, 0, nullptr, CHECK(!a->Modified && SavedFile().find("HeZllo") != std::string::npos)},
    {"FileSaveQuit", MEMO, "'Z", "-", ANY, ANY, ANY, nullptr, CHECK(OpenWindows() == 0 && SavedFile().find("HeZllo") != std::string::npos)},
    {"FileAllSaveEnd", MEMO, "'Z", "-", ANY, ANY, ANY, nullptr, CHECK(OpenWindows() == 0 && SavedFile().find("HeZllo") != std::string::npos)},
    {"FileClose", MEMO, "", "-", ANY, ANY, ANY, nullptr, CHECK(OpenWindows() == 0)},
    {"FileVJEnd", MEMO, "", "-", ANY, ANY, ANY, nullptr, CHECK(OpenWindows() == 0)},
    {"FileOriginal", MEMO, "'Z", nullptr, ANY, ANY, ANY, "編集のやり直し", NONE},
    {"FileBackup", MEMO, "'Z", nullptr, ANY, ANY, 0, nullptr, CHECK(CommandErrorFlag == 0 && a->Modified)},
    {"FileBackupAll", MEMO, "'Z", nullptr, ANY, ANY, 0, nullptr, CHECK(CommandErrorFlag == 0 && a->Modified)},
    {"ModeReadOnly", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->ReadOnly == 1)},
    {"ModeReadOnly", MEMO, "ModeReadOnly", nullptr, 1, 4, 0, nullptr, CHECK(a->ReadOnly == 0)},

    // Windows
    {"WindowNew", MEMO, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(a->SecondWindow != 0)},
    {"WindowCloseAll", BOTH, "", "-", ANY, ANY, ANY, nullptr, CHECK(OpenWindows() == 0)},
    {"WindowNext", BOTH, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(ActiveTitle().find("long.txt") != std::string::npos)},
    {"WindowChange", BOTH, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(ActiveTitle().find("long.txt") != std::string::npos)},
    {"WindowMaximize", MEMO, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(IsZoomed(ActiveDocumentWindow))},
    {"WindowRestore", MEMO, "WindowMaximize", nullptr, ANY, ANY, ANY, nullptr, CHECK(!IsZoomed(ActiveDocumentWindow))},
    {"WindowMinimize", BOTH, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(IsIconic(a->Window))},
    {"WindowIcon", BOTH, "WindowMinimize WindowNext", nullptr, ANY, ANY, ANY, nullptr, CHECK(IsIconic(DocumentTable[0].Window) || IsIconic(DocumentTable[1].Window))},
    {"WindowAppMaximize", MEMO, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(IsZoomed(FrameWindow))},
    {"WindowAppMinimize", MEMO, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(IsIconic(FrameWindow))},
    {"WindowAppRestore", MEMO, "WindowAppMaximize", nullptr, ANY, ANY, ANY, nullptr, CHECK(!IsZoomed(FrameWindow) && !IsIconic(FrameWindow))},
    {"WindowTileYoko", BOTH, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(TiledSideBySide(true))},
    {"WindowTileTate", BOTH, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(TiledSideBySide(false))},
    {"WindowTileYoko2", BOTH, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(TiledSideBySide(true))},
    {"WindowTileTate2", BOTH, "", nullptr, ANY, ANY, ANY, nullptr, CHECK(TiledSideBySide(false))},
    {"WindowCascade", BOTH, "WindowTileYoko", nullptr, ANY, ANY, ANY, nullptr, CHECK(!TiledSideBySide(false) && !TiledSideBySide(true))},

    // Display toggles
    {"ModePrintTab", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->PrintTab != b.PrintTab)},
    {"ModePrintReturn", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->PrintReturn != b.PrintReturn)},
    {"ModePrintFold", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->PrintFold != b.PrintFold)},
    {"ModePrintEOF", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->PrintEOF != b.PrintEOF)},
    {"ModePrintUnderEOF", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->PrintUnderEOF != b.PrintUnderEOF)},
    {"ModePrintModify", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->PrintModify != b.PrintModify)},
    {"ModePrintString", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->ColorString != b.ColorString)},
    {"ModePrintComment", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->ColorComment != b.ColorComment)},
    {"ModePrintKeyword", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->ColorKeyword != b.ColorKeyword)},
    {"ModePrintNumber", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->PrintNumber == (b.PrintNumber ? 0 : 6))},
    {"ModePrintStatusLine", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->PrintStatusLine != b.PrintStatusLine && a->HeaderHeight != b.HeaderHeight)},
    {"ModePrintRuler", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->PrintRuler != b.PrintRuler && a->HeaderHeight != b.HeaderHeight)},
    {"ModePrintVScroll", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->PrintVScroll != b.PrintVScroll)},
    {"ModePrintHScroll", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->PrintHScroll != b.PrintHScroll)},
    {"ModePrintWidthRule", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->PrintWidthRule != b.PrintWidthRule)},
    {"ModePrintZenSpace", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->PrintZenSpace != b.PrintZenSpace)},
    {"ModePageLine", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->PrintPage != b.PrintPage)},
    {"ModePrintToolBar", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommonSettings.ToolBar == 0)},
    {"ModePrintStatusBar", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommonSettings.StatusBar == 0)},
    {"ModePrintFunctionKey", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommonSettings.FunctionKey == 0)},
    {"ModePrintUnderline", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommonSettings.CursorUnderline == 1)},
    {"ModeView", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(ViewMode == 1)},
    {"ModeTateYoko", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(a->TateYoko != b.TateYoko)},
    {"ModeView", MEMO, "ModeView MoveDownChar", nullptr, ANY, ANY, 0, nullptr, CHECK(ViewMode == 0)},
    {"ModeMailText", MEMO, "", nullptr, ANY, ANY, 0, nullptr, CHECK(a->MailText != b.MailText)},
    {"ModeMailTextAuto", MEMO, "", nullptr, ANY, ANY, 0, nullptr, CHECK(a->MailTextNeedCr != b.MailTextNeedCr && a->Modified)},
    {"ModeMailTextArticle", MEMO, "", nullptr, ANY, ANY, 0, nullptr, CHECK(a->ArticleFormat != b.ArticleFormat)},
    {"ModeArticleIndent", MEMO, "", nullptr, ANY, ANY, 0, nullptr, CHECK(a->ArticleFormat != b.ArticleFormat)},

    // Bars, the resident list and the macro switch
    {"ModePrintToolList", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommonSettings.AlwaysWinPrint == 1)},
    {"ModeToolListChange", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommonSettings.AlwaysWin == SettingsBefore.AlwaysWin % 5 + 1)},
    {"ModeToolListMove", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommonSettings.AlwaysWinPos != SettingsBefore.AlwaysWinPos)},
    {"ModeStatusBarPos", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommonSettings.StatusPosNormal != SettingsBefore.StatusPosNormal)},
    {"MacroDisableAuto", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(AutoMacrosDisabled != 0)},
    {"MacroEnableAuto", MEMO, "MacroDisableAuto", nullptr, 1, 4, 0, nullptr, CHECK(AutoMacrosDisabled == 0)},
    {"MenuBar1", MEMO, "", nullptr, 1, 4, 0, "*", NONE},  // the first menu drops down
    {"MenuBar7", MEMO, "", nullptr, 1, 4, 0, "*", NONE},
    {"MenuBar8", MEMO, "", nullptr, 1, 4, 0, nullptr, NONE},  // the frame has seven menus
    {"MenuBar9", MEMO, "", nullptr, 1, 4, 0, nullptr, NONE},
    {"MenuKey1", MEMO, "", nullptr, 1, 4, 0, "*", NONE},
    {"MenuKey2", MEMO, "", nullptr, 1, 4, 0, "*", NONE},
    {"MenuKey3", MEMO, "", nullptr, 1, 4, 0, nullptr, NONE},  // two key menus only
    {"MenuKey9", MEMO, "", nullptr, 1, 4, 0, nullptr, NONE},
    {"MenuPopup", MEMO, "", nullptr, 1, 4, 0, "*", NONE},
    {"MenuLine", MEMO, "", nullptr, 1, 4, 0, "*", NONE},
    {"MenuStatusBar", MEMO, "", nullptr, 1, 4, 0, "*", NONE},
    {"MenuStatusLine", MEMO, "", nullptr, 1, 4, 0, "*", NONE},
    {"MenuToolBar", MEMO, "", nullptr, 1, 4, 0, "*", NONE},
    {"ModeToolListActive", MEMO, "ModePrintToolList", nullptr, 1, 4, 0, nullptr, CHECK(GetFocus() != a->Window)},

    // Key macros
    {"KeyMacroStart", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(KeyMacroRecording != 0)},
    {"KeyMacroStart", MEMO, "KeyMacroStart", nullptr, 1, 4, 0, nullptr, CHECK(KeyMacroRecording == 0)},
    {"KeyMacroExec", MEMO, "KeyMacroStart 'ab KeyMacroStart", "abc (def) ghi|  Heababllo World\ttab|カタカナ ＡＢＣ xyz|||last abc||", 1, 8, 0, nullptr, NONE},
    {"KeyMacroSave", MEMO, "KeyMacroStart 'ab KeyMacroStart", nullptr, ANY, ANY, 0, "キーマクロ保存", NONE},
    {"KeyMacroLoad", MEMO, "", nullptr, 1, 4, 0, nullptr, NONE},  // no key-macro files
    {"KeyMacroExecN", MEMO, "KeyMacroStart 'ab KeyMacroStart", nullptr, ANY, ANY, 0, "キーマクロN回実行", NONE},

    // Dialogs and lists
    {"Font", MEMO, "", nullptr, 1, 4, 0, "フォント設定", NONE},
    {"KeySet", MEMO, "", nullptr, 1, 4, 0, "キー定義設定", NONE},
    {"ToolBarSet", MEMO, "", nullptr, 1, 4, 0, "ツールバー設定", NONE},
    {"VersionDialog", MEMO, "", nullptr, 1, 4, 0, "バージョン情報", NONE},
    {"ListKey", MEMO, "", nullptr, 1, 4, 0, "キー定義一覧", NONE},
    {"ListEdit", MEMO, "", nullptr, 1, 4, 0, "機能一覧", NONE},
    {"ExecCommandSet", MEMO, "", nullptr, 1, 4, 0, "コマンド一覧", NONE},
    {"MacroExecMain", MEMO, "", nullptr, 1, 4, 0, "マクロ main実行", NONE},

    // Refusals: nothing happens and the error flag is set
    {"DeleteChar", MEMO, "ModeReadOnly", nullptr, 1, 4, 0, nullptr, CHECK(CommandErrorFlag == 1)},
    {"CharReturn", MEMO, "ModeReadOnly", nullptr, 1, 4, 0, nullptr, CHECK(CommandErrorFlag == 1)},
    {"BlockPaste", MEMO, "ModeReadOnly", nullptr, 1, 4, 0, nullptr, CHECK(CommandErrorFlag == 1)},
    {"WindowNew", MEMO, "WindowNew", nullptr, ANY, ANY, ANY, nullptr, CHECK(CommandErrorFlag == 1)},
    {"IMECompositionSet", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommandErrorFlag == 1)},
    {"BlockToTab", MEMO, "BlockBoxSelect @2,2", nullptr, ANY, ANY, ANY, nullptr, CHECK(CommandErrorFlag == 1)},
    {"ModeDebug", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommandErrorFlag == 1)},  // undefined commands
    {"TagJumpMark", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommandErrorFlag == 1)},
    {"Dummy", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommandErrorFlag == 0)},
    {"Dummy2", MEMO, "", nullptr, 1, 4, 0, nullptr, CHECK(CommandErrorFlag == 0)},
};
// clang-format on

}  // namespace

namespace {

// One case per row of Effects; the parameter is the index into that table. Run and Step drive the
// editor through its own commands and input, so a set-up leaves the state that a user's actions
// would leave, including jump positions, undo steps and scroll position.
class CommandEffect : public ShellTest, public ::testing::WithParamInterface<int> {
protected:
    // Text for the first box of the command under test, empty to press Esc instead. The test body
    // fills it only after the set-up words have run, so a box opened during the set-up cannot use
    // it up.
    std::string firstAnswer;

    void SetUp() override
    {
        // The callback and the resets below build on the prepared fixture, so the base set-up
        // comes first.
        ShellTest::SetUp();
        answer = [this](const std::string&) {
            // The caption is recorded before the answer is asked for, so the first box sees a size
            // of 1. This works for the command because the test body clears captions just before
            // running it. Later boxes, and a first box without an answer, get Esc.
            if (captions.size() == 1 && !firstAnswer.empty()) plat::HeadlessType(firstAnswer.c_str());
            else plat::HeadlessKey(VK_ESCAPE);
        };
        // Switches an earlier test's start or commands may have left on.
        ViewMode = 0;
        // These globals outlive a single test. Left on, they would turn the toggles round:
        // MacroDisableAuto and ModeView are expected to switch on from off, and a start in
        // read-only mode would make the editing rows fail.
        AutoMacrosDisabled = 0;
        ReadOnlyStartSwitch = 0;
        WinHelp(0, "", HELP_QUIT, 0);  // forgets the last help request
        const_cast<char*>(CapturedOutputPath())[0] = 0;  // output captured by an earlier test
    }

    // Runs a command, and a key macro it starts to its end as the main
    // loop does.
    void Run(const char* name)
    {
        // An unknown name gives 0. Stopping here shows a misspelt name in the table or in a set-up
        // as such, instead of as a command that did nothing.
        uint16_t id = CommandIdFromName(name);
        ASSERT_NE(id, 0) << name;
        // The input goes to the window that is active at this moment, so after WindowNext in a
        // set-up the following words act on the other document.
        ExecuteInput(ActiveDocumentWindow, id, INPUT_COMMAND);
        Pump();
        // A key macro runs one step per call, and the tests have no main loop to ask for the next
        // step. The limit of 10000 steps makes a macro that never ends fail its checks instead of
        // hanging. KeyMacroExec needs this loop: the recorded "ab" is typed a second time only
        // here, which gives "Heababllo" and cursor byte 8.
        for (int i = 0; i < 10000 && KeyMacroPlaying; i++) {
            ExecuteInput(ActiveDocumentWindow, 0, INPUT_KEY_MACRO_STEP);
            Pump();
        }
    }

    // Carries out one word of a set-up. The first characters decide the kind: @ moves, ' types,
    // and combo=, clip= and Enter are special; whatever remains is taken as a command name. Since
    // the caller splits at blanks, a word can hold no blank itself, which is why typed text writes
    // it as '_' and a clipboard line end is spelled out as \r\n. A failed ASSERT leaves only this
    // method, so the caller has to look at HasFatalFailure.
    void Step(const std::string& word)
    {
        // Fetched anew for each word, because an earlier word may have brought another document to
        // the front.
        Document* doc = ActiveDocument();
        ASSERT_NE(doc, nullptr);
        // Row and byte both count from 0. The cursor gets there by movement commands only, never
        // by setting the fields, so a selection that has been started is extended on the way:
        // "BlockSelect @2,2" selects from the old position to row 2, byte 2.
        if (word[0] == '@') {
            int row = 0, byte = 0;
            ASSERT_EQ(std::sscanf(word.c_str(), "@%d,%d", &row, &byte), 2);
            Run("MoveFileTop");
            for (int i = 0; i < row; i++) Run("MoveDownChar");
            // Moving down need not end at the start of the row, so the cursor goes to byte 0
            // first; from there moving right can reach the wanted byte.
            Run("MoveLeftLine");
            // One step per character, at most 40. In "カタカナ" the stops are bytes 0, 2, 4 and so on,
            // so @2,1 would run on to byte 2 and fail the check below. A byte beyond the end of
            // the row would carry the cursor into the next row, which the row check catches.
            for (int i = 0; i < 40 && doc->CursorByte < byte; i++) Run("MoveRightChar");
            ASSERT_EQ(doc->CursorRow, row) << word;
            ASSERT_EQ(doc->CursorByte, byte) << word;
        } else if (word[0] == '\'') {
            std::string text = word.substr(1);
            // As a result a set-up cannot type an underscore itself. "'long.txt_50" types
            // "long.txt 50", a file name and a line number for the tag jump.
            for (char& c : text)
                if (c == '_') c = ' ';
            Type(text.c_str());
        } else if (word.rfind("combo=", 0) == 0) {
            // The box exists only if the tool bar has a SearchCombo button, which the VJWKEY.INI
            // of the test defines. The text is put into it directly; the command under test then
            // reads it from there.
            ASSERT_NE(GetToolBarSearchCombo(), HWND(0));
            SetWindowText(GetToolBarSearchCombo(), word.substr(6).c_str());
        } else if (word == "Enter") {
            // The pump lets the editor act on the key before the next word or the checks.
            // CharShort1 uses this in its after field: the command offers the abbreviation, and
            // Return puts it into the text.
            plat::HeadlessKey(VK_RETURN);
            Pump();
        } else if (word.rfind("clip=", 0) == 0) {
            std::string text = word.substr(5);
            // The table writes a line end as the four characters \r\n, which become the two real
            // ones here. The replacement contains no backslash, so the search cannot find it again
            // and the loop ends.
            for (size_t at; (at = text.find("\\r\\n")) != std::string::npos;) text.replace(at, 4, "\r\n");
            plat::HeadlessSetClipboardText(text);
        } else {
            Run(word.c_str());
        }
    }
};

// Goes through one row in fixed stages: write the files, start the editor, play the set-up, record
// the state, clear the traces of the set-up, run the command and compare. Whatever the set-up may
// have caused, such as a box or an error flag, has to be cleared before the command and not after
// it, or it would be taken for the command's own effect.
TEST_P(CommandEffect, DoesItsWork)
{
    const Effect& e = Effects[GetParam()];
    // Abbreviations, completions and user help for the commands that read
    // them, and two key menus.
    shelltest::WriteFile(Path("short.txt"), "vj\tVJ editor\r\n");
    // With the cursor behind "He", the answer "1" takes the first matching word, Hellfire, in
    // place of "He": the line becomes "  Hellfirello World" and the cursor stands at 2 + 8 = 10.
    // Behind "Wo" it is World that is put in, and the cursor ends at 13. Behind the full word
    // World nothing longer is left to offer.
    shelltest::WriteFile(Path("words.txt"), "Hellfire\r\nHelmet\r\nWorld\r\n");
    shelltest::WriteFile(Path("TAGS"), "long.txt 20 [Hello]\r\n");
    shelltest::WriteFile(Path("upper.mac"), "'* upper\r\nsub main\r\nend sub\r\n");
    shelltest::WriteFile(Path("help.txt"), "[Hello]\r\nA greeting.\r\nSaid on meeting.\r\n[World]\r\n");
    // Only the first short, completion and user help files are named, and the rows for the second
    // and third expect no effect. TagDirectory points to the TAGS file written above. Help0 is
    // what HelpAll1 opens: the settings count from 0, the commands from 1.
    shelltest::WriteFile(Path("VJW.INI"), "[Mode]\r\nShortFile1=" + Path("short.txt") + "\r\nCompletionFile1=" +
                                              Path("words.txt") + "\r\nUserHelp1=" + Path("help.txt") + "\r\nTagDirectory=" + dir + "\r\nHelp0=all.hlp\r\n");
    // Two external commands, one asking for its arguments; modes for C
    // programs and for texts with headings.
    shelltest::WriteFile(Path("VJW.INI"), shelltest::ReadFile(Path("VJW.INI")) +
                                              "[Command]\r\nCommand1=echo <>\r\nComment1=echo\r\n");
    // The file name picks the mode: *.c gets Language=1 for the function and statement lists,
    // *.txt gets ■ as its heading mark and text.hlp as its help file. The memo and the long text
    // fall under the second mode, so Help1 asks for text.hlp, while Help2 finds no file.
    shelltest::WriteFile(Path("VJWMODE.INI"), "[MODE1]\r\nFile=*.c\r\nComment=C\r\nLanguage=1\r\n"
                                              "[MODE2]\r\nFile=*.txt\r\nComment=text\r\nCaption0=■\r\nHelp0=text.hlp\r\nFontname=ＭＳ ゴシック\r\n");
    // Two popup menus, so MenuKey1 and MenuKey2 open a box and MenuKey3 does not. The SearchCombo
    // entry creates the search box that the combo= words write to.
    shelltest::WriteFile(Path("VJWKEY.INI"), "[KeyMenu]\r\npopup\r\n\"保存\" FileSave\r\npopup\r\n\"開く\" FileOpen\r\n"
                                             "[ToolBar]\r\n\"開く\"\tFileOpen\r\n\"検索\"\tSearchCombo\r\n");
    DefaultFiles();
    // SavedFile() reads from this path, so it must be set before the checks of the save commands
    // run.
    SamplePath = Path("memo.txt");
    shelltest::WriteFile(SamplePath, Sample);
    shelltest::WriteFile(Path("long.txt"), LongText());
    shelltest::WriteFile(Path("prog.c"), Program);
    std::vector<std::string> files;
    // The order matters: the long text goes first and gets slot 0, the memo opens after it and is
    // the active document. TextCompare then has the long text as its reference, and the commands
    // ending in R scroll it.
    if (e.files == LONG || e.files == BOTH) files.push_back(Path("long.txt"));
    if (e.files == MEMO || e.files == BOTH) files.push_back(SamplePath + ",2,5");
    if (e.files == PROGRAM) files.push_back(Path("prog.c"));
    ASSERT_EQ(Start(files), INIT_RUN);
    std::istringstream words(e.setup);
    for (std::string word; words >> word;) {
        Step(word);
        // A failed ASSERT inside Step or Run returns only from that method. Without this test the
        // command would run from a wrong state and report misleading differences.
        if (HasFatalFailure()) return;
    }
    // Taken after the set-up, which may have changed the active document. In the ScrollUpLineR row
    // the words go to the long text and back, so this is the memo again.
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    // The copy keeps the plain fields for the checks. The text is saved separately as a string, so
    // that the comparison does not depend on lines the command may change or free.
    Document before = *doc;
    std::string text = Lines(doc);
    // From here on a caption belongs to the command. The answer callback relies on this as well,
    // since it takes a size of 1 as the first box.
    captions.clear();
    // Cleared so that a 1 found afterwards is the command's own refusal and not one left by a
    // set-up word.
    CommandErrorFlag = 0;
    // Some settings step through several values and cannot be checked as on or off.
    // ModeToolListChange goes through 1 to 5, and the check computes the next value from this
    // copy: 4 % 5 + 1 is 5, and 5 % 5 + 1 is 1 again.
    SettingsBefore = CommonSettings;
    firstAnswer = e.answer ? e.answer : "";
    Run(e.name);
    // Words that finish what the command began, such as Return to accept an abbreviation. They run
    // before the comparison, so the expected text and cursor are those after the last of these
    // words.
    std::istringstream later(e.after ? e.after : "");
    for (std::string word; later >> word;) {
        Step(word);
        if (HasFatalFailure()) return;
    }
    // Still read from the document that was active before the command, not from the one active
    // now. After FileNew or TagJump the row's null text therefore says that the memo itself is
    // unchanged, and its check asks ActiveTitle() about the new window.
    const std::string after = Lines(doc);
    // Null and "*" are compared with the text after the set-up, not with Sample, because the
    // set-up may have typed or deleted something. A written-out text is compared in full, so these
    // rows also catch changes far away from the cursor.
    if (!e.text) {
        EXPECT_EQ(after, text) << "the text changed";
    } else if (std::string(e.text) == "*") {
        EXPECT_NE(after, text) << "the text did not change";
    } else if (std::string(e.text) != "-") {
        EXPECT_EQ(after, e.text);
    }
    // A combined condition, because ANY has to pass whatever the value is. The failure text would
    // then be no more than false, so both numbers are added by hand.
    EXPECT_TRUE(e.row == ANY || doc->CursorRow == e.row) << "cursor row " << doc->CursorRow << ", not " << e.row;
    EXPECT_TRUE(e.byte == ANY || doc->CursorByte == e.byte) << "cursor byte " << doc->CursorByte << ", not " << e.byte;
    // int8_t is a character type and would be printed as a control character, hence the casts to
    // int.
    EXPECT_TRUE(e.select == ANY || doc->SelectState == e.select)
        << "selection state " << int(doc->SelectState) << ", not " << int(e.select);
    // Some box titles begin with the program's name. It is taken off where present, so the table
    // can give the bare title for both kinds.
    const std::string prefix = "ＶＪ : ";
    // Only the first box is compared. A command that shows further boxes after it passes as long
    // as the first title is right.
    std::string shown = captions.empty() ? "" : captions[0];
    if (shown.rfind(prefix, 0) == 0) shown = shown.substr(prefix.size());
    // A null title is a claim of its own: the command must open no box, so an unexpected question
    // or error message fails the case. "?" is for the help rows, where a message about the viewer
    // may or may not appear.
    if (!e.dialog) {
        EXPECT_TRUE(captions.empty()) << "a box opened: " << shown;
    } else if (std::string(e.dialog) == "*") {
        EXPECT_FALSE(captions.empty()) << "no box opened";
    } else if (std::string(e.dialog) != "?") {
        EXPECT_EQ(shown, e.dialog);
    }
    // The failure message shows both cut buffers and the clipboard, since many checks are about
    // them and the condition's text alone would not tell what they held.
    if (e.check.test) {
        EXPECT_TRUE(e.check.test(before, doc)) << e.check.text << "\n  cut buffers: " << BufferLines(20) << " / "
                                               << BufferLines(21) << "\n  clipboard: " << plat::HeadlessClipboardText();
    }
}

// The index in front makes the names unique, because a command may have several rows:
// MoveRightChar gives 0_, 1_ and 2_. Inserting a row renumbers the tests after it. Unlike the
// first suite no characters are replaced, so the names in Effects must consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, CommandEffect, ::testing::Range(0, int(std::size(Effects))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "_" + Effects[info.param].name;
                         });

}  // namespace

namespace {

// Commands whose work needs what a headless run here does not have: the
// files, programs and libraries they read or start, the input method, or
// a look at the screen.  Each is still run by the tests above.
const char* const NotInTheTable[] = {
    // the dictionary library
    "CharCompletionDic1", "CharCompletionDic2", "CharCompletionDic3", "CharCompletionDic4", "CharCompletionDic5",
    "Dictionary", "DictionaryOnCursor",
    // as the external commands and help files above
    "ExecCommand3", "ExecCommand4", "ExecCommand5", "ExecCommand6", "ExecCommand7", "ExecCommand8",
    "ExecCommand9", "Help3", "Help4", "Help5", "HelpAll3", "HelpAll4", "HelpAll5", "HelpOnCursor3",
    "HelpOnCursor4", "HelpOnCursor5", "MenuBar2", "MenuBar3", "MenuBar4", "MenuBar5", "MenuBar6", "MenuKey4",
    "MenuKey5", "MenuKey6", "MenuKey7", "MenuKey8",
    // outside programs: the file manager
    "ExecFileManager",
    // the keyword file
    "HelpKeywordFile",
    // the input method
    "IMECompositionList", "IMERegisterWord",
    // the rows of a tool bar shown in one line
    "ModeSwitchToolBar",
    // the screen: a repaint
    "WindowRepaint",
};

// Keeps the tables complete: a command in CommandTable must have a row in Effects or a place in
// NotInTheTable, and not both. A newly added command fails here until one of the two is supplied.
// It needs no running editor, so it is a plain test without the fixture.
TEST(CommandEffects, EveryCommandIsInTheTableOrSaysWhyNot)
{
    // A set, so the several rows of one command count as one name.
    std::set<std::string> named;
    for (const Effect& e : Effects) {
        // Catches a misspelt or removed command in the table without starting the editor for it.
        EXPECT_NE(CommandIdFromName(e.name), 0) << e.name;
        named.insert(e.name);
    }
    for (const char* name : NotInTheTable) {
        // Each name is checked against those gathered so far and then added, so this reports a
        // command that has gained a row but is still excused, and also a name listed twice among
        // the excuses.
        EXPECT_EQ(named.count(name), 0u) << name << " is in the table";
        named.insert(name);
    }
    // Goes the other way, from the command table to the names. A misspelt entry in NotInTheTable
    // is not looked up by itself, but it shows here, because the command it was meant for has no
    // match.
    for (int row = 0; row < COMMAND_COUNT; row++)
        EXPECT_EQ(named.count(CommandNameFromRow(row)), 1u) << CommandNameFromRow(row);
}

}  // namespace
