// Selections, the cut buffers, copy, cut, paste and the clipboard, with
// their undo, through ExecuteInput on a document window of the headless
// backend.
#include <gtest/gtest.h>

#include "editingfixture.h"
#include "editing/clipboard.h"
#include "editing/insert.h"
#include "editing/cutcopy.h"
#include "editing/paste.h"
#include "editing/select.h"
#include "textstore/linereader.h"
#include "textstore/undo.h"

namespace {

class BlocksTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        ASSERT_EQ(CreateCutBuffers(), 1);
        ASSERT_TRUE(AllocReadBuffers());  // the loader fills the cut buffer from the clipboard
        CommonSettings.BlockCopyReset = 1;
        CommonSettings.ReplaceSel = 0;
    }
    void TearDown() override
    {
        CommonSettings = CommonSettingsRecord{};
        QuoteMarks[0][0] = 0;
        FreeReadBuffers();
        EditingTest::TearDown();
    }

    // Selects between offsets of logical lines.
    void SelectLines(int32_t line0, int off0, int32_t line1, int off1)
    {
        int index = 0;
        int b0 = LineOffsetToRowColumn(doc, off0, LineToRow(doc, line0), &index);
        int32_t r0 = LineToRow(doc, line0) + index;
        int b1 = LineOffsetToRowColumn(doc, off1, LineToRow(doc, line1), &index);
        int32_t r1 = LineToRow(doc, line1) + index;
        Select(r0, b0, r1, b1);
    }

    // Selects from (row, byte) to the cursor at (row2, byte2) as BlockSelect does.
    void Select(int32_t row, int byte, int32_t row2, int byte2)
    {
        doc->CursorRow = row;
        doc->CursorByte = int16_t(byte);
        doc->CursorColumn = -1;
        UpdateCaret(doc, nullptr);
        ASSERT_TRUE(StartSelection(doc));
        doc->CursorRow = row2;
        doc->CursorByte = int16_t(byte2);
        doc->CursorColumn = -1;
        UpdateCaret(doc, nullptr);
    }

    static std::vector<std::string> Buffer(int slot)
    {
        std::vector<std::string> lines = Lines(BufferDocument(slot));
        lines.pop_back();  // the empty last line
        return lines;
    }

    std::pair<int32_t, int> Where() const { return {doc->CursorRow, doc->CursorByte}; }
};

TEST_F(BlocksTest, SelectionsStartEndAndSwitch)
{
    Fresh({"abcdef", "ghijkl"});
    PutCursor(0, 2);
    Command(IDM_BlockSelect);
    EXPECT_EQ(doc->SelectState, 2);
    Command(IDM_BlockSelect);
    EXPECT_EQ(doc->SelectState, 0) << "BlockSelect twice at one place ends it";

    Command(IDM_BlockSelect);
    Command(IDM_BlockModeChange);
    EXPECT_EQ(doc->SelectState, 4);
    EXPECT_EQ(doc->BoxMode, 1);
    Command(IDM_BlockModeChange);
    EXPECT_EQ(doc->SelectState, 2);
    EXPECT_EQ(doc->BoxMode, 0);
    Command(IDM_BlockSelect);

    Command(IDM_BlockBoxSelect);
    EXPECT_EQ(doc->SelectState, 4);
    EXPECT_EQ(doc->SelectAnchor.Column, 2);
    CancelSelection(doc);
    EXPECT_EQ(doc->BoxMode, 0);

    doc->FixedPitch = 0;
    BlockBoxSelect(doc);
    BlockModeChange(doc);
    EXPECT_EQ(doc->SelectState, 0) << "no box with a proportional font";
    doc->FixedPitch = 1;

    Command(IDM_BlockSelectAll);
    EXPECT_EQ(doc->SelectState, 1);
    EXPECT_EQ(doc->SelectAnchor.Row, 0);
    EXPECT_EQ(Where(), std::make_pair(int32_t(1), 6));

    // Anchor after the cursor on one line: the cursor comes first.
    CancelSelection(doc);
    Select(0, 4, 0, 1);
    SelectionRange r;
    ASSERT_TRUE(GetSelectionRange(doc, &r));
    EXPECT_EQ(r.StartByte, 1);
    EXPECT_EQ(r.EndByte, 4);
    EXPECT_EQ(r.CursorSide, -1);
}

TEST_F(BlocksTest, SelectedLineTextCountsWhatItWrites)
{
    struct Row {
        const char* line;
        int from, to, max, escape;
        const char* expect;
    } rows[] = {
        {"a\tb", 0, 3, 100, 1, "a\\tb"},
        {"a\tb", 0, 3, 100, 0, "a\tb"},
        {"\t\t\t", 0, 3, 4, 1, "\\t"},
        {"\t\t\t", 0, 3, 5, 1, "\\t\\t"},
        {"xあy", 0, 4, 3, 0, "x"},  // あ would not leave room for the NUL
        {"x\xFF\x80y\x01z", 0, 6, 100, 0, "xyz"},
        {"あいう", 2, 6, 100, 0, "いう"},
    };
    for (const Row& c : rows) {
        Fresh({c.line, "next"});
        Select(0, c.from, 0, c.to);
        char buffer[256];
        std::memset(buffer, 'Z', sizeof buffer);
        int n = GetSelectedLineText(doc, buffer, c.max, c.escape);
        EXPECT_EQ(std::string(buffer), c.expect) << c.line;
        EXPECT_EQ(n, int(std::strlen(c.expect)));
        EXPECT_LE(n + 1, c.max);
    }
    Fresh({"abc", "def"});
    Select(0, 1, 1, 1);
    char buffer[16];
    EXPECT_EQ(GetSelectedLineText(doc, buffer, 16, 0), 0) << "two lines";
}

TEST_F(BlocksTest, CopyAndPasteInsideLinesAndAcrossThem)
{
    Fresh({"abcd", "xy"});
    Select(0, 1, 0, 3);
    Command(IDM_BlockCopy);
    EXPECT_EQ(Buffer(CUT_BUFFER_SLOT), (std::vector<std::string>{"bc"}));
    EXPECT_EQ(FlagsOf(BufferDocument(CUT_BUFFER_SLOT), 0) & LINE_END_MASK, LINE_END_PIECE);
    EXPECT_EQ(doc->SelectState, 0);
    PutCursor(1, 1);
    Command(IDM_BlockPaste);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"abcd", "xbcy"}));
    EXPECT_EQ(Where(), std::make_pair(int32_t(1), 3));

    // Appending after a piece starts the appended text on a new line.
    Select(0, 0, 0, 2);
    Command(IDM_BlockCopyAppend);
    EXPECT_EQ(Buffer(CUT_BUFFER_SLOT), (std::vector<std::string>{"bc", "ab"}));
    EXPECT_EQ(FlagsOf(BufferDocument(CUT_BUFFER_SLOT), 0) & LINE_END_MASK, LINE_END_CRLF);

    struct Case {
        std::vector<std::string> source;
        int32_t r0;
        int b0;
        int32_t r1;
        int b1;
        uint16_t command;
        std::vector<std::string> expect;
        std::pair<int32_t, int> cursor;
    } cases[] = {
        // "a" and "b" with its line end, pasted inside "xy".
        {{"a", "b", "xy"}, 0, 0, 2, 0, IDM_BlockPaste, {"a", "b", "xa", "b", "y"}, {4, 0}},
        // "a" and the piece "b".
        {{"a", "bz", "xy"}, 0, 0, 1, 1, IDM_BlockPaste, {"a", "bz", "xa", "by"}, {3, 1}},
        // The cursor stays with the S command.
        {{"a", "b", "xy"}, 0, 0, 2, 0, IDM_BlockPasteS, {"a", "b", "xa", "b", "y"}, {2, 1}},
    };
    for (const Case& c : cases) {
        Fresh(c.source);
        Select(c.r0, c.b0, c.r1, c.b1);
        Command(IDM_BlockCopy);
        PutCursor(2, 1);
        Command(c.command);
        EXPECT_EQ(Lines(doc), c.expect) << c.command;
        EXPECT_EQ(Where(), c.cursor) << c.command;
        Command(IDM_Undo);
        EXPECT_EQ(Lines(doc), c.source) << "one undo step";
    }
}

TEST_F(BlocksTest, PasteBeyondTheLineEndAndOfWholeLines)
{
    Fresh({"c", "ab"});
    Select(0, 0, 0, 1);
    Command(IDM_BlockCopy);
    doc->FreeCursor = 1;
    doc->CursorRow = 1;
    doc->CursorByte = 4;
    doc->CursorColumn = -1;
    UpdateCaret(doc, nullptr);
    Command(IDM_BlockPaste);
    EXPECT_EQ(Text(1), "ab  c");

    // A cut buffer made from a line selection pastes at the row's start.
    Fresh({"one", "two", "xyz"});
    Select(0, 2, 0, 2);
    Key(VK_DOWN);  // into a line selection
    ASSERT_EQ(doc->SelectState, 6);
    Command(IDM_BlockCopy);
    EXPECT_EQ(BufferDocument(CUT_BUFFER_SLOT)->WholeLines, 1);
    PutCursor(2, 2);
    Command(IDM_BlockPaste);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"one", "two", "one", "xyz"}));
}

TEST_F(BlocksTest, CutAcrossLinesJoinsHeadAndTailAndUndoes)
{
    Fresh({"head1", "middle", "tail3", "rest"});
    Select(0, 2, 2, 3);
    Command(IDM_BlockCut);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"hel3", "rest"}));
    EXPECT_EQ(Buffer(CUT_BUFFER_SLOT), (std::vector<std::string>{"ad1", "middle", "tai"}));
    EXPECT_EQ(Where(), std::make_pair(int32_t(0), 2));
    Command(IDM_Undo);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"head1", "middle", "tail3", "rest"}));
    Command(IDM_UndoUndo);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"hel3", "rest"}));

    // A cut that would leave a line over the limit copies and deletes nothing.
    Fresh({std::string(1500, 'a'), "b", std::string(1500, 'c')});
    SelectLines(0, 1000, 2, 100);
    Command(IDM_BlockCut);
    EXPECT_EQ(Lines(doc)[0].size(), 1500u);
    EXPECT_EQ(Lines(doc).size(), 3u);
    ASSERT_FALSE(answers.shown.empty());
    EXPECT_EQ(answers.shown.back().text, "１行の長さは約2000文字までです");
}

TEST_F(BlocksTest, BigCutAndBigPasteUndoInOneStepWithTheirOwnLineEnds)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; i++) lines.push_back("line " + std::to_string(i));
    Fresh(lines);
    // Mixed line ends and a pseudo break inside the cut.
    for (int32_t line : {10, 11, 500}) {
        int32_t row = LineToRow(doc, line);
        ReplaceInLine(doc, row, 0, 0, "", 0, line == 500 ? LINE_END_NONE : LINE_END_LF);
    }
    ClearUndoBuffer(doc);
    ClearChangedMarks(doc);
    std::vector<uint16_t> ends;
    for (int i = 0; i < 3000; i++) ends.push_back(FlagsOf(doc, i) & LINE_END_MASK);

    Select(1, 2, 2990, 3);
    Command(IDM_BlockCut);
    ASSERT_EQ(Lines(doc).size(), 11u);
    EXPECT_EQ(CountUndoSteps(doc), 1);
    Command(IDM_Undo);
    EXPECT_EQ(Lines(doc), lines);
    for (int i = 0; i < 3000; i++) ASSERT_EQ(FlagsOf(doc, i) & LINE_END_MASK, ends[size_t(i)]) << i;
    Command(IDM_UndoUndo);
    EXPECT_EQ(Lines(doc).size(), 11u);
    Command(IDM_Undo);
    EXPECT_EQ(Lines(doc), lines);

    // A paste of 5,000 lines removes in one step, also with BlockPasteS.
    std::vector<std::string> many;
    for (int i = 0; i < 5000; i++) many.push_back("p" + std::to_string(i));
    for (uint16_t command : {IDM_BlockPaste, IDM_BlockPasteS}) {
        Fresh(many);
        Select(0, 0, 4999, 2);
        Command(IDM_BlockCopy);
        Fresh({"xy", "z"});
        PutCursor(0, 1);
        Command(command);
        EXPECT_EQ(Lines(doc).size(), 5001u);
        EXPECT_EQ(Text(0), "xp0");
        EXPECT_EQ(Text(4999), "p4y");
        EXPECT_EQ(CountUndoSteps(doc), 1);
        Command(IDM_Undo);
        EXPECT_EQ(Lines(doc), (std::vector<std::string>{"xy", "z"})) << command;
        Command(IDM_UndoUndo);
        EXPECT_EQ(Lines(doc).size(), 5001u);
    }
}

TEST_F(BlocksTest, ABigPasteStoppedByTheLineLimitUndoesOnlyWhatItPasted)
{
    std::vector<std::string> source;
    for (int i = 0; i < 300; i++) source.push_back("source " + std::to_string(i));
    source.push_back(std::string(100, 'p') + "rest");
    Fresh(source);
    SelectLines(0, 0, 300, 100);  // 300 lines and a piece of 100 bytes
    Command(IDM_BlockCopy);
    std::vector<std::string> target = {"x" + std::string(2000, 'y'), "after"};
    Fresh(target);
    PutCursor(0, 1);
    Command(IDM_BlockPaste);  // the piece does not fit in front of the 2,000-byte tail
    std::vector<std::string> pasted = Lines(doc);
    ASSERT_EQ(pasted.size(), 302u);
    EXPECT_EQ(pasted[300], std::string(2000, 'y'));
    ASSERT_FALSE(answers.shown.empty());
    Command(IDM_Undo);
    EXPECT_EQ(Lines(doc), target);
    Command(IDM_UndoUndo);
    EXPECT_EQ(Lines(doc), pasted);
}

TEST_F(BlocksTest, ABigPasteAfterACutIsAStepOfItsOwn)
{
    std::vector<std::string> many;
    for (int i = 0; i < 400; i++) many.push_back("line " + std::to_string(i));
    Fresh(many);
    SelectLines(10, 2, 20, 3);
    Command(IDM_BlockCut);  // a small cut, recorded line by line
    std::vector<std::string> afterCut = Lines(doc);
    SelectLines(100, 0, 300, 0);
    Command(IDM_BlockCopy);
    PutCursor(0, 0);
    Command(IDM_BlockPaste);
    EXPECT_EQ(Lines(doc).size(), afterCut.size() + 200);
    Command(IDM_Undo);
    EXPECT_EQ(Lines(doc), afterCut) << "the paste alone is undone";
    Command(IDM_Undo);
    EXPECT_EQ(Lines(doc), many);
}

// A big block moved: cut, pasted elsewhere, and taken back step by step.
// Undoing the paste cuts the same text into the cut buffer again, so the
// big cut before it stays undoable, and so does all older history.
TEST_F(BlocksTest, AMovedBigBlockUndoesAndRedoesStepByStep)
{
    std::vector<std::string> original;
    for (int i = 0; i < 400; i++) original.push_back("line " + std::to_string(i) + " 漢字");
    struct Case {
        const char* name;
        int pastes;       // how often the cut is pasted
        bool redoFirst;   // undo all, redo all, undo all again
    } cases[] = {{"one paste", 1, false}, {"two pastes", 2, false}, {"redo and undo again", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(original);
        ClearUndoBuffer(doc);
        PutCursor(0, 0);
        Type("X");  // older history
        std::vector<std::string> typed = Lines(doc);
        SelectLines(100, 3, 300, 2);
        Command(IDM_BlockCut);
        ASSERT_EQ(CountUndoSteps(doc), 2);
        std::vector<std::string> cut = Lines(doc);
        std::vector<std::vector<std::string>> states = {typed, cut};
        for (int k = 0; k < c.pastes; k++) {
            PutCursor(LineToRow(doc, 10), 2);
            Command(IDM_BlockPaste);
            states.push_back(Lines(doc));
        }
        ASSERT_EQ(CountUndoSteps(doc), 2 + c.pastes);
        auto undoAll = [&] {
            for (size_t k = states.size() - 1; k > 0; k--) {
                Command(IDM_Undo);
                EXPECT_EQ(Lines(doc), states[k - 1]) << "after undoing step " << k;
            }
            Command(IDM_Undo);
            EXPECT_EQ(Lines(doc), original) << "the typing before the move";
        };
        undoAll();
        if (c.redoFirst) {
            Command(IDM_UndoUndo);
            EXPECT_EQ(Lines(doc), typed);
            for (size_t k = 1; k < states.size(); k++) {
                Command(IDM_UndoUndo);
                EXPECT_EQ(Lines(doc), states[k]) << "after redoing step " << k;
            }
            undoAll();
        }
    }

    // The paste undone, then something typed: the cut still undoes after it.
    Fresh(original);
    ClearUndoBuffer(doc);
    SelectLines(100, 3, 300, 2);
    Command(IDM_BlockCut);
    std::vector<std::string> afterCut = Lines(doc);
    PutCursor(LineToRow(doc, 10), 2);
    Command(IDM_BlockPaste);
    Command(IDM_Undo);
    PutCursor(0, 0);
    Type("Y");
    Command(IDM_Undo);
    EXPECT_EQ(Lines(doc), afterCut);
    Command(IDM_Undo);
    EXPECT_EQ(Lines(doc), original);
    EXPECT_EQ(CountRedoSteps(doc), 2);

    // A copy of other text in between: the big cut can no longer be
    // undone (the buffer lacks its text) and never pastes the wrong text.
    Fresh(original);
    ClearUndoBuffer(doc);
    SelectLines(100, 3, 300, 2);
    Command(IDM_BlockCut);
    std::vector<std::string> cut = Lines(doc);
    SelectLines(0, 0, 0, 4);
    Command(IDM_BlockCopy);
    Command(IDM_Undo);
    EXPECT_EQ(Lines(doc), cut);
    // The same text cut again: that cut undoes as any.
    Fresh(original);
    ClearUndoBuffer(doc);
    SelectLines(100, 3, 300, 2);
    Command(IDM_BlockCut);
    PutCursor(LineToRow(doc, 10), 0);
    Command(IDM_BlockPaste);
    SelectLines(10, 0, 210, 2);
    Command(IDM_BlockCut);  // the pasted text, cut again by hand
    EXPECT_EQ(Lines(doc), cut);
    Command(IDM_Undo);
    Command(IDM_Undo);
    EXPECT_EQ(Lines(doc), cut);
    Command(IDM_Undo);
    EXPECT_EQ(Lines(doc), original);
}

TEST_F(BlocksTest, QuotedCopyAndPaste)
{
    std::strcpy(QuoteMarks[0], ">");
    Fresh({"abc", "def", "ghi"});
    Select(0, 1, 1, 2);
    Command(IDM_BlockCopyQ);
    EXPECT_EQ(Buffer(CUT_BUFFER_SLOT), (std::vector<std::string>{">bc", ">de"}));
    Select(0, 0, 2, 0);
    Command(IDM_BlockCopy);
    PutCursor(2, 0);
    Command(IDM_BlockPasteQ);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"abc", "def", ">abc", ">def", "ghi"}));
}

TEST_F(BlocksTest, BoxesTakeOnlyCharactersWhollyInsideTheirColumns)
{
    // Columns 2 to 6: "ab" + あ (4-5) + "c"; "a" + い (1-2) + "bcde"; "abc" + う (5-6).
    Fresh({"abcdあcx", "aいbcdefg", "abcdeうz"});
    Select(0, 2, 2, 0);
    doc->CursorColumn = 6;  // the box's right edge
    UpdateCaret(doc, nullptr);
    doc->CaretColumn = 6;
    doc->SelectState = 4;
    doc->BoxMode = 1;
    doc->SelectAnchor.Column = 2;
    Command(IDM_BlockCopy);
    EXPECT_EQ(Buffer(BOX_CUT_BUFFER_SLOT), (std::vector<std::string>{"cdあ", "bcd", "cde"}));

    Fresh({"a\tbcdefghijk", "0123456789abcdef"});
    Select(0, 0, 1, 0);
    doc->SelectState = 4;
    doc->BoxMode = 1;
    doc->SelectAnchor.Column = 0;
    doc->CaretColumn = 10;
    Command(IDM_BlockBoxSpace);
    EXPECT_EQ(Text(0), std::string(10, ' ') + "defghijk") << "the tab's columns become blanks";
    EXPECT_EQ(Text(1), std::string(10, ' ') + "abcdef");

    // Box paste: padding beyond a short line; a box pasted on the last line
    // pastes only its first line.
    Fresh({"0123456789", "ab", "abcd"});
    Select(0, 2, 2, 0);
    doc->SelectState = 4;
    doc->BoxMode = 1;
    doc->SelectAnchor.Column = 0;
    doc->CaretColumn = 2;
    Command(IDM_BlockCopy);
    EXPECT_EQ(Buffer(BOX_CUT_BUFFER_SLOT), (std::vector<std::string>{"01", "ab", "ab"}));
    PutCursor(2, 4);
    doc->FreeCursor = 1;
    doc->CaretColumn = 10;
    Command(IDM_BlockBoxPaste);
    EXPECT_EQ(Text(2), "abcd      01");
    EXPECT_EQ(Lines(doc).size(), 3u);
}

TEST_F(BlocksTest, TheClipboardBothWays)
{
    Fresh({"漢字\xFF\x80", std::string("n\0l", 3), "CRの行", "最後の行"});
    Select(0, 0, 3, 4);
    Command(IDM_BlockClipboardCopy);
    EXPECT_EQ(plat::HeadlessClipboardText(), std::string("漢字\x80\r\nn l\r\nCRの行\r\n最後"))
        << "line ends between the lines, none after the last piece; NUL becomes a blank";

    // A line end of each line's own kind.
    Fresh({"lf", "cr", "end"});
    ReplaceInLine(doc, 0, 0, 0, "", 0, LINE_END_LF);
    ReplaceInLine(doc, 1, 0, 0, "", 0, LINE_END_CR);
    Select(0, 0, 2, 0);
    Command(IDM_BlockClipboardCut);
    EXPECT_EQ(plat::HeadlessClipboardText(), "lf\ncr\r");
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"end"}));

    plat::HeadlessSetClipboardText("日本語\r\nテキスト");
    PutCursor(0, 1);
    Command(IDM_BlockClipboardPaste);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"e日本語", "テキストnd"}));
    EXPECT_EQ(Where(), std::make_pair(int32_t(1), 8));
    Command(IDM_Undo);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"end"}));

    plat::HeadlessSetClipboardText("one line\r\n");
    PutCursor(0, 0);
    Command(IDM_BlockClipboardPasteS);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"one line", "end"}));
    EXPECT_EQ(Where(), std::make_pair(int32_t(0), 0));
}

// Text from another program with characters Shift-JIS lacks: the rest is
// pasted, each of them as 〓, and the user told how many; never an older clip.
TEST_F(BlocksTest, ClipboardCharactersShiftJisLacksBecomeGetaMarks)
{
    Fresh({"end"});
    plat::HeadlessSetClipboardText("old clip");
    Command(IDM_BlockClipboardPaste);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"old clipend"}));
    EXPECT_TRUE(answers.shown.empty());
    Fresh({"end"});
    plat::HeadlessSetClipboardUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80\n\xE6\x97\xA5\xE6\x9C\xAC");
    Command(IDM_BlockClipboardPaste);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"caf〓 〓", "日本end"}));
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown.back().text, "シフトJISにない文字 2 個を〓にして貼り付けました");
    EXPECT_NE(answers.shown.back().caption.find("貼り付け"), std::string::npos);
}

// A line longer than the reader's 2,000-byte pieces, pasted from the
// clipboard, stays one line: it copies back, undoes and redoes as it came.
TEST_F(BlocksTest, ALongLineFromTheClipboardStaysOneLine)
{
    std::string longLine;
    while (longLine.size() < 5000) longLine += "abc漢字";
    const std::string clip = longLine + "\r\nnext\r\n";
    for (bool quoted : {false, true}) {
        SCOPED_TRACE(quoted);
        if (quoted) std::strcpy(QuoteMarks[0], ">");
        Fresh({"end"});
        plat::HeadlessSetClipboardText(clip);
        PutCursor(0, 0);
        Command(quoted ? IDM_BlockClipboardPasteQ : IDM_BlockClipboardPaste);
        std::vector<std::string> pasted = Lines(doc);
        ASSERT_EQ(pasted.size(), 5u) << "three pieces of the long line, next, end";
        std::string joined = pasted[0] + pasted[1] + pasted[2];
        EXPECT_TRUE(joined == (quoted ? ">" : "") + longLine) << "one quote mark, at the start of the line";
        EXPECT_EQ(FlagsOf(doc, 0) & LINE_END_MASK, LINE_END_NONE);
        EXPECT_EQ(FlagsOf(doc, 1) & LINE_END_MASK, LINE_END_NONE);
        EXPECT_EQ(FlagsOf(doc, 2) & LINE_END_MASK, LINE_END_CRLF);
        Select(0, 0, doc->RowCount - 1, 3);
        Command(IDM_BlockClipboardCopy);
        const std::string mark = quoted ? ">" : "";
        EXPECT_TRUE(plat::HeadlessClipboardText() == mark + longLine + "\r\n" + mark + "next\r\nend");
        CancelSelection(doc);
        Command(IDM_Undo);
        EXPECT_EQ(Lines(doc), (std::vector<std::string>{"end"}));
        Command(IDM_UndoUndo);
        EXPECT_TRUE(Lines(doc) == pasted);
        EXPECT_EQ(FlagsOf(doc, 1) & LINE_END_MASK, LINE_END_NONE);
    }
    // Copied and pasted inside the editor the same.
    QuoteMarks[0][0] = 0;
    Fresh({"end"});
    plat::HeadlessSetClipboardText(clip);
    Command(IDM_BlockClipboardPaste);
    SelectLines(0, 0, 4, 0);
    Command(IDM_BlockCopy);
    CancelSelection(doc);
    PutCursor(LineToRow(doc, 4), 0);
    Command(IDM_BlockPaste);
    Select(0, 0, doc->RowCount - 1, 3);
    Command(IDM_BlockClipboardCopy);
    EXPECT_TRUE(plat::HeadlessClipboardText() == longLine + "\r\nnext\r\n" + longLine + "\r\nnext\r\nend");
}

TEST_F(BlocksTest, TypingOverASelectionReplacesIt)
{
    CommonSettings.ReplaceSel = 1;
    CommonSettings.ShiftSelect = 1;
    Fresh({"abcdef"});
    PutCursor(0, 1);
    Key(VK_RIGHT, true);
    Key(VK_RIGHT, true);
    ASSERT_EQ(doc->SelectState, 1);
    Type("X");
    EXPECT_EQ(Text(0), "aXdef");
    Command(IDM_Undo);
    EXPECT_EQ(Text(0), "abcdef");
}

TEST_F(BlocksTest, BufferWindowsAreReadOnlyForTyping)
{
    Fresh({"abc"});
    Select(0, 0, 0, 2);
    Command(IDM_BlockCopy);
    Document* buffer = BufferDocument(CUT_BUFFER_SLOT);
    EXPECT_FALSE(CanEditDocument(buffer));
    EXPECT_FALSE(StartSelection(buffer));
}

}  // namespace
