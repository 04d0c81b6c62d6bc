// The search engine on headless documents: where the cursor lands, what
// the status line says, the marked-line stop, the Esc poll and the limits.
#include <gtest/gtest.h>

#include "searchfixture.h"
#include "editing/keymacro.h"
#include "editing/services.h"

#include <random>

#include "common/wstr.h"

namespace {

// The tests lean on SearchForward's offset argument: 0 and -1 accept a match at the cursor itself,
// while 1 begins one character further on, so repeating with 1 steps from match to match.
class EngineTest : public SearchTest {};

TEST_F(EngineTest, RepeatedForwardSearchFindsOverlappingMatches)
{
    Open({"xaaa", "aa"});
    Find("aa");
    int16_t length = 0, index = -1;
    EXPECT_EQ(SearchForward(doc, &length, 0, &index), SEARCH_FOUND);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 1}));
    EXPECT_EQ(length, 2);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(doc->SearchHighlight, 1);
    // The cursor sits at the match's start and the anchor at its end: byte 1 plus length 2 gives
    // 3.
    EXPECT_EQ(doc->SelectAnchor.Byte, 3);
    EXPECT_EQ(SearchForward(doc, &length, 1, &index), SEARCH_FOUND);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 2}));
    EXPECT_EQ(SearchForward(doc, &length, 1, &index), SEARCH_FOUND);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{1, 0}));
    EXPECT_EQ(SearchForward(doc, &length, 1, &index), SEARCH_NOT_FOUND);
    EXPECT_EQ(SearchState.LastSearchKind, 0);
}

TEST_F(EngineTest, OffsetOneFromADoubleByteCharacterSkipsItWhole)
{
    // The second byte of 表 has the same value as a backslash. A step of one byte from 0 would land
    // inside the character and report a false match at byte 1; the real backslash is at byte 2.
    Open({"表\\表\\"});
    Find("\\\\");
    PutAt(0, 0);
    int16_t length;
    EXPECT_EQ(SearchForward(doc, &length, 1, nullptr), SEARCH_FOUND);
    EXPECT_EQ(At().second, 2);
}

TEST_F(EngineTest, TenSlotsTheLeftmostWinsAndTiesGoLow)
{
    // Position decides before slot number: "c?" in slot 1 matches at byte 3, ahead of slot 0's
    // "ab" at byte 6. There slots 0 and 2 both match, and slot 0 wins with its own length of 2.
    Open({"zz cd ab", "ab"});
    SearchState.MultiPatternMode = 1;
    const char* patterns[] = {"ab", "c?", "a"};
    for (int k = 0; k < 3; k++) CompilePattern(SearchState.Slots[k], PATTERN_CAPACITY, patterns[k], &SearchState.SlotFlags[k], nullptr);
    SearchState.Slots[3][0] = 0;
    int16_t length, index;
    EXPECT_EQ(SearchForward(doc, &length, 0, &index), SEARCH_FOUND);
    EXPECT_EQ(At().second, 3);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(SearchForward(doc, &length, 1, &index), SEARCH_FOUND);
    EXPECT_EQ(At().second, 6);
    EXPECT_EQ(index, 0);  // ab and a start together: the lower slot
    EXPECT_EQ(length, 2);
    SearchState.MultiPatternMode = 0;
}

TEST_F(EngineTest, WholeWords)
{
    // At is the expected byte, or -1 for no match. Letters and the underscore next to abc rule a
    // match out; brackets, blanks and a double-byte character do not. In "表abc" the match is at 2
    // because 表 takes two bytes.
    struct { const char* Line; int At; } rows[] = {
        {"xabc abcx", -1}, {"(abc)", 1}, {"abc", 0}, {"zz abc", 3}, {"表abc", 2}, {"_abc abc_", -1},
    };
    for (auto& r : rows) {
        Fresh({r.Line});
        Active = window;
        SearchState.Word = 1;
        Find("abc");
        int16_t length;
        SearchResult result = SearchForward(doc, &length, 0, nullptr);
        EXPECT_EQ(result == SEARCH_FOUND ? At().second : -1, r.At) << r.Line;
    }
}

TEST_F(EngineTest, CaretIsTriedOnlyFromALineStart)
{
    Open({"aa", "ab"});
    Find("^a");
    PutAt(0, 1);
    int16_t length;
    EXPECT_EQ(SearchForward(doc, &length, 0, nullptr), SEARCH_FOUND);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{1, 0}));
}

TEST_F(EngineTest, StopAtMarkedLine)
{
    Open({"start", "plain", "marked x", "x"});
    LineIter it;
    LineIterBegin(doc, 2, &it)->Flags |= LINE_MARKED;
    SearchState.StopMark = 1;
    Find("x");
    PutAt(0, 2);
    // The stop comes on reaching the marked line, before its text is searched, so the cursor is at
    // byte 0 and not at the x in byte 7.
    EXPECT_EQ(SearchAndReport(doc, 1, 1), SEARCH_MARK_STOP);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{2, 0}));
    EXPECT_EQ(Status(), "マーク行で停止");
    // Repeating from there passes the marked line.
    EXPECT_EQ(SearchAndReport(doc, 1, 1), SEARCH_FOUND);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{2, 7}));
    // A search from the cursor itself exempts the cursor's line.
    PutAt(2, 0);
    int16_t length;
    EXPECT_EQ(SearchForward(doc, &length, -1, nullptr), SEARCH_FOUND);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{2, 7}));
}

TEST_F(EngineTest, BackwardSearch)
{
    Open({"ab ab", "", "x ab ab"});
    Find("ab");
    // The cursor stands on the match at byte 5. Offset 1 leaves that one out, so the first hit is
    // the one before it, at byte 2.
    PutAt(2, 5);
    EXPECT_EQ(SearchBackward(doc, 1), SEARCH_FOUND);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{2, 2}));
    EXPECT_EQ(SearchBackward(doc, 1), SEARCH_FOUND);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 3}));  // the rightmost of the line above
    EXPECT_EQ(SearchBackward(doc, 1), SEARCH_FOUND);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 0}));
    EXPECT_EQ(SearchBackward(doc, 1), SEARCH_NOT_FOUND);
    EXPECT_EQ(SearchState.LastSearchKind, 1);
    // From a line's start, $ finds the empty line above with length 0.
    Find("$");
    PutAt(2, 0);
    EXPECT_EQ(SearchBackward(doc, 1), SEARCH_FOUND);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{1, 0}));
    EXPECT_EQ(doc->SelectAnchor.Byte, 0);
}

TEST_F(EngineTest, ReportsInTheStatusLine)
{
    Open({"abc"});
    Find("b");
    EXPECT_EQ(SearchAndReport(doc, 1, 0), SEARCH_FOUND);
    EXPECT_EQ(Status(), " 発見  [b]");
    EXPECT_EQ(SearchState.SearchFound, 1);
    // Cleared so that the next text can only come from the next search.
    ClearStatusMessage();
    // The second argument is the direction, 1 forward and 0 backward, and it picks the arrow in
    // the message. The failed search leaves the cursor on b, so the backward one has only "a" to
    // look through.
    EXPECT_EQ(SearchAndReport(doc, 1, 1), SEARCH_NOT_FOUND);
    EXPECT_EQ(Status(), "文字列が見つかりません↓[b]");
    EXPECT_EQ(SearchState.SearchFound, 0);
    EXPECT_EQ(SearchAndReport(doc, 0, 1), SEARCH_NOT_FOUND);
    EXPECT_EQ(Status(), "文字列が見つかりません↑[b]");
    // The pattern is \q, which does not compile. The error surfaces when the search runs, and its
    // message does not quote the pattern.
    Find("\\q");
    EXPECT_EQ(SearchAndReport(doc, 1, 0), SEARCH_ERROR);
    EXPECT_EQ(Status(), "エラー発生");
}

TEST_F(EngineTest, EscAfter202LinesCancelsAndNamesTheLine)
{
    std::vector<std::string> lines(600, "nothing here");
    lines.push_back("needle");
    Open(lines);
    Find("needle");
    // The key is queued before the search starts, so it waits there until the first poll.
    // ProgressLine counts from 0 and the message from 1, hence 201 and 202; the cursor stays where
    // the search began.
    plat::HeadlessKey(VK_ESCAPE);
    EXPECT_EQ(SearchAndReport(doc, 1, 0), SEARCH_CANCELLED);
    EXPECT_EQ(SearchState.ProgressLine, 201);  // the 202nd line is the first poll
    EXPECT_EQ(Status(), "検索中止(  202行)");
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 0}));
    // Other keys are thrown away and the search runs on.
    plat::HeadlessKey('A');
    EXPECT_EQ(SearchAndReport(doc, 1, 0), SEARCH_FOUND);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{600, 0}));
}

TEST_F(EngineTest, AFailedSearchStopsAPlayingKeyMacro)
{
    Open({"abc"});
    Find("b");
    KeyMacroPlaying = 1;
    int16_t length;
    EXPECT_EQ(SearchForward(doc, &length, 0, nullptr), SEARCH_FOUND);
    EXPECT_EQ(KeyMacroPlaying, 1);
    // Offset 1 starts after the only b. Success left the flag alone; this failure clears it.
    EXPECT_EQ(SearchForward(doc, &length, 1, nullptr), SEARCH_NOT_FOUND);
    EXPECT_EQ(KeyMacroPlaying, 0);
}

TEST_F(EngineTest, FormatsOfTheLastStrings)
{
    char out[160];
    FormatLastFind(out);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(FormatLastReplace(out), 0);
    std::string longest(64, 'x');
    Find(longest.c_str());
    FormatLastFind(out);
    EXPECT_EQ(std::string(out), "[" + longest + "]");
    // The replace command's strings are kept apart from the find string: the 64 x's set above do
    // not show up in the result.
    SetFindString(SearchState.LastRFind, "a");
    SetFindString(SearchState.LastRReplace, "b");
    EXPECT_EQ(FormatLastReplace(out), 1);
    EXPECT_STREQ(out, "[a]→[b]");
}

}  // namespace

namespace {

// The byte search that passes over lines without a literal's bytes finds
// what the matcher finds, also where the bytes occur across characters.
TEST_F(EngineTest, LiteralByteSearchFindsWhatTheMatcherFinds)
{
    // A fixed seed gives the same lines on each run, so a failure can be repeated.
    std::mt19937 random(1227);
    // 表 and ソ both end in the byte of a backslash, and "\x95" is the lead byte of 表 alone:
    // followed by "\\" it forms 表 across two pieces. "\xFF" "a" is split because the hex escape
    // would otherwise take in the a.
    const char* pieces[] = {"表", "ソ", "\\", "a", "A", "\xFF" "a", "\x95"};
    for (int round = 0; round < 30; round++) {
        std::vector<std::string> lines;
        for (int l = 0; l < 8; l++) {
            std::string line;
            for (int i = int(random() % 10); i > 0; i--) line += pieces[random() % std::size(pieces)];
            lines.push_back(line);
        }
        Fresh(lines);
        Active = window;
        std::string pattern = std::string(pieces[random() % 5]) + (random() % 2 ? "a" : "");
        // A backslash is the pattern's escape character, so it is doubled to stand for itself.
        if (pattern == "\\" || pattern == "\\a") pattern = "\\" + pattern;
        SearchState.Case = int16_t(random() % 2);
        Find(pattern.c_str());
        SearchUnit compiled[PATTERN_CAPACITY];
        uint16_t flags;
        ASSERT_EQ(CompilePattern(compiled, PATTERN_CAPACITY, pattern.c_str(), &flags, nullptr), 1);
        int expected = 0;
        for (const std::string& line : lines) {
            // Counts the matches with the matcher alone, restarting on the rest of the line after
            // each hit. The bound includes line.size(), so an empty rest is tried too.
            for (size_t at = 0; at <= line.size();) {
                ConvertTextForMatch(SearchState.Units, SearchState.Offsets, line.data() + at, int16_t(line.size() - at),
                                    SearchState.Case);
                int16_t start, length;
                if (!MatchPattern(compiled, SearchState.Units, SearchState.Offsets, &start, &length)) break;
                expected++;
                size_t hit = at + size_t(start);
                uint8_t c = uint8_t(line[hit]);
                // Moves on by one whole character, as offset 1 does in the search. With 表 in
                // "表a表", hits at 0 and 3 resume at 2 and 5.
                at = hit + ((IsLeadByte(c) || c == 0xFF) && hit + 1 < line.size() ? 2 : 1);
            }
        }
        PutAt(0, 0);
        int found = 0;
        // The first search uses -1 so that a match at the very start of the document is counted.
        int16_t offset = -1, length;
        while (SearchForward(doc, &length, offset, nullptr) == SEARCH_FOUND) {
            found++;
            offset = 1;
        }
        EXPECT_EQ(found, expected) << pattern;
    }
    SearchState.Case = 1;
}

// A match shown from the rows of its line read once lands where the
// row-by-row road puts it: on wrapped lines of double-byte text, matches
// across a row's end and at the line's end, and lines of more rows than
// are read at once.
TEST_F(EngineTest, AMatchOnWrappedRowsLandsWhereTheRowByRowRoadPutsIt)
{
    std::mt19937 random(4301);
    const char* pieces[] = {"表", "a", "b", "漢字", " ", "ab"};
    const char* patterns[] = {"a", "表a", "b表", "字 a", "ab", "漢"};
    for (int round = 0; round < 12; round++) {
        std::vector<std::string> lines;
        for (int l = 0; l < 10; l++) {
            std::string line;
            for (int i = int(random() % (l == 3 ? 400 : 40)); i > 0; i--) line += pieces[random() % std::size(pieces)];
            lines.push_back(line);
        }
        Fresh(lines, 20 + int(random() % 3));
        Active = window;
        const char* pattern = patterns[round % std::size(patterns)];
        Find(pattern);
        PutAt(0, 0);
        int found = 0;
        int16_t offset = -1, length = 0;
        while (SearchForward(doc, &length, offset, nullptr) == SEARCH_FOUND) {
            found++;
            offset = 1;
            // Saved now because ShowMatch below sets the cursor and anchor again.
            const int32_t row = doc->CursorRow;
            const int byte = doc->CursorByte, column = doc->CursorColumn;
            const SelectionAnchor anchor = doc->SelectAnchor;
            auto [line, at] = At();
            int rowIndex = 0;
            int32_t lineRow = LineToRow(doc, line);
            // Works the position out afresh from line and byte: a line starting at row 5 with
            // rowIndex 2 puts the match on row 7.
            int wantByte = LineOffsetToRowColumn(doc, at, lineRow, &rowIndex);
            ASSERT_EQ(row, lineRow + rowIndex) << pattern << " line " << line << " at " << at;
            ASSERT_EQ(byte, wantByte);
            RowInfo ri = Row(doc, row);
            // Shows the same match again by the row-by-row road; column and anchor must come out
            // as the search left them.
            ShowMatch(doc, &ri, row, length);
            ASSERT_EQ(doc->CursorColumn, column);
            ASSERT_EQ(doc->SelectAnchor.Row, anchor.Row) << pattern << " line " << line << " at " << at;
            ASSERT_EQ(doc->SelectAnchor.Byte, anchor.Byte);
            ASSERT_EQ(doc->SelectAnchor.Column, anchor.Column);
        }
        // Without a match the loop's checks would not run at all and the round would prove
        // nothing.
        EXPECT_GT(found, 0) << pattern;
    }
}

}  // namespace
