// Formatting commands for plain text, mainly mail and bulletin-board
// articles: centring, left and right alignment and quoting of lines,
// breaking wrapped lines at their row ends, and joining the lines of a
// paragraph again.  They count display columns, so they act only in
// documents shown with a fixed-pitch font; every command's changes undo in
// one step, and the long ones close the input method, poll Esc and keep
// what they changed when stopped.
#include "editing/format.h"

#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/insert.h"
#include "editing/select.h"
#include "search/services.h"
#include "textstore/edit.h"
#include "textstore/errorlog.h"
#include "textstore/loader.h"
#include "textstore/rows.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/wrap.h"

// Rewrites lines through the edit calls of the text store. FormatAlign replaces leading blanks or
// puts a quote mark in front; FormatCr turns each row of a wrapped line into a line; FormatDelCr
// joins lines upwards from the end. The undo grouping is shared state: UndoContinue is 0 for the
// first edit and 1 for later ones, is set back to 0 at the end, and ChangeCount is brought back to
// one more than at the start. Edits shift row numbers, so positions that must survive them are
// kept as line numbers or the work runs from the bottom up.
[[maybe_unused]] static const char Version[] = "@(#)format.cpp version=2";

namespace {

// Loop passes between two looks at the keyboard.
constexpr int POLL_EVERY = 500;
constexpr uint16_t CURSOR_FLAGS = 0x800D;
constexpr const char STOPPED[] = "中止しました";

enum AlignType { ALIGN_CENTER = 0, ALIGN_LEFT = 1, ALIGN_RIGHT = 2, ALIGN_QUOTE = 3 };

// The commands return without a message when this fails.
bool CanFormat(const Document* doc) { return doc && !doc->ReadOnly && doc->FixedPitch; }

// The line-end flag for new breaks, after the document's own return code; any value but 1 and 2
// gives CR LF.
uint16_t ReturnLineEnd(const Document* doc)
{
    switch (doc->ReturnCode) {
    case 1: return LINE_END_LF;
    case 2: return LINE_END_CR;
    default: return LINE_END_CRLF;
    }
}

// The lines [first, last] a formatting command works on: the selection's
// lines (the last left out when the selection ends at its byte 0), which
// ends the selection, else the cursor line.  False without a cursor row.
bool FormatLines(Document* doc, int32_t* first, int32_t* last, bool* hadSelection)
{
    *hadSelection = false;
    SelectionRange range;
    // If the range cannot be read, the selection stays and the cursor line is used instead.
    if (doc->SelectState && GetSelectionRange(doc, &range)) {
        *hadSelection = true;
        *first = range.StartLine;
        *last = range.EndLine;
        if (range.EndByte == 0 && range.EndLine > range.StartLine) (*last)--;
        CancelSelection(doc);
        return true;
    }
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return false;
    *first = *last = ri.LineNumber;
    return true;
}

// The bytes of leading blanks: half-width blanks, tabs and full-width spaces.
int LeadingBlanks(const uint8_t* text, int length)
{
    int n = 0;
    while (n < length) {
        if (text[n] == ' ' || text[n] == '\t') n++;
        else if (n + 1 < length && text[n] == 0x81 && text[n + 1] == 0x40) n += 2;
        else break;
    }
    return n;
}

// The display column behind the first n bytes (tabs expanded).
int ColumnAfter(const Document* doc, const uint8_t* text, int n)
{
    int tab = doc->TabStop ? doc->TabStop : 8;
    int column = 0;
    // A tab moves to the next stop: with stops of 8, column 3 becomes 8 and column 8 becomes 16.
    // Other bytes count one column each, so a double-byte character takes two.
    for (int i = 0; i < n; i++) column = text[i] == '\t' ? (column / tab + 1) * tab : column + 1;
    return column;
}

// FormatDelCr uses this to leave lines with runs of blanks unjoined. Tabs and full-width spaces do
// not count.
bool HasDoubleBlank(const char* text, int length)
{
    for (int i = 0; i + 1 < length; i++)
        if (text[i] == ' ' && text[i + 1] == ' ') return true;
    return false;
}

bool IsAsciiAlnum(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True when the line's last character is an ASCII letter or digit (the
// trail byte of a double-byte character does not count).
bool EndsInAlnum(const char* text, int length)
{
    // Walks from the start because a Shift-JIS trail byte can look like a letter: in 0x83 0x41 the
    // last byte is "A", but last stays 0 while length - 1 is 1, so the answer is false. For an
    // empty line both sides are -1, hence the test for last >= 0.
    int last = -1;
    for (int i = 0; i < length;) {
        last = i;
        i += IsLeadByte(uint8_t(text[i])) && i + 1 < length ? 2 : 1;
    }
    return last == length - 1 && last >= 0 && IsAsciiAlnum(uint8_t(text[last]));
}

// The long commands' surroundings: the pointer shown, the wait cursor, the
// input method closed, and all of it put back at the end.
struct LongRun {
    Document* Doc = nullptr;
    // What closing the input method returned; End reopens it only when this is non-zero.
    int ImeWasOpen = 0;
    void Begin(Document* doc)
    {
        Doc = doc;
        ShowMousePointer(1);
        SetCursor(LoadCursor(0, IDC_WAIT));
        ImeWasOpen = SetDocumentImeOpen(doc, 0);
    }
    void End()
    {
        // Makes End harmless when Begin was not called, as in FormatCr without a selection, and
        // when it is called twice.
        if (!Doc) return;
        SetDocumentMouseCursor(Doc);
        if (ImeWasOpen) SetDocumentImeOpen(Doc, 1);
        Doc = nullptr;
    }
};

void FormatAlign(Document* doc, int type)
{
    if (!CanFormat(doc)) return;
    int32_t first, last;
    bool hadSelection;
    if (!FormatLines(doc, &first, &last, &hadSelection)) return;
    // Kept as a line number: realigning can change how many rows a line takes, but adds and
    // removes no lines.
    int32_t cursorLine = RowToLine(doc, doc->CursorRow);
    int w = doc->MailText ? doc->FormatWidth : doc->Width;
    const char* quote = QuoteMarks[0][0] ? QuoteMarks[0] : ">";
    int16_t changes = doc->ChangeCount;
    bool changedOne = false;
    // A working copy, so the text measured does not depend on the store's memory during the edit.
    // Being static, it must not be used by two runs at once.
    static char line[MAX_LINE_LENGTH + 8];
    char blanks[256];
    memset(blanks, ' ', sizeof blanks);
    for (int32_t n = first; n <= last; n++) {
        if (SwapErrorPending) break;
        // Looked up anew for each line, since the edit before may have changed the number of rows
        // above it.
        int32_t row = LineToRow(doc, n);
        RowInfo ri;
        if (row < 0 || !GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) break;
        int length = LineLength(ri.Line);
        int rows = LineRows(ri.Line);
        memcpy(line, LineText(ri.Line), size_t(length));
        const uint8_t* text = reinterpret_cast<const uint8_t*>(line);
        int lead = LeadingBlanks(text, length);
        // Empty and blank lines have nothing to align, but quoting marks them too.
        if (type != ALIGN_QUOTE && (length == 0 || lead == length)) continue;
        int remove = 0;
        const char* insert = "";
        int insertLength = 0;
        if (type == ALIGN_LEFT) {
            if (lead == 0) continue;
            remove = lead;
        } else if (type == ALIGN_QUOTE) {
            insert = quote;
            insertLength = int(strlen(quote));
        } else {
            // Centring and right alignment apply only to lines that fit in one row.
            if (rows != 1) continue;
            // g is the column where the text starts and e the one behind its end, so e - g is its
            // width without the old indent.
            int g = ColumnAfter(doc, text, lead);
            int e = ColumnAfter(doc, text, length);
            int indent;
            if (type == ALIGN_RIGHT) {
                if (e >= w - 1) continue;
                // With w 80, g 4 and e 24 the indent is 80 + 4 - 24 - 1 = 59, and the 20 columns
                // of text end at column 79. The test above skips lines that already reach that
                // far.
                indent = w + g - e - 1;
            } else {
                // With the same figures the indent is 60 / 2 = 30. Repeating the command gives g
                // 30 and e 50, again 30, so the line stays put.
                indent = (w + g - e) / 2;
            }
            // Text wider than w would need a negative indent; the line is left as it is.
            if (indent < 0) continue;
            if (indent >= w) {
                LOG_ERROR("%d %d %d %d", indent, w, e, g);
                continue;
            }
            remove = lead;
            insert = blanks;
            insertLength = indent;
        }
        // Row count and flags are taken before the edit, because RedrawAfterEdit is given the old
        // values.
        int32_t oldRows = doc->RowCount;
        uint16_t oldFlags = ri.Line->Flags;
        doc->UndoContinue = changedOne ? 1 : 0;
        int32_t savedRow = doc->CursorRow;
        // The cursor row is lent to the edit and its redraw and put back afterwards, also when the
        // edit fails.
        doc->CursorRow = row;
        int ok = ReplaceInLine(doc, row, 0, remove, insert, insertLength, -1);
        if (ok) RedrawAfterEdit(doc, oldRows, oldFlags);
        doc->CursorRow = savedRow;
        if (!ok) break;
        changedOne = true;
    }
    doc->UndoContinue = 0;
    // Many edits count as one change; without any edit the count stays as it was.
    if (doc->ChangeCount != changes) doc->ChangeCount = int16_t(changes + 1);
    // Without a selection the cursor moves to the next line, so repeating the key works down the
    // text. On the last line the limit below keeps it there.
    int32_t target = hadSelection ? cursorLine : cursorLine + 1;
    int32_t lines = RowToLine(doc, doc->RowCount - 1) + 1;
    if (target >= lines) target = lines - 1;
    GotoLineColumn(doc, target, 0, CURSOR_FLAGS);
    doc->CursorColumn = -1;
}

}  // namespace

// Gives the rows as startRow up to but not including endRow, empty when there is no cursor row. It
// ends the selection through FormatLines, so a caller that needs SelectState must read it before.
void FormatRowRange(Document* doc, int32_t* startRow, int32_t* endRow)
{
    int32_t first, last;
    bool hadSelection;
    if (!FormatLines(doc, &first, &last, &hadSelection)) {
        *startRow = *endRow = doc->CursorRow;
        return;
    }
    *startRow = LineToRow(doc, first);
    // There may be no line after the last one; the range then runs to the end of the document.
    int32_t after = LineToRow(doc, last + 1);
    *endRow = after >= 0 ? after : doc->RowCount;
}

void FormatCenter(Document* doc) { FormatAlign(doc, ALIGN_CENTER); }
void FormatLeft(Document* doc) { FormatAlign(doc, ALIGN_LEFT); }
void FormatRight(Document* doc) { FormatAlign(doc, ALIGN_RIGHT); }
void FormatQuotationMarks(Document* doc) { FormatAlign(doc, ALIGN_QUOTE); }

void FormatCr(Document* doc)
{
    if (!CanFormat(doc)) return;
    LongRun run;
    // Must come before FormatRowRange, which clears the selection tested here.
    if (doc->SelectState) run.Begin(doc);
    int32_t startRow, endRow;
    FormatRowRange(doc, &startRow, &endRow);
    int16_t changes = doc->ChangeCount;
    bool changedOne = false, stop = false;
    int since = 0;
    char blanks[256];
    memset(blanks, ' ', sizeof blanks);
    // The end is followed as a line number, since splitting shifts the rows; -1 stands for the end
    // of the document.
    int32_t endLine = endRow < doc->RowCount ? RowToLine(doc, endRow) : -1;
    // The last row is left out: a line starting there has one row and nothing to split.
    for (int32_t r = startRow; r < endRow && r < doc->RowCount - 1 && !stop;) {
        if (SwapErrorPending) break;
        if (++since > POLL_EVERY) {
            since = 0;
            if (IsEscapePressed()) {
                SetStatusMessageF("%s", STOPPED);
                break;
            }
        }
        RowInfo ri;
        if (!GetRowInfo(doc, r, 1, &ri, nullptr) || !ri.Text) break;
        int rows = LineRows(ri.Line);
        if (rows <= 1) {
            r++;
            continue;
        }
        const char* text = LineText(ri.Line);
        int length = LineLength(ri.Line);
        if (IsQuoteOrHeaderLine(doc, text, length, 1)) {
            r += rows;
            continue;
        }
        int h = GetLineHangingIndent(doc, text, length);
        // The indent is taken from blanks, which holds 256 bytes.
        if (h > 255) h = 255;
        int32_t line = ri.LineNumber;
        uint16_t kind = uint16_t(ReturnLineEnd(doc) | (ri.Line->Flags & LINE_IN_COMMENT));
        // Splits from the last row boundary upwards, so the rows still to be split keep their
        // numbers. Each split also leaves its new piece at line + 1: with 3 rows, first the third
        // row's text lands there, then the second's.
        for (int k = rows - 2; k >= 0; k--) {
            RowInfo at;
            if (!GetRowInfo(doc, r + k, 1, &at, nullptr) || !at.Text) {
                stop = true;
                break;
            }
            doc->CursorRow = r + k;
            doc->CursorByte = int16_t(at.Length);
            // The upper part gets the document's line end and the comment mark the line had at the
            // start; its other flags are kept.
            uint16_t flags = uint16_t((at.Line->Flags & ~(LINE_END_MASK | LINE_IN_COMMENT)) | kind);
            doc->UndoContinue = changedOne ? 1 : 0;
            if (!SplitLineAtCursor(doc, &at, flags)) {
                stop = true;
                break;
            }
            changedOne = true;
            // Each split adds a line ahead of the end of the range.
            if (endLine >= 0) endLine++;
            if (h > 0) {
                // The hanging indent is a second edit and must undo together with its split.
                doc->UndoContinue = 1;
                int32_t next = LineToRow(doc, line + 1);
                if (next < 0 || !ReplaceInLine(doc, next, 0, 0, blanks, h, -1)) {
                    stop = true;
                    break;
                }
            }
        }
        int32_t after = LineToRow(doc, line + rows);
        if (after < 0) break;
        endRow = endLine >= 0 ? LineToRow(doc, endLine) : doc->RowCount;
        r = after;
    }
    doc->UndoContinue = 0;
    if (changedOne) {
        doc->ChangeCount = int16_t(changes + 1);
        InvalidateDocument(doc);
    }
    // Leaves the cursor at the first line behind the range, or on the last row when the range ran
    // to the end.
    int32_t target = endLine >= 0 ? LineToRow(doc, endLine) : doc->RowCount - 1;
    if (target >= 0) doc->CursorRow = target;
    doc->CursorByte = 0;
    doc->CursorColumn = -1;
    run.End();
}

void FormatDelCr(Document* doc)
{
    if (!CanFormat(doc)) return;
    int32_t startRow, endRow;
    if (doc->SelectState) {
        FormatRowRange(doc, &startRow, &endRow);
        if (endRow >= doc->RowCount) endRow = doc->RowCount - 1;
    } else {
        // Without a selection the whole document is worked on from its end, so it must be
        // completely loaded; otherwise nothing is changed.
        if (!LoadUpToRow(doc, -1) || !doc->FullyLoaded) return;
        startRow = 0;
        endRow = doc->RowCount - 1;
    }
    LongRun run;
    run.Begin(doc);
    int width = doc->MailText && doc->FormatWidth < doc->Width ? doc->FormatWidth : doc->Width;
    // The length in bytes the previous line needs to count as a full line. A width of 80 gives 76,
    // and 70 with an article format and an RIndent of 6; narrow widths stop at 16.
    int threshold = width - (doc->ArticleFormat ? doc->RIndent : 0) - 4;
    if (threshold < 16) threshold = 16;
    int16_t changes = doc->ChangeCount;
    bool changedOne = false;
    int since = 0;
    int32_t span = endRow - startRow;
    static char current[MAX_LINE_LENGTH + 8], previous[MAX_LINE_LENGTH + 8];
    // Working upwards lets a paragraph gather: of lines A, B and C, C joins B first, then the
    // result joins A, provided the tests pass each time.
    for (int32_t r = endRow; r > startRow;) {
        if (SwapErrorPending) break;
        if (++since > POLL_EVERY) {
            since = 0;
            // Widened to 64 bits so that the product cannot overflow in a long document.
            if (span > 100) ShowStatusMessageF("%d%%", int(int64_t(endRow - r) * 100 / span));
            if (IsEscapePressed()) {
                SetStatusMessageF("%s", STOPPED);
                break;
            }
            CompactBlocks(doc);
        }
        RowInfo ri;
        if (!GetRowInfo(doc, r, 1, &ri, nullptr) || !ri.Text) break;
        // Only the first row of a line has a previous line before it, so a row further down jumps
        // to its line's start.
        if (ri.RowInLine != 0) {
            r = LineStartRow(doc, r);
            continue;
        }
        RowInfo before;
        if (!GetRowInfo(doc, r - 1, 1, &before, nullptr) || !before.Text) break;
        int length = LineLength(ri.Line);
        int prevLength = LineLength(before.Line);
        memcpy(current, LineText(ri.Line), size_t(length));
        memcpy(previous, LineText(before.Line), size_t(prevLength));
        // The previous line must fit in one row. The current one may wrap, as it does once several
        // lines have been joined.
        bool prevSingle = before.RowInLine == 0 && LineRows(before.Line) == 1;
        int32_t prevRow = r - 1;
        r--;  // the row before is examined next, joined or not
        // An empty line separates paragraphs and is not joined.
        if (length == 0) continue;
        const uint8_t* text = reinterpret_cast<const uint8_t*>(current);
        bool indented = doc->ArticleFormat && length >= 2 && text[0] == ' ' && text[1] == ' ';
        if (!indented) {
            // A leading blank marks the start of a paragraph, and a double blank keeps the line's
            // layout; neither line is pulled up.
            if (LeadingBlanks(text, length) > 0 || HasDoubleBlank(current, length)) continue;
        }
        if (IsQuoteOrHeaderLine(doc, current, length, 1)) continue;
        if (!prevSingle || IsQuoteOrHeaderLine(doc, previous, prevLength, 1)) continue;
        bool prevDouble = HasDoubleBlank(previous, prevLength);
        if (indented) {
            bool prevIndented = prevLength >= 2 && previous[0] == ' ' && previous[1] == ' ';
            // An indented line is kept apart only when the previous line has no two-blank start,
            // no hanging indent, and a double blank inside.
            if (!prevIndented && GetLineHangingIndent(doc, previous, prevLength) == 0 && prevDouble) continue;
        } else if (prevDouble) {
            continue;
        }
        // The join puts in no space, so "the" and "cat" would run together as one word.
        if (IsAsciiAlnum(text[0]) && EndsInAlnum(previous, prevLength)) continue;
        if (prevLength < threshold) continue;
        doc->CursorRow = prevRow;
        doc->CursorByte = 0;
        int blanks = 0;
        // The indent belonged to the separate line and would leave a gap in the middle of the
        // joined one.
        if (indented)
            while (blanks < length && text[blanks] == ' ') blanks++;
        if (prevLength + length - blanks > MAX_LINE_LENGTH) continue;
        doc->UndoContinue = changedOne ? 1 : 0;
        if (blanks) {
            if (!ReplaceInLine(doc, prevRow + 1, 0, blanks, "", 0, -1)) break;
            changedOne = true;
            // The blanks went as an edit of their own, so the join has to continue the same undo
            // step even when it is the first pair.
            doc->UndoContinue = 1;
        }
        RowInfo pair[2];
        // Both rows are fetched again, since removing the blanks may have made the earlier row
        // information stale.
        if (!GetRowInfo(doc, prevRow, 2, pair, nullptr) || !pair[0].Text || !pair[1].Text) break;
        if (!JoinWithNextLine(doc, pair)) break;
        changedOne = true;
    }
    doc->UndoContinue = 0;
    if (changedOne) doc->ChangeCount = int16_t(changes + 1);
    // The joined line may wrap differently, so the cursor is set to the first row of its line.
    int32_t first = LineStartRow(doc, doc->CursorRow);
    if (first >= 0) doc->CursorRow = first;
    doc->CursorByte = 0;
    doc->CursorColumn = -1;
    InvalidateDocument(doc);
    run.End();
    CompactBlocks(doc);
}
