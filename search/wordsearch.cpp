// Word and bracket search.  The word under the cursor is searched
// literally with the options as they are; a bracket's partner is found by
// counting nesting outside quotes, with quote states that never carry over
// a line end.
#include "search/wordsearch.h"

#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/delete.h"
#include "editing/services.h"
#include "search/pattern.h"
#include "search/searchengine.h"
#include "search/searchset.h"
#include "search/searchsvc.h"
#include "search/services.h"
#include "textstore/kanjiconv.h"
#include "textstore/rows.h"
#include "textstore/swapfile.h"

// Finds the word under the cursor and starts a search for it, or walks line by line from a bracket
// to its partner. Word searches run from SearchWord through GetWordAtCursor and EscapeLiteral, and
// the escaped word becomes the last find string before the search starts. SearchPair picks the
// direction from the bracket and hands over to FindClosingBracket or FindOpeningBracket, which
// share the BracketScan state machine. Both entry points clear SearchState.SearchFound first, so
// an early return leaves it at 0.
[[maybe_unused]] static const char Version[] = "@(#)wordsearch.cpp version=2";

static const char NOT_ON_WORD[] = "カーソルが単語上にありません";
static const char WORD_TOO_LONG[] = "単語が長すぎます";

// Whether offset of a line is the second byte of a double-byte character.
static bool IsSecondByte(const char* text, int length, int offset)
{
    // Walks from the line's start, because a byte's role depends on the bytes before it. With a
    // double-byte character at 0 and offset 1, i jumps from 0 to 2 and passes the offset, so the
    // answer is true.
    int i = 0;
    while (i < offset && i < length) i += IsLeadByte(uint8_t(text[i])) && i + 1 < length ? 2 : 1;
    return i > offset;
}

int16_t GetWordAtCursor(Document* doc, int16_t* count, char* buffer, int16_t size, int16_t kind)
{
    if (count) *count = 0;
    RowInfo ri;
    if (!doc || !GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) {
        SetStatusMessageF("%s", NOT_ON_WORD);
        return 0;
    }
    const char* text = LineText(ri.Line);
    int length = LineLength(ri.Line);
    // The row's text points into the line, so this turns the cursor's row position into a line
    // offset. The scans below use the whole line and thus find a word that continues on a
    // neighbouring row.
    int i = int(ri.Text - text) + doc->CursorByte;
    if (doc->CursorByte >= ri.Length) {
        if (kind == 0 || i == 0) {
            SetStatusMessageF("%s", NOT_ON_WORD);
            return 0;
        }
        // Kinds other than 0 accept the position after the word, so the test moves to the byte
        // before the cursor. The same happens below when the cursor is on a blank or an opening
        // parenthesis.
        i--;
    } else if (kind != 0 && i > 0 && (text[i] == '(' || text[i] == ' ')) {
        i--;
    }
    if (i >= length || IsSecondByte(text, length, i) || !IsWordChar(doc, uint8_t(text[i]))) {
        SetStatusMessageF("%s", NOT_ON_WORD);
        return 0;
    }
    int end = i;
    while (end < length && IsWordChar(doc, uint8_t(text[end]))) end++;
    int start = i;
    while (start > 0 && IsWordChar(doc, uint8_t(text[start - 1]))) start--;
    // The backward scan goes byte by byte and can stop on the second half of a double-byte
    // character whose bytes look like word characters. That half is dropped, so the word starts on
    // a character boundary.
    if (start < i + 1 && IsSecondByte(text, length, start)) start++;
    // Equality is too long as well, since the NUL needs a byte of its own.
    if (end - start >= size) {
        SetStatusMessageF("%s", WORD_TOO_LONG);
        return 0;
    }
    std::memcpy(buffer, text + start, size_t(end - start));
    buffer[end - start] = 0;
    // With a word starting at offset 4 and the cursor at 6, count is 3.
    if (count) *count = int16_t(i - start + 1);
    return 1;
}

static void SearchWord(Document* doc, bool down)
{
    SearchState.SearchFound = 0;
    char word[96];
    int16_t count = 0;
    if (!GetWordAtCursor(doc, &count, word, FIND_STRING_MAX, 0)) return;
    // Escaping can lengthen the word, so its length is checked a second time against the find
    // string's limit. The buffer is 96 bytes to leave room for that growth.
    if (!EscapeLiteral(word, 96) || std::strlen(word) > FIND_STRING_MAX) {
        SetStatusMessageF("%s", WORD_TOO_LONG);
        return;
    }
    PushFindHistory(word);
    SetFindString(SearchState.LastFind, word);
    // The upward search is given the word's byte count up to the cursor, the downward search a
    // fixed 1.
    SearchAndReport(doc, down, down ? 1 : count);
    RefreshToolBarSearchCombo();
}

void SearchWordDown(Document* doc) { SearchWord(doc, true); }
void SearchWordUp(Document* doc) { SearchWord(doc, false); }

namespace {

// The quote and nesting state of a bracket scan.
struct BracketScan {
    bool Double = false, Single = false;
    // Depth lasts across lines, while the callers reset the quote flags at each line.
    int Depth = 0;
    // True when c is the partner; the other bracket nests.
    bool Step(uint8_t c, uint8_t partner, uint8_t nests)
    {
        if (c == '"' && !Single) Double = !Double;
        else if (c == '\'' && !Double) Single = !Single;
        else if (!Double && !Single) {
            if (c == nests) Depth++;
            else if (c == partner) {
                if (Depth == 0) return true;
                Depth--;
            }
        }
        return false;
    }
};

}  // namespace

static bool SwapFailureStop() { return SwapSpaceWarning || SwapErrorPending; }

static void CancelFinishedSelection(Document* doc)
{
    if (doc->SelectState == 1 || doc->SelectState == 3 || doc->SelectState == 5) CancelSelection(doc);
}

int16_t FindClosingBracket(Document* doc, uint8_t closing, uint8_t opening)
{
    CancelFinishedSelection(doc);
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return 0;
    int32_t line = ri.LineNumber;
    // Starts one byte after the cursor, so the bracket under it is not counted as nesting. Later
    // lines start at offset 0.
    int offset = int(ri.Text - LineText(ri.Line)) + doc->CursorByte + 1;
    BracketScan scan;
    PollCounter poll;
    LineIter it;
    for (LineRecord* rec = LineIterBegin(doc, line, &it); rec; rec = LineIterNext(&it), line++, offset = 0) {
        if (SwapFailureStop()) return 0;
        // An abort by Escape returns 0 just like a missing partner, so SearchPair shows the same
        // message for both.
        if (poll.Due() && IsEscapePressed()) return 0;
        scan.Double = scan.Single = false;
        const char* text = LineText(rec);
        int length = LineLength(rec);
        for (int i = offset; i < length; i++) {
            uint8_t c = uint8_t(text[i]);
            // Steps over both bytes of a pair, since the second may have the code of a bracket or
            // quote. A backslash in language 1 skips the byte after it in the same way.
            if (IsLeadByte(c) || (c == 0xFF && EscapeSwitchOn() && DoubleByteMode())) {
                i++;
                continue;
            }
            if (doc->Language == 1 && c == '\\') {
                i++;
                continue;
            }
            if (scan.Step(c, closing, opening)) {
                InvalidateDocument(doc);
                GotoLineColumn(doc, line, i, 5);
                return 1;
            }
        }
    }
    return 0;
}

int16_t FindOpeningBracket(Document* doc, uint8_t opening, uint8_t closing)
{
    CancelFinishedSelection(doc);
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return 0;
    int32_t line = ri.LineNumber;
    int limit = int(ri.Text - LineText(ri.Line)) + doc->CursorByte - 1;
    if (limit < 0) {
        if (line == 0) return 0;
        line--;
        limit = -1;  // the whole line
    }
    char copy[MAX_LINE_LENGTH + 2];
    PollCounter poll;
    BracketScan scan;
    LineIter it;
    for (LineRecord* rec = LineIterBeginBack(doc, line, &it); rec; rec = LineIterPrev(&it), line--, limit = -1) {
        if (SwapFailureStop()) return 0;
        if (poll.Due() && IsEscapePressed()) return 0;
        const char* text = LineText(rec);
        int length = LineLength(rec);
        // A limit of -1 selects the last byte: length 10 gives 9, and an empty line gives -1, so
        // the scan loop does not run. The limit applies to the first line only.
        int last = limit < 0 || limit >= length ? length - 1 : limit;
        // Double-byte characters (and escaped bytes in C) are blanked out
        // so that their bytes are never taken for brackets or quotes.
        std::memcpy(copy, text, size_t(length));
        // Pairs can only be recognised going forward, so the copy is prepared from its start
        // before the backward scan. Blanking keeps the length, so i remains a valid offset in the
        // real line.
        for (int i = 0; i < length; i++) {
            uint8_t c = uint8_t(copy[i]);
            bool pair = IsLeadByte(c) || (c == 0xFF && EscapeSwitchOn() && DoubleByteMode()) ||
                        (doc->Language == 1 && c == '\\');
            if (pair && i + 1 < length) {
                copy[i] = copy[i + 1] = ' ';
                i++;
            }
        }
        scan.Double = scan.Single = false;
        for (int i = last; i >= 0; i--) {
            // Going backward the roles swap: a closing bracket nests and the opening one is the
            // partner.
            if (scan.Step(uint8_t(copy[i]), opening, closing)) {
                GotoLineColumn(doc, line, i, 5);
                return 1;
            }
        }
    }
    return 0;
}

void SearchPair(Document* doc)
{
    SearchState.SearchFound = 0;
    RowInfo ri;
    if (!doc || !GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text || doc->CursorByte >= ri.Length) {
        SetStatusMessageF("%s", "カーソル上に括弧がありません");
        return;
    }
    static const char PAIRS[] = "()[]{}<>";
    uint8_t c = uint8_t(ri.Text[doc->CursorByte]);
    // strchr also matches the terminating NUL, so a zero byte is excluded here; otherwise the
    // index would be 8 and the partner would be read past the array.
    const char* at = c ? std::strchr(PAIRS, c) : nullptr;
    if (!at || IsSecondByte(LineText(ri.Line), LineLength(ri.Line), int(ri.Text - LineText(ri.Line)) + doc->CursorByte)) {
        SetStatusMessageF("%s", "カーソル上に括弧がありません");
        return;
    }
    // Opening brackets have even indexes and their partners follow them. For ']' k is 3, so the
    // partner is PAIRS[2], '['.
    int k = int(at - PAIRS);
    bool opening = k % 2 == 0;
    uint8_t partner = uint8_t(PAIRS[opening ? k + 1 : k - 1]);
    int wasOpen = SetDocumentImeOpen(doc, 0);
    int16_t found = opening ? FindClosingBracket(doc, partner, c) : FindOpeningBracket(doc, partner, c);
    // The input method is reopened only if the earlier call returned a positive value.
    if (wasOpen > 0) SetDocumentImeOpen(doc, 1);
    SearchState.SearchFound = found;
    if (!found) SetStatusMessageF("%s", "対応する括弧が見つかりません");
}
