// Replacing through the replace dialog, the confirmation and replace-all,
// and the runs that macros, key macros and multi-pair sets start.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "searchfixture.h"
#include "editing/cmdids.h"
#include "search/finddlg.h"
#include "search/replace.h"
#include "search/searchsvc.h"
#include "shell/settings/hosts.h"
#include "textstore/edit.h"
#include "textstore/undo.h"
#include "editing/insert.h"
#include "search/pattern.h"

namespace {

class ReplaceTest : public SearchTest {
protected:
    ModalScript script;
    void Script(std::vector<std::function<void(HWND)>> steps)
    {
        script.steps = std::move(steps);
        script.next = 0;
        script.Arm();
    }
    // The replace dialog filled with a find and a replacement text.
    std::vector<std::function<void(HWND)>> Dialog(const char* find, const char* replacement)
    {
        return {[find](HWND) { plat::HeadlessType(find); },
                [](HWND) { plat::HeadlessKey(VK_TAB); },
                [replacement](HWND) {
                    if (*replacement) plat::HeadlessType(replacement);
                    else plat::HeadlessKey(VK_END);
                },
                [](HWND) { plat::HeadlessKey(VK_RETURN); }};
    }
    void ReplaceWith(const char* find, const char* replacement, std::vector<std::function<void(HWND)>> confirm)
    {
        auto steps = Dialog(find, replacement);
        for (auto& s : confirm) steps.push_back(s);
        Script(steps);
        Command(IDM_ReplaceString);
        plat::HeadlessSetModalCallback(nullptr);
    }
    static std::function<void(HWND)> Press(int id)
    {
        return [id](HWND d) { Click(d, id); };
    }
};

TEST_F(ReplaceTest, ReplaceAllStartsEachSearchAfterTheInsertedText)
{
    Open({"aaaa", "xaax"});
    ReplaceWith("aa", "a", {Press(IDC_CONFIRM_ALL)});
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"aa", "xax"}));
    EXPECT_EQ(ReplaceCount, 3);
    EXPECT_EQ(Status(), "3 個置換しました ");
    EXPECT_STREQ(SearchState.FindHistory[0], "aa");
    EXPECT_STREQ(SearchState.ReplaceHistory[0], "a");
    EXPECT_EQ(SearchState.LastSearchKind, 2);
    EXPECT_EQ(LastDialogCloseId, IDOK);  // the progress box ended by itself
}

TEST_F(ReplaceTest, ReplaceAllIsOneUndoStep)
{
    std::vector<std::string> lines(700, "one two one");
    Open(lines);
    int16_t changes = doc->ChangeCount;
    ReplaceWith("one", "1", {Press(IDC_CONFIRM_ALL)});
    EXPECT_EQ(ReplaceCount, 1400);
    EXPECT_EQ(Text(0), "1 two 1");
    EXPECT_EQ(Text(699), "1 two 1");
    EXPECT_LE(doc->ChangeCount, changes + 1);  // the run does not raise the change count
    Command(IDM_Undo);
    EXPECT_EQ(Lines(doc), lines);
}

// The document window's paints: where the cursor and the view stood at
// each.
std::vector<std::pair<int32_t, int32_t>> PaintsSeen;
Document* PaintedDocument;
WNDPROC PaintedProc;
LRESULT CALLBACK RecordPaint(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) PaintsSeen.push_back({PaintedDocument->CursorRow, PaintedDocument->TopRow});
    return CallWindowProc(PaintedProc, hwnd, msg, wParam, lParam);
}

// Replace-all works on the line records: over a run of many steps the
// document window is not painted at each replacement nor between the
// steps, and the cursor and the view move once, at the end, to after the
// last replacement.
TEST_F(ReplaceTest, ReplaceAllMovesCursorAndViewOnceAtTheEnd)
{
    Open(std::vector<std::string>(3000, "a b a"));
    UpdateWindow(window);
    PaintsSeen.clear();
    PaintedDocument = doc;
    PaintedProc = WNDPROC(SetWindowLong(window, GWL_WNDPROC, LONG_PTR(RecordPaint)));
    EXPECT_EQ(ReplaceStringForMacro("a", "z", 1), 0);
    UpdateWindow(window);
    SetWindowLong(window, GWL_WNDPROC, LONG_PTR(PaintedProc));
    EXPECT_EQ(ReplaceCount, 6000);
    // The paints before the run show the first match on the first line.
    std::vector<std::pair<int32_t, int32_t>> moved;
    for (auto& p : PaintsSeen)
        if (p.first != 0) moved.push_back(p);
    ASSERT_FALSE(moved.empty());
    EXPECT_LE(moved.size(), 2u);
    for (auto& p : moved) EXPECT_EQ(p, moved.back());
    EXPECT_EQ(At(), (std::pair<int32_t, int>{2999, 5}));
    EXPECT_LE(doc->TopRow, 2999);
    EXPECT_GT(doc->TopRow + doc->ScreenHeight, 2999);
}

TEST_F(ReplaceTest, ConfirmReplacesSkipsAndStops)
{
    Open({"a a a a"});
    ReplaceWith("a", "b", {[this](HWND d) {
                               EXPECT_EQ(doc->SearchHighlight, 1);  // the match is shown while asking
                               char what[80];
                               GetDlgItemText(d, IDC_CONFIRM_WHAT, what, sizeof what);
                               EXPECT_STREQ(what, "[a]→[b]");
                               plat::HeadlessKey(VK_RETURN);  // replace and go on
                           },
                           Press(IDC_CONFIRM_NEXT), Press(IDC_CONFIRM_REPLACE)});
    EXPECT_EQ(Text(0), "b a b a");
    EXPECT_EQ(Status(), "2 個置換しました ");
    ReplaceWith("a", "c", {Press(IDC_CONFIRM_REPLACE)});
    EXPECT_EQ(Text(0), "b a b c");  // the run went on from the cursor
}

TEST_F(ReplaceTest, AnchorsAndEscapesOfTheReplacement)
{
    Open({"xax", "ax"});
    ReplaceWith("x$", "y", {Press(IDC_CONFIRM_ALL)});
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"xay", "ay"}));
    PutAt(0, 0);
    ReplaceWith("a", "\\t\\\\", {Press(IDC_CONFIRM_ALL)});
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"x\t\\y", "\t\\y"}));
}

TEST_F(ReplaceTest, EmptyMatchWithEmptyReplacementEndsAtOnce)
{
    Open({"ab"});
    ReplaceWith("^", "", {Press(IDOK)});
    EXPECT_EQ(Text(0), "ab");
    EXPECT_EQ(ReplaceCount, 0);
    EXPECT_EQ(LastDialogCloseId, IDCANCEL);
}

TEST_F(ReplaceTest, GoBackAndFromTop)
{
    Open({"a", "b", "a", "c"});
    SearchState.GoBack = 1;
    SearchState.FromTop = 1;
    PutAt(3, 0);
    ReplaceWith("a", "z", {Press(IDC_CONFIRM_ALL)});
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"z", "b", "z", "c"}));
    EXPECT_EQ(At(), (std::pair<int32_t, int>{3, 0}));
}

TEST_F(ReplaceTest, KeyMacroReplayKeepsBlanksAndTheWholeReplacement)
{
    Open({"a b x", "a b"});
    SearchState.Case = 1;
    char line[KEY_MACRO_LINE_SIZE];
    FormatReplaceKeyMacroLine(line, sizeof line, "a b", "p, q");
    EXPECT_STREQ(line, "ReplaceString C,-,a\\x20b\x01p\\x2C\\x20q");
    Script({Press(IDC_CONFIRM_ALL)});
    ReplaceStringFromKeyMacro(doc, line);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"p, q x", "p, q"}));
    // A line written before blanks were escaped still replays to its end.
    Script({Press(IDC_CONFIRM_ALL)});
    PutAt(0, 0);
    ReplaceStringFromKeyMacro(doc, "ReplaceString C,-,x\x01y z");
    EXPECT_EQ(Text(0), "p, q y z");
}

TEST_F(ReplaceTest, MultiPairSetSwapsInOnePassAndIsClearedOnEveryExit)
{
    Open({"abba"});
    EXPECT_EQ(AddMultiReplacePair("a", "b"), 0);
    EXPECT_EQ(AddMultiReplacePair("b", "a"), 0);
    EXPECT_EQ(AddMultiReplacePair("\\q", "x"), 1);
    EXPECT_EQ(RunMultiReplace(1), 0);
    EXPECT_EQ(Text(0), "baab");
    EXPECT_EQ(Status(), "4 個置換しました ");
    // A document that cannot be edited refuses, and the set is gone.
    AddMultiReplacePair("a", "z");
    doc->ReadOnly = 1;
    EXPECT_EQ(RunMultiReplace(1), 1);
    doc->ReadOnly = 0;
    PutAt(0, 0);
    EXPECT_EQ(RunMultiReplace(1), 0);
    EXPECT_EQ(Text(0), "baab");
    for (int k = 0; k < 10; k++) AddMultiReplacePair("a", "b");
    EXPECT_EQ(AddMultiReplacePair("c", "d"), 1);  // ten pairs at most
    EXPECT_EQ(AddMultiReplacePair(nullptr, nullptr), 1);
    EXPECT_EQ(AddMultiReplacePair("c", "d"), 0);
    AddMultiReplacePair(nullptr, nullptr);
}

TEST_F(ReplaceTest, MacroReplacementRefusesWhatCannotBeEdited)
{
    Open({"aXa"});
    doc->SelectState = 1;
    EXPECT_EQ(ReplaceStringForMacro("a", "b", 1), 1);
    doc->SelectState = 0;
    EXPECT_EQ(Text(0), "aXa");
    EXPECT_EQ(ReplaceStringForMacro("a", "b", 1), 0);
    EXPECT_EQ(Text(0), "bXb");
    EXPECT_EQ(ReplaceStringForMacro(std::string(65, 'a').c_str(), "b", 1), 0);
}

// A replacement that cannot be made ends the run there: what was replaced
// stays, the message says that the run stopped and after how many, and a
// macro is told that it failed.
TEST_F(ReplaceTest, ReplaceAllThatCannotGoOnStopsAndSaysAfterHowMany)
{
    // The ninth replacement would take the line past 2,048 bytes.
    Open({std::string(2040, 'a'), "a"});
    EXPECT_EQ(ReplaceStringForMacro("a", "aa", 1), 1);
    EXPECT_EQ(Text(0), std::string(2048, 'a'));
    EXPECT_EQ(Text(1), "a");
    EXPECT_EQ(ReplaceCount, 8);
    EXPECT_EQ(Status(), "8 個置換したところで中止しました");
    ASSERT_FALSE(answers.shown.empty());
    EXPECT_EQ(answers.shown.back().text, LINE_TOO_LONG_TEXT);
    SetDebugLevel(1);
    EXPECT_EQ(CheckDocument(doc, 1), 1);
    // The very first replacement (the one the confirmation makes) fails:
    // replace-all does not start.
    Fresh({std::string(2048, 'a'), "a"});
    Active = window;
    EXPECT_EQ(ReplaceStringForMacro("a", "aa", 1), 1);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{std::string(2048, 'a'), "a"}));
    EXPECT_EQ(Status(), "0 個置換したところで中止しました");
    // The same through a multi-pair set.
    answers.shown.clear();
    Fresh({std::string(2047, 'b'), "b"});
    Active = window;
    ASSERT_EQ(AddMultiReplacePair("b", "bb"), 0);
    EXPECT_EQ(RunMultiReplace(1), 1);
    EXPECT_EQ(Text(0), std::string(2048, 'b'));
    EXPECT_EQ(Status(), "1 個置換したところで中止しました");
    // A run that reaches its end is a success again.
    PutAt(0, 0);
    EXPECT_EQ(ReplaceStringForMacro("bb", "c", 1), 0);
    EXPECT_EQ(Status(), "1024 個置換しました ");
}

// The swap file cannot take a block (its disk is full, or runs low): the
// run stops at the first box with the same report, no question is asked,
// and every line is still there, the blocks that could not go out kept in
// memory.
TEST_F(ReplaceTest, ReplaceAllStopsAtTheFirstSwapFailureAndKeepsTheText)
{
    static const struct {
        const char* name;
        bool writeFails;
        uint64_t freeBytes;
    } Cases[] = {{"write refused", true, uint64_t(1) << 30},
                 {"disk low", false, 900 * 1024},
                 {"disk almost full", false, 400 * 1024}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        // Four blocks, which the replacements make eighteen: more than the
        // ten slots hold, so that blocks go to a swap file that grows
        // under the free-space watch (a new one each time).
        std::vector<std::string> lines(1500, "a" + std::string(10, '-'));
        if (doc) FreeDocumentBlocks(doc);
        CloseSwapFile();
        plat::ClearFileFaults();
        ASSERT_EQ(CreateSwapFile(), 1);
        Fresh(lines);
        Active = window;
        PutAt(0, 0);
        answers.shown.clear();
        plat::SetDiskFreeOverride(c.freeBytes);
        ResetSwapSpaceCheck();
        if (c.writeFails) plat::InjectFileFault({plat::FaultOp::Write, "", 1, 112, 1000});
        const std::string longer(64, 'b');
        EXPECT_EQ(ReplaceStringForMacro("a", longer.c_str(), 1), 1);
        EXPECT_LT(ReplaceCount, 1500);
        EXPECT_EQ(Status(), std::to_string(ReplaceCount) + " 個置換したところで中止しました");
        ASSERT_EQ(answers.shown.size(), 1u);
        EXPECT_EQ(answers.shown[0].text.find("リトライ"), std::string::npos) << answers.shown[0].text;
        plat::ClearFileFaults();
        EXPECT_EQ(doc->TextLost, 0);
        std::vector<std::string> now = Lines(doc);
        ASSERT_EQ(now.size(), lines.size());
        for (int i = 0; i < 1500; i++)
            ASSERT_EQ(now[size_t(i)], (i < ReplaceCount ? longer : "a") + std::string(10, '-')) << "line " << i;
        SetDebugLevel(1);
        EXPECT_EQ(CheckDocument(doc, 2), 1);
        SetDebugLevel(0);
    }
}

// What a replace-all left: the text, the count, how it ended, the cursor,
// the change count, and the text and cursor after its undo and its redo.
struct RunOutcome {
    std::vector<std::string> lines, undone, redone;
    long count = 0;
    bool stopped = false;
    std::pair<int32_t, int> cursor, undoneCursor;
    int16_t changeCount = 0;
    int undoSteps = 0;
    bool operator==(const RunOutcome&) const = default;
};

// One case of the differential test: the options, the text (with the
// marked lines) and the pairs; one pair is a plain replace.
struct RoadCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> pairs;
    int width = 80;
    int16_t word = 0, aimai = 0, stopMark = 0;
    std::vector<int> marked = {};
};

class ReplaceRoadTest : public ReplaceTest {
protected:
    void Start(const RoadCase& c)
    {
        Fresh(c.lines, c.width);
        Active = window;
        for (int line : c.marked) SetLineFlags(doc, Row(doc, LineToRow(doc, line)).Line, LINE_MARKED);
        SearchState.Case = 1;
        SearchState.Word = c.word;
        SearchState.Aimai = c.aimai;
        SearchState.StopMark = c.stopMark;
        PutAt(0, 0);
        doc->CursorColumn = -1;
        ClearUndoBuffer(doc);
    }
    void Finish(RunOutcome* o)
    {
        o->lines = Lines(doc);
        o->cursor = At();
        o->changeCount = doc->ChangeCount;
        o->undoSteps = CountUndoSteps(doc);
        Undo(doc);
        o->undone = Lines(doc);
        o->undoneCursor = At();
        UndoUndo(doc);
        o->redone = Lines(doc);
    }
    // The road the editor takes: a macro's replace-all, or a multi-pair run.
    RunOutcome Editor(const RoadCase& c)
    {
        Start(c);
        RunOutcome o;
        if (c.pairs.size() == 1) {
            o.stopped = ReplaceStringForMacro(c.pairs[0].first.c_str(), c.pairs[0].second.c_str(), 1) != 0;
        } else {
            for (auto& [find, replacement] : c.pairs) EXPECT_EQ(AddMultiReplacePair(find.c_str(), replacement.c_str()), 0);
            o.stopped = RunMultiReplace(1) != 0;
        }
        o.count = ReplaceCount;
        EXPECT_EQ(Status(), std::to_string(ReplaceCount) +
                                (o.stopped ? " 個置換したところで中止しました" : " 個置換しました "));
        Finish(&o);
        return o;
    }
    // Replace-all match by match: each match found and shown by
    // SearchForward, replaced at the cursor, the cursor put past it.
    RunOutcome PerMatch(const RoadCase& c)
    {
        Start(c);
        RunOutcome o;
        std::vector<std::string> bytes;
        const bool multi = c.pairs.size() > 1;
        for (auto& [find, replacement] : c.pairs) {
            char decoded[512];
            bytes.emplace_back(decoded, size_t(DecodeEscapes(decoded, replacement.c_str())));
            if (multi) EXPECT_EQ(AddMultiReplacePair(find.c_str(), replacement.c_str()), 0);
        }
        if (!multi) Find(c.pairs[0].first.c_str());
        SearchState.MultiPatternMode = int16_t(multi);
        int16_t length = 0, slot = 0, start = -1, changes = -1;
        for (;;) {
            SearchState.Replacing = 1;
            SearchResult r = SearchForward(doc, &length, start, &slot);
            SearchState.Replacing = 0;
            if (r != SEARCH_FOUND) break;
            const std::string& e = bytes[size_t(slot)];
            if (length == 0 && e.empty()) break;
            RowInfo ri = Row(doc, doc->CursorRow);
            int offset = int(ri.Text - LineText(ri.Line)) + doc->CursorByte;
            if (!ReplaceInLine(doc, doc->CursorRow, offset, length, e.data(), int(e.size()), -1)) {
                o.stopped = true;
                break;
            }
            int32_t first = LineStartRow(doc, doc->CursorRow);
            int rowIndex = 0;
            doc->CursorByte = int16_t(LineOffsetToRowColumn(doc, offset + int(e.size()), first, &rowIndex));
            doc->CursorRow = first + rowIndex;
            doc->CursorColumn = -1;
            doc->UndoContinue = 1;
            if (changes < 0) changes = doc->ChangeCount;
            o.count++;
            bool dollar = length == 0 && (SearchState.SlotFlags[slot] & PATTERN_HAS_DOLLAR);
            start = dollar ? 1 : o.count == 1 ? -1 : 0;
        }
        SearchState.MultiPatternMode = 0;
        if (multi) AddMultiReplacePair(nullptr, nullptr);
        doc->UndoContinue = 0;
        doc->SearchHighlight = 0;
        if (changes >= 0 && doc->ChangeCount > changes) doc->ChangeCount = changes;
        Finish(&o);
        return o;
    }
};

std::vector<std::string> Repeated(std::vector<std::string> lines, int times)
{
    std::vector<std::string> out;
    for (int i = 0; i < times; i++) out.insert(out.end(), lines.begin(), lines.end());
    return out;
}

// Replace-all on the line records against the road that showed every
// match: the same text, count, end, cursor, change count and undo, byte
// for byte, over runs of many steps, wrapped rows that a replacement
// re-wraps, longer, shorter and equal replacements, anchors, whole words,
// fuzzy patterns, marked lines, a line that cannot grow and pairs.
TEST_F(ReplaceRoadTest, LineRecordRunMatchesTheRoadThatShowedEachMatch)
{
    const std::vector<std::string> japanese = {"ファイルの名前とファイルの中身", "のののの", "", "アAア Aの",
                                               "パッケージの管理はファイル単位で"};
    const RoadCase cases[] = {
        {"longer, many steps", Repeated(japanese, 300), {{"の", "ノノ"}}},
        {"shorter", Repeated(japanese, 300), {{"ファイル", "ﾌｧｲﾙ"}}},
        {"equal", Repeated(japanese, 50), {{"ファイル", "書類書類"}}},
        {"trail byte is ASCII", Repeated(japanese, 5), {{"A", "B"}}},
        {"re-wrapped rows", Repeated({std::string(50, 'a') + " b " + std::string(30, 'b')}, 400), {{"b", "ccc"}}, 24},
        {"each search after the insert", {"aaaa", "xaax"}, {{"aa", "a"}}},
        {"dollar", Repeated({"xax", "ax", "x"}, 80), {{"x$", "y"}}},
        {"empty match at the end", Repeated({"ab", ""}, 80), {{"$", ";"}}},
        {"empty match at the start", Repeated({"ab", "c"}, 80), {{"^", "> "}}},
        {"whole words", Repeated({"one ones one", "none one"}, 100), {{"one", "1"}}, 80, 1},
        {"fuzzy", Repeated({"ファイル ふぁいる ﾌｧｲﾙ"}, 100), {{"ファイル", "F"}}, 80, 0, 1},
        {"marked line", Repeated({"a b a"}, 200), {{"a", "z"}}, 80, 0, 0, 1, {150}},
        {"line cannot grow", {"a", std::string(2040, 'a'), "a"}, {{"a", "aa"}}},
        {"empty replacement", Repeated({"a-b-c"}, 100), {{"-", ""}}},
        {"pairs", Repeated({"abba", "baba"}, 200), {{"a", "bb"}, {"b", "a"}}},
    };
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutcome editor = Editor(c);
        RunOutcome reference = PerMatch(c);
        EXPECT_GT(reference.count, 0);
        EXPECT_EQ(editor.count, reference.count);
        EXPECT_EQ(editor.stopped, reference.stopped);
        EXPECT_EQ(editor.cursor, reference.cursor);
        EXPECT_EQ(editor.changeCount, reference.changeCount);
        EXPECT_EQ(editor.undoSteps, reference.undoSteps);
        EXPECT_EQ(editor.undoneCursor, reference.undoneCursor);
        EXPECT_TRUE(editor.lines == reference.lines);
        EXPECT_TRUE(editor.undone == c.lines);
        EXPECT_TRUE(reference.undone == c.lines);
        EXPECT_TRUE(editor.redone == reference.redone);
        EXPECT_TRUE(editor.redone == editor.lines);
    }
}

}  // namespace
