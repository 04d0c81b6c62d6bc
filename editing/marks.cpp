// Marks and changed-line marks: setting, clearing and searching the mark
// and the two changed marks of lines, and the line-number and visible
// control-character texts of lists.
#include "editing/marks.h"

#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/commands.h"
#include "editing/jump.h"
#include "search/services.h"
#include "textstore/edit.h"
#include "textstore/loader.h"
#include "textstore/rows.h"
#include "textstore/swapfile.h"
#include "textstore/textpool.h"
#include "win.h"

// Sets, clears and finds flag bits on logical lines, and prepares number and control-character
// texts for lists. The single-line commands go through ChangeCursorMark and the searches through
// SearchLineFlag, which differ only in mask and direction. Walks over many lines load the text
// they need first, stop on a swap-file error or Esc, and put back the mouse pointer and the input
// method state they changed.
[[maybe_unused]] static const char Version[] = "@(#)marks.cpp version=2";

static char NumberText[16];

const char* FormatRowNumber(Document* doc, int32_t row, char* buffer)
{
    char* out = buffer ? buffer : NumberText;
    if (!doc || row < 0) {
        strcpy(out, "     ");
        return out;
    }
    long number = row + 1L;
    // With LineScr the display rows are numbered, otherwise the logical lines. If rows 4 and 5
    // both show line index 3, both give "    4".
    if (!doc->LineScr) {
        int32_t line = RowToLine(doc, row);
        number = line + 1L;
    }
    snprintf(out, 16, "%5ld", number);
    return out;
}

void MakeControlCharsVisible(char* text, int count)
{
    if (!text) return;
    for (int i = 0; i < count; i++) {
        uint8_t c = uint8_t(text[i]);
        // The escape byte and the byte behind it are blanked together, so the text keeps its
        // length. At the very end there is no second byte, and the escape stays as it is.
        if (c == 0xFF && DoubleByteMode() && i + 1 < count) {
            text[i] = ' ';
            text[++i] = ' ';
        } else if (IsLeadByte(c) && i + 1 < count) {
            // The second byte is skipped untested, as changing it would break the character.
            i++;
        } else if (c == '\t') {
            text[i] = ' ';
        } else if (c < 0x20) {
            // 0x1B becomes "[", for example. The tab must be tested before this, or it would turn
            // into "I".
            text[i] = char(c + 0x40);
        }
    }
}

// ---------------------------------------------------------------------------
// The mark of the cursor line

enum MarkChange { MARK_SET, MARK_CLEAR, MARK_TOGGLE };

// The mark belongs to the logical line, so it makes no difference on which row of a wrapped line
// the cursor stands.
static void ChangeCursorMark(Document* doc, MarkChange change)
{
    if (!doc) return;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Line) return;
    switch (change) {
    case MARK_SET: SetLineFlags(doc, ri.Line, LINE_MARKED); break;
    case MARK_CLEAR: ClearLineFlags(doc, ri.Line, LINE_MARKED); break;
    case MARK_TOGGLE: ToggleLineFlags(doc, ri.Line, LINE_MARKED); break;
    }
    RedrawCursorLine(doc);
}

void MarkSet(Document* doc) { ChangeCursorMark(doc, MARK_SET); }
void MarkReset(Document* doc) { ChangeCursorMark(doc, MARK_CLEAR); }
void MarkToggle(Document* doc) { ChangeCursorMark(doc, MARK_TOGGLE); }

// Clears the bits of mask on every line; Esc stops the walk.
static void ClearLineFlagAll(Document* doc, uint16_t mask)
{
    if (!doc) return;
    ShowMousePointer(1);
    SetCursor(LoadCursor(0, IDC_WAIT));
    int imeWasOpen = SetDocumentImeOpen(doc, 0);
    // Row -1 asks for the whole text; lines not yet loaded would otherwise be missed by the walk.
    LoadUpToRow(doc, -1);
    LineIter it;
    int sincePoll = 0;
    for (LineRecord* r = LineIterBegin(doc, 0, &it); r; r = LineIterNext(&it)) {
        if (SwapErrorPending) break;
        // The keyboard is asked only once in about 500 lines to keep the walk fast. Lines cleared
        // before Esc stay cleared.
        if (++sincePoll > 500) {
            sincePoll = 0;
            if (IsEscapePressed()) {
                SetStatusMessageF("%s", "中止しました");
                break;
            }
        }
        if (r->Flags & mask) ClearLineFlags(doc, r, mask);
    }
    SetDocumentMouseCursor(doc);
    if (imeWasOpen) SetDocumentImeOpen(doc, 1);
    InvalidateDocument(doc);
}

void MarkResetAll(Document* doc) { ClearLineFlagAll(doc, LINE_MARKED); }

void ModifyResetAll(Document* doc)
{
    if (!doc) return;
    ResetModifyMarks(doc);
    InvalidateDocument(doc);
}

// ---------------------------------------------------------------------------
// Searching flagged lines

static void ReportFlagNotFound(uint16_t mask, bool down)
{
    SetStatusMessageF("%s%s", mask == LINE_MARKED ? "マークが見つかりません" : "変更行マークが見つかりません",
                      down ? "↓" : "↑");
}

// The nearest line after (down) or before the cursor line that carries a
// bit of mask; the cursor goes to its start as a jump.
static void SearchLineFlag(Document* doc, uint16_t mask, bool down)
{
    if (!doc) return;
    // Cleared before anything can return, so that an early exit does not leave the result of an
    // older search.
    SetSearchFound(0);
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Line) return;
    int32_t line = ri.LineNumber;
    if (down) LoadUpToRow(doc, -1);
    int imeWasOpen = 0;
    bool waiting = false;
    int sinceCheck = 0;
    bool found = false;
    bool stopped = false;
    LineIter it;
    LineRecord* r = nullptr;
    if (down) {
        r = LineIterBegin(doc, line, &it);
        // One step past the cursor line, so that repeating the command goes on to the next flagged
        // line instead of finding the same one.
        if (r) r = LineIterNext(&it);
    } else {
        r = line > 0 ? LineIterBeginBack(doc, line - 1, &it) : nullptr;
    }
    // Counts along with r, since the line number for the jump and the messages is taken from here;
    // both must step together.
    int32_t at = down ? line + 1 : line - 1;
    for (; r; r = down ? LineIterNext(&it) : LineIterPrev(&it), at += down ? 1 : -1) {
        if (SwapErrorPending) {
            stopped = true;
            break;
        }
        if (++sinceCheck >= 200) {
            sinceCheck = 0;
            // Wait pointer and input method are touched only after 200 lines, so a short search
            // does not flicker. The end of the function restores them under the same condition.
            if (!waiting) {
                waiting = true;
                SetCursor(LoadCursor(0, IDC_WAIT));
                imeWasOpen = SetDocumentImeOpen(doc, 0);
            }
            if (IsEscapePressed()) {
                char number[16];
                FormatLineNumber(doc, at, number);
                SetStatusMessageF("%s(%s行)", "検索中止", number);
                stopped = true;
                break;
            }
            ShowSearchProgress(doc, at);
        }
        // One matching bit is enough, so the Modify2 searches stop at lines with either of their
        // two flags.
        if (r->Flags & mask) {
            found = true;
            break;
        }
    }
    if (found) {
        SetStatusMessageF(nullptr);
        GotoLineColumn(doc, at, 0, 0x0002);
        SetSearchFound(1);
    } else if (!stopped) {
        // After Esc or a swap error the rest was not searched, so "not found" would be untrue.
        ReportFlagNotFound(mask, down);
    }
    if (waiting) {
        SetDocumentMouseCursor(doc);
        if (imeWasOpen) SetDocumentImeOpen(doc, 1);
    }
}

void MarkSearchDown(Document* doc) { SearchLineFlag(doc, LINE_MARKED, true); }
void MarkSearchUp(Document* doc) { SearchLineFlag(doc, LINE_MARKED, false); }
void ModifySearchDown(Document* doc) { SearchLineFlag(doc, LINE_CHANGED, true); }
void ModifySearchUp(Document* doc) { SearchLineFlag(doc, LINE_CHANGED, false); }
void Modify2SearchDown(Document* doc) { SearchLineFlag(doc, LINE_CHANGED | LINE_CHANGED_SAVED, true); }
void Modify2SearchUp(Document* doc) { SearchLineFlag(doc, LINE_CHANGED | LINE_CHANGED_SAVED, false); }
