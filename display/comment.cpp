// Comment states across lines.  Every line of a C (Language 1) or Pascal
// (9) document records in its flags whether it begins inside a block
// comment: 0x10 inside '/*' or '(*', 0x40 inside a Pascal '{'.  Edits only
// widen the document's stale range (CommentDirtyFirst..CommentDirtyLast,
// first -1 = nothing stale, last -1 = to the end); the painter rescans the
// view and a little around it before each paint, the frame's idle timer
// rescans the rest.  The first line always begins outside a comment.
#include "display/comment.h"

#include "common/wstr.h"
#include "editing/services.h"
#include "search/services.h"
#include "textstore/edit.h"
#include "textstore/loader.h"
#include "textstore/rows.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"

[[maybe_unused]] static const char Version[] = "@(#)comment.cpp version=1";

inline constexpr uint16_t COMMENT_BITS = LINE_IN_COMMENT | LINE_IN_BRACE_COMMENT;
// The rescan polls Esc when more lines than this have passed since the last poll.
inline constexpr int ESCAPE_POLL_LINES = 5000;

static bool Tracked(const Document* doc)
{
    return !(GetVjModeMask() & 1) && (doc->Language == 1 || doc->Language == 9);
}

int CommentEndState(const Document* doc, const char* text, int length, int state)
{
    auto step = [&](int i) { return IsLeadByte(uint8_t(text[i])) && i + 1 < length ? 2 : 1; };
    auto at = [&](int i, char a, char b) { return i + 1 < length && text[i] == a && text[i + 1] == b; };
    if (doc->Language == 1) {
        for (int i = 0; i < length;) {
            if (state) {
                if (at(i, '*', '/')) {
                    state = 0;
                    i += 2;
                } else {
                    i += step(i);
                }
            } else if (text[i] == '"' || text[i] == '\'') {
                char quote = text[i++];
                while (i < length && text[i] != quote) i += text[i] == '\\' ? 2 : step(i);
                ++i;
            } else if (at(i, '/', '*')) {
                state = LINE_IN_COMMENT;
                i += 2;
            } else if (at(i, '/', '/')) {
                break;
            } else if (at(i, '*', '/')) {
                i += 2;
            } else {
                i += step(i);
            }
        }
        return state;
    }
    if (doc->Language == 9) {
        for (int i = 0; i < length;) {
            if (state == LINE_IN_COMMENT) {
                if (at(i, '*', ')')) state = 0, i += 2;
                else i += step(i);
            } else if (state == LINE_IN_BRACE_COMMENT) {
                if (text[i] == '}') state = 0;
                i += step(i);
            } else if (at(i, '/', '/')) {
                break;
            } else if (at(i, '(', '*')) {
                state = LINE_IN_COMMENT;
                i += 2;
            } else if (text[i] == '{') {
                state = LINE_IN_BRACE_COMMENT;
                ++i;
            } else if (at(i, '*', ')')) {
                i += 2;
            } else if (text[i] == '\'') {
                ++i;
                while (i < length && text[i] != '\'') i += step(i);
                ++i;
            } else {
                i += step(i);
            }
        }
        return state;
    }
    return state;
}

void LoadAllForCommentState(Document* doc)
{
    if (!doc || !Tracked(doc) || doc->FullyLoaded) return;
    LoadUpToRow(doc, -1);
}

int UpdateCommentState(Document* doc, int32_t firstRow, int32_t endRow)
{
    if (!Tracked(doc) || doc->CommentDirtyFirst == -1 || doc->LoadedBytes >= COMMENT_TRACKING_LIMIT) return 0;
    if (doc->RowCount <= 0) return 0;
    bool full = firstRow == -1 && endRow == -1;
    int32_t lastRow = doc->RowCount - 1;
    int32_t startRow, stopRow;
    int margin;
    if (full) {
        startRow = doc->CommentDirtyFirst;
        stopRow = uint32_t(doc->CommentDirtyLast) > uint32_t(lastRow) ? lastRow : doc->CommentDirtyLast;
        margin = 10;
    } else {
        startRow = doc->CommentDirtyFirst < firstRow ? doc->CommentDirtyFirst : firstRow;
        stopRow = endRow < lastRow ? endRow : lastRow;
        margin = 2;
    }
    if (startRow < 0) startRow = 0;
    if (startRow > lastRow) startRow = lastRow;
    if (stopRow < startRow) stopRow = startRow;
    int32_t startLine = RowToLine(doc, startRow);
    if (startLine > 0) --startLine;
    int32_t endLine = RowToLine(doc, stopRow) + margin;

    LineIter it;
    LineRecord* r = LineIterBegin(doc, startLine, &it);
    int state = startLine == 0 || !r ? 0 : r->Flags & COMMENT_BITS;
    bool changed = false;
    bool complete = false;  // the scan reached a line from which all is known right
    int32_t line = startLine, stopLine = startLine;
    int counter = 0;
    for (; r; r = LineIterNext(&it), ++line) {
        stopLine = line;
        if (counter > ESCAPE_POLL_LINES) {
            if (IsEscapePressed()) break;
            counter = 0;
        }
        ++counter;
        if (SwapErrorPending || SwapSpaceWarning) break;
        // The exact bits: a line stored in one comment kind but really in
        // the other is corrected too.
        bool agree = (r->Flags & COMMENT_BITS) == state;
        if (!agree) {
            ClearLineFlags(doc, r, COMMENT_BITS);
            if (state) SetLineFlags(doc, r, uint16_t(state));
            changed = true;
        }
        if (line > endLine && (!full || agree)) {
            complete = true;
            break;
        }
        state = CommentEndState(doc, LineText(r), LineLength(r), state);
    }
    // Running out of lines is the end only when the document is all read.
    if (!r && doc->FullyLoaded) complete = true;

    int32_t stopLineRow = LineToRow(doc, stopLine);
    if (full) {
        if (complete) {
            doc->CommentDirtyFirst = -1;
            doc->CommentDirtyLast = 0;
        } else {
            // Stopped early: what was not reached stays stale.
            doc->CommentDirtyFirst = stopLineRow;
        }
        return changed ? 1 : 0;
    }
    doc->CommentDirtyFirst = stopLineRow;
    if (uint32_t(endRow) > uint32_t(doc->CommentDirtyLast)) doc->CommentDirtyLast = endRow;
    if (changed && doc->ColorComment && doc->TopRow + doc->ScreenHeight >= firstRow) {
        InvalidateDocument(doc);
        return 1;
    }
    return 0;
}
