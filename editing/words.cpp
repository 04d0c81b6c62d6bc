// Words in a line of Shift-JIS text: the word movement commands and the
// selection of the word under the cursor share one classification of the
// bytes of a logical line (both bytes of a double-byte character always get
// the same class); the word at a window point has rules of its own, made for
// a dictionary look-up.  Every operation borrows one scratch buffer for the
// class map or the line copy and gives it back before it returns.
#include "editing/words.h"

#include <cstring>

#include "common/wstr.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/cursor.h"
#include "editing/delete.h"
#include "editing/select.h"
#include "textstore/errorlog.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/winutil.h"
#include "display/services.h"

// Finds word boundaries by turning a logical line into a map with one entry per byte and scanning
// that map. With marks, ClassifyWordBytes leaves word starts for MoveWord to stop at; without them
// it leaves plain classes that SelectWordAtCursor extends over. Both work in line offsets and go
// through MoveCursorToLineOffset to reach the right display row of a wrapped line. WordAtPoint
// uses no map: it converts a point to a byte, then collects characters from a copy of the line.
// Each path that takes the scratch buffer must release it, early returns included.
[[maybe_unused]] static const char Version[] = "@(#)words.cpp version=2";

// ClassifyWordBytes searches from index 1, so the first entry does not break words there.
const uint16_t WordBreakChars[WORD_BREAK_COUNT] = {0x8140, 0x8141, 0x8142, 0x8143, 0x8144, 0x82F0,
                                                   0x82CD, 0x82AA, 0x82C9, 0x82D6, 0x82CC};

namespace {

constexpr uint8_t WORD_MARK = '#';

bool IsWordBreak(unsigned code, int first)
{
    for (int i = first; i < WORD_BREAK_COUNT; i++)
        if (WordBreakChars[i] == code) return true;
    return false;
}

// The classes are bits: 0x18 is 0x08 and 0x10 together, so those characters can continue a
// hiragana run as well as a katakana run. Their test must come before the 0x81FC one, which would
// otherwise claim them as 0x20.
uint8_t DoubleByteClass(unsigned code)
{
    if (code >= 0x829F && code <= 0x82F1) return 0x08;
    if (code >= 0x8340 && code <= 0x8396) return 0x10;
    if ((code >= 0x8152 && code <= 0x8159) || code == 0x815B) return 0x18;
    if (code <= 0x81FC) return 0x20;
    return 0x40;
}

// The offset of the cursor in its logical line.
int CursorOffset(const Document* doc, const RowInfo& ri) { return int(ri.Text - LineText(ri.Line)) + doc->CursorByte; }

// Moves the cursor row by row (down or up) to the row of the cursor's line
// that holds lineOffset, and onto that offset.
void MoveCursorToLineOffset(Document* doc, int lineOffset, bool down)
{
    int rowIndex = 0;
    int byte = LineOffsetToRowColumn(doc, lineOffset, doc->CursorRow, &rowIndex);
    // The row is counted from the first row of the line: a line starting at row 10 with the offset
    // in its third row gives target 12.
    int32_t target = LineStartRow(doc, doc->CursorRow) + rowIndex;
    while (doc->CursorRow != target) {
        int moved = down ? MoveCursorDownRow(doc) : MoveCursorUpRow(doc);
        // A row move that fails ends the walk, which would otherwise never reach the target. The
        // next test ends it when the target lies on the other side of the given direction.
        if (!moved) break;
        if (down ? doc->CursorRow > target : doc->CursorRow < target) break;
    }
    // Set after the row moves, so the offset wins over any byte position they leave.
    doc->CursorByte = int16_t(byte);
}

void AfterWordMove(Document* doc)
{
    doc->CursorColumn = -1;
    if (doc->SelectState) RedrawCursorLine(doc);
}

void MoveWord(Document* doc, bool right)
{
    if (!doc) return;
    // Holds one class per byte of the line plus an entry at index length, so it needs the line
    // length plus one.
    uint8_t* map = reinterpret_cast<uint8_t*>(TakeScratchBuffer());
    if (!map) return;
    LeaveLineSelection(doc);
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) {
        ReleaseScratchBuffer(map);
        return;
    }
    ApplyShiftSelection(doc);
    int pos = CursorOffset(doc, ri);
    int length = LineLength(ri.Line);
    if (right) {
        if (pos < length) {
            ClassifyWordBytes(doc, map, doc->CursorRow, true);
            // Starts one past the cursor so that a cursor already on a mark moves on. The mark at
            // the line's end gives the last word a stop.
            int target = pos + 1;
            while (target < length && map[target] != WORD_MARK) target++;
            MoveCursorToLineOffset(doc, target, true);
        } else {
            MoveCursorDownRow(doc);
            doc->CursorByte = 0;
        }
    } else {
        // At offset 0 or 1 there is no word start to search for, and a single step left is taken
        // instead.
        if (pos > 1) {
            ClassifyWordBytes(doc, map, doc->CursorRow, true);
            // The cursor can be past the end of the line. With offset 20 in a line of 8 bytes the
            // search starts at 8, which is itself a mark, so the cursor lands on the line's end.
            int target = pos - 1 > length ? length : pos - 1;
            while (target > 0 && map[target] != WORD_MARK) target--;
            MoveCursorToLineOffset(doc, target, false);
        } else {
            MoveLeftOne(doc);
        }
    }
    AfterWordMove(doc);
    ReleaseScratchBuffer(map);
}

// The word-byte test of the word at a point.
bool PassesWordTest(uint8_t c, const char* extraChars, bool japanese)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // Without a list, any byte above the space passes; the Japanese test also lets bytes from 0x80
    // up through. With a list, only letters, digits and its single-byte entries pass.
    if (!extraChars) return japanese ? c > 0x20 : (c > 0x20 && c < 0x80);
    if (c == 0) return false;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(extraChars); *p;) {
        // Double-byte characters in the list are skipped whole, so their second byte cannot match
        // a plain character.
        if (IsLeadByte(*p) && p[1]) {
            p += 2;
            continue;
        }
        if (*p == c) return true;
        p++;
    }
    return false;
}

bool IsJapaneseStop(unsigned code)
{
    static constexpr unsigned STOPS[] = {0x8140, 0x8141, 0x8142, 0x8143, 0x8144, 0x8148, 0x8149};
    for (unsigned s : STOPS)
        if (s == code) return true;
    return false;
}

void StripApostrophes(char* word)
{
    size_t n = strlen(word);
    while (n && word[n - 1] == '\'') word[--n] = 0;
    size_t skip = 0;
    while (word[skip] == '\'') skip++;
    // The count includes the NUL. For 'tis' in quotes, the trailing one is gone and n is 4, so 4
    // bytes move down by 1. A word of apostrophes only is already empty here.
    if (skip) memmove(word, word + skip, n - skip + 1);
}

// Collects the run of passing bytes at text[*i] (stopping at end) into out.
void CollectRun(const char* text, int* i, int end, char* out, const char* extraChars)
{
    // Leaves *i on the first byte that fails, so the caller can go on from there. The output needs
    // room for the run and its NUL.
    int n = 0;
    while (*i < end && PassesWordTest(uint8_t(text[*i]), extraChars, false)) out[n++] = text[(*i)++];
    out[n] = 0;
}

}  // namespace

void ClassifyWordBytes(Document* doc, uint8_t* map, int32_t row, bool marks)
{
    RowInfo ri;
    if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) {
        // A row that cannot be read still gets a valid first entry; the rest of the map is
        // untouched.
        map[0] = marks ? WORD_MARK : 0;
        return;
    }
    const uint8_t* text = reinterpret_cast<const uint8_t*>(LineText(ri.Line));
    int length = LineLength(ri.Line);
    uint8_t running = 0x40;
    for (int i = 0; i < length;) {
        uint8_t c = text[i];
        if (IsLeadByte(c) && i + 1 < length) {
            unsigned code = unsigned(c) << 8 | text[i + 1];
            // With marks, all double-byte characters share a running class that flips after a
            // break character. The break therefore stays with the word before it: character,
            // break, character gives 0x40, 0x40, 0x80, and the next word starts at the third.
            uint8_t cls = marks ? running : DoubleByteClass(code);
            if (marks && IsWordBreak(code, 1)) running = running == 0x40 ? 0x80 : 0x40;
            map[i] = map[i + 1] = cls;
            i += 2;
        } else if (c == 0xFF && DoubleByteMode() && i + 1 < length) {
            map[i] = map[i + 1] = 0;
            i += 2;
        } else {
            map[i++] = IsWordChar(doc, c) ? 0x02 : (CharClass[c] & (CC_KANA | CC_PUNCT)) ? 0x04 : 0x00;
        }
    }
    map[length] = 0;
    if (!marks) return;
    // Turns classes into marks in place. Going backwards keeps map[i] a class until it has been
    // compared with its successor. For "ab c" the classes 2 2 0 2 become marks at 0, 3 and 4,
    // counting the two set below. A change to class 0 gets no mark, so blanks are skipped.
    for (int i = length - 2; i >= 0; i--) map[i + 1] = (map[i] != map[i + 1] && map[i + 1] != 0) ? WORD_MARK : 0;
    // Both ends of the line are stops whatever their class. In an empty line the two writes hit
    // the same entry.
    map[0] = WORD_MARK;
    map[length] = WORD_MARK;
}

void MoveRightWord(Document* doc) { MoveWord(doc, true); }

void MoveLeftWord(Document* doc) { MoveWord(doc, false); }

// Answers 0 only without a document or scratch buffer; 1 does not mean that a word was selected.
int SelectWordAtCursor(Document* doc)
{
    if (!doc) return 0;
    uint8_t* map = reinterpret_cast<uint8_t*>(TakeScratchBuffer());
    if (!map) return 0;
    LeaveLineSelection(doc);
    if (HasWindow(doc)) UpdateWindow(doc->Window);
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) {
        ReleaseScratchBuffer(map);
        return 1;
    }
    ApplyShiftSelection(doc);
    if (doc->CursorByte < ri.Length) {
        // Drops the repaint requests gathered since the UpdateWindow above.
        if (HasWindow(doc)) ValidateRect(doc->Window, nullptr);
        const uint8_t* text = reinterpret_cast<const uint8_t*>(LineText(ri.Line));
        int length = LineLength(ri.Line);
        int pos = CursorOffset(doc, ri);
        if (pos < length) {
            ClassifyWordBytes(doc, map, doc->CursorRow, false);
            int start = pos;
            // Only a single-byte run is followed back to its start. On a double-byte character the
            // selection begins at the cursor, even in the middle of a run.
            if (map[pos] != 0 && !IsLeadByte(text[pos]))
                while (start > 0 && map[start - 1] == map[pos]) start--;
            MoveCursorToLineOffset(doc, start, false);
            doc->CursorColumn = -1;
            // The cursor is already on the word's start, because StartSelection takes the anchor
            // from it. Cancelling first keeps that call from ending an old selection instead.
            CancelSelection(doc);
            StartSelection(doc);
            doc->SelectState = 1;
            uint8_t cls = map[start];
            int end;
            if (cls == 0) {
                // A class 0 position selects one character: two bytes for a pair, otherwise one.
                bool pair = start + 1 < length && (IsLeadByte(text[start]) || (text[start] == 0xFF && DoubleByteMode()));
                end = start + (pair ? 2 : 1);
            } else {
                end = start;
                while (end < length) {
                    uint8_t k = map[end];
                    // Class 0x20 needs an exact match, while the kana classes test one bit, so
                    // shared characters do not end the run. Classes 0x10 0x10 0x18 0x40 give a
                    // word of the first three.
                    if (cls == 0x20 ? k != cls : (cls & 0x08) ? !(k & 0x08) : (cls & 0x10) ? !(k & 0x10) : k != cls)
                        break;
                    end++;
                }
            }
            MoveCursorToLineOffset(doc, end, true);
            doc->CursorColumn = -1;
            RedrawCursorLine(doc);
        }
    }
    ReleaseScratchBuffer(map);
    return 1;
}

// Answers 1 with the word, and with up to three following words joined in nextWords when that is
// given. Word needs room for 100 bytes and a NUL.
int WordAtPoint(HWND window, Document* doc, int x, int y, char* word, char* nextWords, const char* extraChars)
{
    word[0] = 0;
    if (nextWords) nextWords[0] = 0;
    if (!doc) {
        ExecuteInput(window, 0, INPUT_SELECT);
        doc = CurrentDocument;
        if (!doc) return 0;
    }
    if (doc->Window != window) {
        LOG_ERROR0();
        return 0;
    }
    int cell = doc->CharWidth + (doc->FixedPitch ? doc->xDotSpace : 0);
    if (cell <= 0) cell = 1;
    // The pair -1, -1 stands for the caret, whose position skips the axis swap made for mouse
    // points in vertical layout.
    if (x == -1 && y == -1) {
        x = doc->CaretX;
        y = doc->CaretY;
    } else if (doc->TateYoko) {
        int t = x;
        x = y;
        y = doc->VerticalExtent - t;
    }
    y -= TextTopOffset(doc);
    x -= LeftGutterWidth(doc) + LineNumberWidth(doc);
    if (x < 0 || y < 0) return 0;
    int pitch = doc->RowPitch ? doc->RowPitch : 1;
    int32_t screenRow = y / pitch;
    int column = x / cell;
    int32_t row = doc->TopRow + screenRow;
    if (row >= doc->RowCount || screenRow >= doc->ScreenHeight || column > doc->Width) return 0;
    RowInfo ri;
    if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) {
        LOG_ERROR("%ld", long(row));
        return 0;
    }
    int byte;
    // ByteIndexForColumn reads its column from the document, so CursorColumn is replaced for the
    // call and then restored.
    int16_t savedColumn = doc->CursorColumn;
    if (doc->FixedPitch) {
        if (doc->ArticleFormat) {
            int indent = GetLineHangingIndent(doc, LineText(ri.Line), LineLength(ri.Line));
            if (ri.RowInLine > 0) {
                // Continuation rows are drawn after a hanging indent; a point inside it is on no
                // character. Beyond it, the indent is taken off to get the text column.
                if (column < indent) return 0;
                column -= indent;
            }
        }
        doc->CursorColumn = int16_t(doc->XLeft + column);
    } else {
        doc->CursorColumn = int16_t(PixelToColumn(doc, row, x + cell / 2, 0));
    }
    byte = ByteIndexForColumn(doc, &ri);
    doc->CursorColumn = savedColumn;
    if (byte >= ri.Length) return 0;

    char* copy = TakeScratchBuffer();
    if (!copy) return 0;
    int length = LineLength(ri.Line);
    // The copy can be changed below and is independent of the line's own storage.
    memcpy(copy, LineText(ri.Line), size_t(length));
    copy[length] = 0;
    int pos = int(ri.Text - LineText(ri.Line)) + byte;
    uint8_t c = uint8_t(copy[pos]);
    char third[104] = {0}, fourth[104] = {0};
    int found = 0;
    if (IsLeadByte(c) || (CharClass[c] & (CC_KANA | CC_PUNCT))) {
        int n = 0;
        // Goes right from the point only, without looking for the start of the word, and collects
        // at most 100 bytes.
        for (int i = pos; i < length && n < 100;) {
            uint8_t b = uint8_t(copy[i]);
            if (IsLeadByte(b) && i + 1 < length && IsTrailByte(uint8_t(copy[i + 1]))) {
                if (n + 2 > 100) break;
                word[n++] = copy[i];
                word[n++] = copy[i + 1];
                unsigned code = unsigned(b) << 8 | uint8_t(copy[i + 1]);
                i += 2;
                if (IsJapaneseStop(code)) {
                    // The stop is already in the word; a caller with its own character list gets
                    // the word without it.
                    if (extraChars) n -= 2;
                    break;
                }
            } else if (PassesWordTest(b, extraChars, true) || b == '(' || b == ')' || (CharClass[b] & (CC_KANA | CC_PUNCT))) {
                word[n++] = char(b);
                i++;
            } else {
                break;
            }
        }
        word[n] = 0;
        found = 1;
    } else if (PassesWordTest(c, extraChars, false)) {
        // Pairs become two spaces before the backward scan, since a second byte can have the value
        // of a letter and would be taken for part of the word. Replacing both bytes keeps the
        // offsets valid.
        for (int i = 0; i < length; i++) {
            uint8_t b = uint8_t(copy[i]);
            if ((IsLeadByte(b) || (b == 0xFF && DoubleByteMode())) && i + 1 < length) {
                copy[i] = copy[i + 1] = ' ';
                i++;
            }
        }
        int start = pos;
        while (start > 0 && PassesWordTest(uint8_t(copy[start - 1]), extraChars, false)) start--;
        // The limit counts from the word's start and covers the following words as well, which
        // keeps each run within its 104-byte array.
        int end = start + 100 < length ? start + 100 : length;
        int i = start;
        CollectRun(copy, &i, end, word, extraChars);
        char* outs[3] = {nextWords, third, fourth};
        // Only spaces may separate the words. Any other failing character gives an empty run and
        // does not advance i, so the remaining outputs stay empty too.
        for (int k = 0; k < 3 && nextWords; k++) {
            while (i < end && copy[i] == ' ') i++;
            if (i >= end) break;
            CollectRun(copy, &i, end, outs[k], extraChars);
        }
        found = 1;
    }
    ReleaseScratchBuffer(copy);
    if (!found) {
        word[0] = 0;
        return 0;
    }
    size_t wl = strlen(word);
    // A full stop before a capital is read as the end of a sentence: "end. The" gives "end" and no
    // following words.
    if (nextWords && wl && word[wl - 1] == '.' && nextWords[0] >= 'A' && nextWords[0] <= 'Z') {
        word[wl - 1] = 0;
        nextWords[0] = 0;
        third[0] = fourth[0] = 0;
    }
    StripApostrophes(word);
    if (nextWords) StripApostrophes(nextWords);
    StripApostrophes(third);
    StripApostrophes(fourth);
    if (!word[0]) return 0;
    if (nextWords) {
        // A full stop also ends the phrase among the following words. After "look", the words
        // "up", "the." and "Then" leave "up the" in nextWords.
        size_t n3 = strlen(third);
        if (n3 && third[n3 - 1] == '.') {
            third[n3 - 1] = 0;
            fourth[0] = 0;
        }
        size_t n = strlen(nextWords);
        if (n && nextWords[n - 1] == '.') {
            nextWords[--n] = 0;
            third[0] = fourth[0] = 0;
        }
        for (const char* more : {static_cast<const char*>(third), static_cast<const char*>(fourth)}) {
            size_t m = strlen(more);
            if (!m) continue;
            n = strlen(nextWords);
            // The joined text grows in place, so its length is measured again for each word; empty
            // words add no space.
            if (n + m < 128) {
                nextWords[n] = ' ';
                memcpy(nextWords + n + 1, more, m + 1);
            }
        }
    }
    return 1;
}
