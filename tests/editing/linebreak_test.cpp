// Line breaks and the special-character commands.
#include <gtest/gtest.h>

#include <regex>

#include "editingfixture.h"
#include "editing/linebreak.h"
#include "plat/headless.h"
#include "shell/controls/exlistbox.h"
#include "textstore/settings.h"
#include "textstore/undo.h"

namespace {

class LineBreakTest : public EditingTest {
protected:
    // Finds the line's record through its first display row, since GetRowInfo takes rows and a
    // line may wrap. The whole flag word comes back: callers mask it with LINE_END_MASK for the
    // kind of line end or test single state bits.
    uint16_t EndKind(int32_t line)
    {
        RowInfo ri;
        EXPECT_TRUE(GetRowInfo(doc, LineToRow(doc, line), 1, &ri, nullptr));
        return ri.Line->Flags;
    }
};

TEST_F(LineBreakTest, ReturnSplitsTheLineAndCopiesTheIndentation)
{
    // In the first case "\t  abc" is cut at byte 5: the head keeps "\t  ab", and the new line gets
    // the blanks "\t  " followed by "c", with the cursor behind the blanks at byte 3.
    struct Case {
        const char* line;
        int cursor;
        // 0 copies nothing, 1 copies the leading blanks, 2 also puts a tab in front when the text
        // before the cursor ends in "{".
        uint8_t autoIndent;
        uint8_t zen;
        const char* head;
        const char* tail;
        int cursorAfter;
    } cases[] = {
        {"\t  abc", 5, 1, 0, "\t  ab", "\t  c", 3},
        {"\t  abc", 2, 1, 0, "\t ", "\t  abc", 2},           // only the blanks before the cursor
        {"  if (x) {", 10, 2, 0, "  if (x) {", "\t  ", 3},  // a tab in front after "{"
        {"  if (x) {", 10, 1, 0, "  if (x) {", "  ", 2},
        {"ボ", 2, 2, 0, "ボ", "", 0},                        // its second byte is "{": no tab
        {"  ab", 3, 0, 0, "  a", "b", 0},                    // auto-indent off
        {"　x", 3, 1, 1, "　x", "　", 2},                    // full-width space counts with AutoIndentZen
        {"　x", 3, 1, 0, "　x", "", 0},
    };
    for (const Case& c : cases) {
        Fresh({c.line, "next"});
        doc->AutoIndent = c.autoIndent;
        doc->AutoIndentZen = c.zen;
        PutCursor(0, c.cursor);
        // Taken right before the key, so that the split and the copied blanks together must count
        // as a single change.
        int16_t changes = doc->ChangeCount;
        Key(VK_RETURN);
        // Stops the test here on a wrong count, because the checks below read three lines.
        ASSERT_EQ(Lines(doc).size(), 3u) << c.line;
        EXPECT_EQ(Text(0), c.head) << c.line << " " << c.cursor;
        EXPECT_EQ(Text(1), c.tail) << c.line << " " << c.cursor;
        EXPECT_EQ(Text(2), "next");
        EXPECT_EQ(doc->CursorRow, 1) << c.line;
        EXPECT_EQ(doc->CursorByte, c.cursorAfter) << c.line << " " << c.cursor;
        EXPECT_EQ(doc->ChangeCount, changes + 1) << c.line;
    }
}

TEST_F(LineBreakTest, ReturnWithIndentationUndoesInOneStep)
{
    Show({"  abc"});
    doc->AutoIndent = 1;
    PutCursor(0, 4);
    CharReturn(doc);
    ASSERT_EQ(Lines(doc), (std::vector<std::string>{"  ab", "  c"}));
    // A single Undo has to take back both the break and the copied blanks; otherwise "  c" would
    // be joined with its extra indentation.
    Undo(doc);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"  abc"}));
}

TEST_F(LineBreakTest, ReturnAtTheLineStartAndBeyondTheEnd)
{
    Show({"  abc", "def"});
    doc->AutoIndent = 1;
    // No blanks stand before the cursor, so nothing is copied: the old line moves down with its
    // own two blanks, and the cursor stays in front of them.
    PutCursor(0, 0);
    CharReturn(doc);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"", "  abc", "def"}));
    EXPECT_EQ(doc->CursorRow, 1);
    EXPECT_EQ(doc->CursorByte, 0);

    // A free cursor two blanks beyond the end: nothing inserted, next row start.
    PutCursor(1, 7);
    CharReturn(doc);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"", "  abc", "def"}));
    EXPECT_EQ(doc->CursorRow, 2);
    EXPECT_EQ(doc->CursorByte, 0);
}

TEST_F(LineBreakTest, LineEndKindsOfTheBreakCommands)
{
    // Values 0, 1 and 2 of ReturnCode choose CRLF, LF and CR, and a value outside that range (7)
    // gives CRLF. CharPReturn and the two control codes set their own kind whatever ReturnCode
    // says, as the case with code 1 and LINE_END_NONE shows.
    struct Case {
        uint8_t returnCode;
        int command;  // 0 CharReturn, 1 CharPReturn, 2 control code 13, 3 control code 10
        uint16_t kind;
    } cases[] = {
        {0, 0, LINE_END_CRLF}, {1, 0, LINE_END_LF}, {2, 0, LINE_END_CR}, {7, 0, LINE_END_CRLF},
        {1, 1, LINE_END_NONE}, {0, 2, LINE_END_CR}, {0, 3, LINE_END_LF},
    };
    for (const Case& c : cases) {
        Fresh({"abcd", "x"});
        doc->ReturnCode = c.returnCode;
        PutCursor(0, 2);
        switch (c.command) {
        case 0: CharReturn(doc); break;
        case 1: CharPReturn(doc); break;
        case 2: InsertControlCode(doc, 13); break;
        default: InsertControlCode(doc, 10); break;
        }
        ASSERT_EQ(Lines(doc), (std::vector<std::string>{"ab", "cd", "x"})) << c.command;
        // The flag word also carries state bits, so the kind of line end is compared under its
        // mask.
        EXPECT_EQ(EndKind(0) & LINE_END_MASK, c.kind) << int(c.returnCode) << " " << c.command;
    }
}

TEST_F(LineBreakTest, TheCommentStateIsCarriedToTheNewLine)
{
    Show({"abcd"});
    RowInfo ri;
    ASSERT_TRUE(GetRowInfo(doc, 0, 1, &ri, nullptr));
    // The state is set by hand, without any comment in the text. Both halves must show it after
    // the split, the new line as well as the old one.
    ri.Line->Flags |= LINE_IN_COMMENT;
    PutCursor(0, 2);
    CharReturn2(doc);
    EXPECT_TRUE(EndKind(0) & LINE_IN_COMMENT);
    EXPECT_TRUE(EndKind(1) & LINE_IN_COMMENT);
}

TEST_F(LineBreakTest, ControlCodesOtherThanBreaksGoInAsOneByte)
{
    Show({"ab"});
    PutCursor(0, 1);
    InsertControlCode(doc, 1);
    InsertControlCode(doc, 32);  // not a control code: nothing
    // The literal is split because "\x01b" would be read as one hexadecimal escape that swallows
    // the letter.
    EXPECT_EQ(Text(0), "a\x01" "b");
    EXPECT_EQ(doc->CursorByte, 2);
}

TEST_F(LineBreakTest, TabInsertsEvenInOverwriteModeAndBlanksToTheNextStop)
{
    Show({"abcdefg"});
    // In overwrite mode a typed character would replace the "b"; the tab has to push it on
    // instead.
    doc->OverWriteMode = 1;
    PutCursor(0, 1);
    CharTab(doc);
    EXPECT_EQ(Text(0), "a\tbcdefg");
    EXPECT_EQ(doc->CursorByte, 2);

    // With stops of 4, a tab at column 5 runs to column 8 and becomes three blanks. At columns 4
    // and 0 the cursor already stands on a stop, so a full four blanks go in.
    struct Case {
        int cursor;
        const char* expect;
    } cases[] = {{5, "abcde   fg"}, {4, "abcd    efg"}, {0, "    abcdefg"}};
    for (const Case& c : cases) {
        Fresh({"abcdefg"});
        doc->TabToSpace = 2;
        doc->TabStop = 4;
        PutCursor(0, c.cursor);
        CharTab(doc);
        EXPECT_EQ(Text(0), c.expect) << c.cursor;
    }
}

TEST_F(LineBreakTest, FormFeedDateAndTime)
{
    Show({"xy"});
    // Like the tab, the form feed is inserted in overwrite mode too, and the "y" must survive.
    doc->OverWriteMode = 1;
    PutCursor(0, 1);
    CharFormFeed(doc);
    EXPECT_EQ(Text(0), "x\fy");
    EXPECT_EQ(doc->CursorByte, 2);

    Fresh({""});
    CharDate(doc);
    // The value depends on the clock, so only its form is checked. regex_match must cover the
    // whole line, which also shows that nothing else was inserted.
    EXPECT_TRUE(std::regex_match(Text(0), std::regex("[0-9]{4}/[0-9]{2}/[0-9]{2}"))) << Text(0);
    Fresh({""});
    CharTime(doc);
    // The hour may begin with a blank instead of a zero. The text is eight characters long either
    // way, which is what the cursor check relies on.
    EXPECT_TRUE(std::regex_match(Text(0), std::regex("[ 0-9][0-9]:[0-9]{2}:[0-9]{2}"))) << Text(0);
    EXPECT_EQ(doc->CursorByte, 8);
}

TEST_F(LineBreakTest, CharLineCopiesTextAndFlags)
{
    Show({"one", "two"});
    RowInfo ri;
    ASSERT_TRUE(GetRowInfo(doc, 1, 1, &ri, nullptr));
    // A mark on the source line shows whether the copy takes over the flags along with the text.
    // The copy goes in below, so the cursor keeps its row and byte.
    ri.Line->Flags |= LINE_MARKED;
    PutCursor(1, 2);
    CharLine(doc);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"one", "two", "two"}));
    EXPECT_TRUE(EndKind(1) & LINE_MARKED);
    EXPECT_TRUE(EndKind(2) & LINE_MARKED);
    EXPECT_EQ(doc->CursorRow, 1);
    EXPECT_EQ(doc->CursorByte, 2);
}

TEST_F(LineBreakTest, SplitEscapesAndMergeRestores)
{
    // A 0xFF goes in front of each byte that reads as a lead byte. For "あ" (0x82 0xA0) that is the
    // first byte alone; for "＝" (0x81 0x81) it is both, so two bytes become four.
    struct Case {
        const char* character;
        const char* escaped;
    } cases[] = {
        {"あ", "\xFF\x82\xA0"},
        {"ア", "\xFF\x83\x41"},
        {"＝", "\xFF\x81\xFF\x81"},  // a second byte that reads as a lead byte is escaped too
    };
    for (const Case& c : cases) {
        Fresh({std::string("a") + c.character + "b"});
        PutCursor(0, 1);
        CharSplit(doc);
        EXPECT_EQ(Text(0), std::string("a") + c.escaped + "b");
        // Merging starts from the first 0xFF, at the byte where the character began, so the cursor
        // has to be put back there.
        PutCursor(0, 1);
        CharMerge(doc);
        EXPECT_EQ(Text(0), std::string("a") + c.character + "b");
    }
    Fresh({"ab"});
    PutCursor(0, 0);
    CharSplit(doc);  // no double-byte character under the cursor
    EXPECT_EQ(Text(0), "ab");
}

TEST_F(LineBreakTest, ChangeAlphaSwapsCaseAndMovesOn)
{
    // The cursor moves on by the width of the character even when there is no case to swap: one
    // byte for "1", two for "あ".
    struct Case {
        const char* before;
        const char* after;
        int cursorAfter;
    } cases[] = {{"ａ", "Ａ", 2}, {"Ｚ", "ｚ", 2}, {"q", "Q", 1}, {"Q", "q", 1}, {"1", "1", 1}, {"あ", "あ", 2}};
    for (const Case& c : cases) {
        Fresh({c.before, "z"});
        PutCursor(0, 0);
        CharChangeAlpha(doc);
        EXPECT_EQ(Text(0), c.after) << c.before;
        EXPECT_EQ(doc->CursorByte, c.cursorAfter) << c.before;
    }
    Fresh({"a", "z"});
    // Byte 1 is the end of "a". There is nothing to change there, and the cursor goes on to the
    // start of the next line.
    PutCursor(0, 1);
    CharChangeAlpha(doc);
    EXPECT_EQ(doc->CursorRow, 1);
    EXPECT_EQ(doc->CursorByte, 0);
}

TEST_F(LineBreakTest, JisCodeTypedAsTwoCharactersBecomesShiftJis)
{
    // "0!" is the pair 0x30 0x21, which is 0x88 0x9F in Shift JIS. A JIS byte lies between 0x21
    // and 0x7E, so a blank (0x20) or 0x7F as the second byte leaves the text alone.
    struct Case {
        const char* before;
        int cursor;
        const char* after;
    } cases[] = {
        {"x0!y", 1, "x\x88\x9Fy"},
        {"x0\x7Fy", 1, "x0\x7Fy"},  // 0x7F is no JIS byte
        {"x0 y", 1, "x0 y"},
        {"x0", 1, "x0"},            // only one byte left
    };
    for (const Case& c : cases) {
        Fresh({c.before});
        PutCursor(0, c.cursor);
        CharChangeJisToSjis(doc);
        EXPECT_EQ(Text(0), c.after) << c.before;
    }
    Fresh({"x0!y"});
    PutCursor(0, 1);
    CharChangeJisToSjis(doc);
    // Two typed bytes were replaced by one character of two bytes, and the cursor stands behind
    // it: 1 + 2.
    EXPECT_EQ(doc->CursorByte, 3);
}

}  // namespace

namespace {

// Inherits EndKind, because codes 10 and 13 are told apart only by the line end they leave.
class ControlCodeTest : public LineBreakTest {
protected:
    // Runs CharControl, choosing the entry `downs` below the first (-1: Esc).
    void Choose(int downs)
    {
        // The list box class has to be registered before CharControl opens its list.
        RegisterExListBox(0, 0);
        // CharControl does not return until the list is closed, so the keys have to come from a
        // callback that runs while it waits.
        plat::HeadlessSetModalCallback([downs] {
            if (downs < 0) {
                plat::HeadlessKey(VK_ESCAPE);
                return;
            }
            // The first entry is code 0, so the number of steps down equals the code: 1 gives
            // "\x01", 27 gives "\x1b".
            for (int i = 0; i < downs; i++) plat::HeadlessKey(VK_DOWN);
            plat::HeadlessKey(VK_RETURN);
        });
        CharControl(doc);
        // Cleared so that these keys are not fed to a later modal loop.
        plat::HeadlessSetModalCallback(nullptr);
    }
};

TEST_F(ControlCodeTest, TheChosenCodeIsTyped)
{
    struct Case {
        int downs;
        std::vector<std::string> lines;
        uint16_t firstEnd;
    } cases[] = {
        {1, {"a\x01" "b"}, LINE_END_CRLF},
        {27, {"a\x1b" "b"}, LINE_END_CRLF},
        {13, {"a", "b"}, LINE_END_CR},  // a line break with a CR alone
        {10, {"a", "b"}, LINE_END_LF},
        {-1, {"ab"}, LINE_END_CRLF},
    };
    for (const Case& c : cases) {
        Fresh({"ab"});
        doc->AutoIndent = 1;
        PutCursor(0, 1);
        Choose(c.downs);
        EXPECT_EQ(Lines(doc), c.lines) << c.downs;
        EXPECT_EQ(EndKind(0) & LINE_END_MASK, c.firstEnd) << c.downs;
    }
}

}  // namespace
