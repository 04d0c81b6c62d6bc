// Text compare: the current document against the one active before it,
// line by line from both cursors, stopping at the first difference.  With
// the [Mode] setting CompareSp2 runs of blanks (tabs count as blanks)
// compare equal whatever their length.
#include "search/services.h"

#include <cstring>

#include "display/services.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/services.h"
#include "search/searchengine.h"
#include "shell/wincmds.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"

// Walks two documents in step, one line record from each per pass, until a pair differs, a
// document ends, or Escape or a swap problem stops the walk. TextCompare runs the loop and hands
// each pair to one of two byte comparers, which answer with the place of the first mismatch.
// Unless the walk was stopped, both cursors then move to that place and the status line tells the
// result. Lines are paired purely by their distance from the starting cursors, so one inserted
// line makes the lines after it compare out of step.
[[maybe_unused]] static const char Version[] = "@(#)compare.cpp version=2";

static constexpr int COMPARE_POLL_COUNT = 500;

// The first difference of two lines with blank runs folded: the column in
// each; false when they come out equal.
static bool DifferFolded(char* a, int na, char* b, int nb, int* ca, int* cb)
{
    for (int k = 0; k < na; k++)
        if (a[k] == '\t') a[k] = ' ';
    for (int k = 0; k < nb; k++)
        if (b[k] == '\t') b[k] = ' ';
    int i = 0, j = 0;
    for (;;) {
        // Both sides must be at a blank for a run to fold: "a  b" and "a b" go on from columns 3
        // and 2 and come out equal, but "ab " against "ab" differs at column 2.
        if (i < na && j < nb && a[i] == ' ' && b[j] == ' ') {
            while (i < na && a[i] == ' ') i++;
            while (j < nb && b[j] == ' ') j++;
            continue;
        }
        if (i >= na && j >= nb) return false;
        if (i >= na || j >= nb || a[i] != b[j]) {
            *ca = i;
            *cb = j;
            return true;
        }
        i++;
        j++;
    }
}

// The first difference of two lines byte for byte; false when equal.
static bool Differ(const char* a, int na, const char* b, int nb, int* column)
{
    if (na == nb && std::memcmp(a, b, size_t(na)) == 0) return false;
    // When one line is the start of the other, the column is the shorter length: "abc" against
    // "abcd" gives 3.
    int n = na < nb ? na : nb;
    int k = 0;
    while (k < n && a[k] == b[k]) k++;
    *column = k;
    return true;
}

void TextCompare(Document* doc)
{
    int16_t previous = -1;
    FindRecentDocumentSlots(&previous, nullptr);
    if (!doc || previous < 0 || &DocumentTable[previous] == doc) return;
    Document* other = &DocumentTable[previous];
    char* bufferA = TakeScratchBuffer();
    char* bufferB = TakeScratchBuffer();
    if (!bufferA || !bufferB) {
        BeepUnlessMuted();
        if (bufferA) ReleaseScratchBuffer(bufferA);
        if (bufferB) ReleaseScratchBuffer(bufferB);
        return;
    }
    for (Document* d : {doc, other})
        if (d->SelectState == 1 || d->SelectState == 3 || d->SelectState == 5) CancelSelection(d);
    int32_t lineA = RowToLine(doc, doc->CursorRow), lineB = RowToLine(other, other->CursorRow);
    int columnA = 0, columnB = 0;
    bool bothEnded = false, differ = false, stopped = false, waiting = false;
    int imeWasOpen = -1;
    LineIter itA, itB;
    LineRecord* a = LineIterBegin(doc, lineA, &itA);
    LineRecord* b = LineIterBegin(other, lineB, &itB);
    int count = 0;
    for (;; a = LineIterNext(&itA), b = LineIterNext(&itB), lineA++, lineB++) {
        // Tested before the records are, so that a swap problem is not taken for the end of a
        // document or for a difference.
        if (SwapSpaceWarning || SwapErrorPending) {
            stopped = true;
            break;
        }
        // The count is tested before it is raised, so the first poll comes on pass 502; a shorter
        // compare never changes the pointer or the IME.
        if (count++ > COMPARE_POLL_COUNT) {
            count = 0;
            if (!waiting) {
                waiting = true;
                ShowMousePointer(1);
                SetCursor(LoadCursor(0, IDC_WAIT));
                imeWasOpen = SetDocumentImeOpen(doc, 0);
            }
            if (IsEscapePressed()) {
                SetStatusMessageF("%s", "中止しました");
                stopped = true;
                break;
            }
            char number[16];
            FormatLineNumber(doc, lineA, number);
            ShowStatusMessageF("(%s行)", number);
        }
        if (!a || !b) {
            bothEnded = !a && !b;
            if (lineA > 0) lineA--;
            if (lineB > 0) lineB--;
            columnA = columnB = 0;
            break;
        }
        int na = LineLength(a), nb = LineLength(b);
        if (CommonSettings.CompareSp2) {
            std::memcpy(bufferA, LineText(a), size_t(na));
            std::memcpy(bufferB, LineText(b), size_t(nb));
            if (DifferFolded(bufferA, na, bufferB, nb, &columnA, &columnB)) {
                differ = true;
                break;
            }
        } else if (Differ(LineText(a), na, LineText(b), nb, &columnA)) {
            columnB = columnA;
            differ = true;
            break;
        }
    }
    if (!stopped) {
        GotoLineColumn(doc, lineA, columnA, 0x8002);
        UpdateCaret(doc, nullptr);
        // Behind a maximised window the reference window's own size is
        // not what it will show: it is placed as the current window is.
        bool zoomed = doc->Window && IsZoomed(doc->Window);
        uint16_t height = other->ScreenHeight, partial = other->ScreenRowsPartial;
        if (zoomed) {
            other->ScreenHeight = doc->ScreenHeight;
            other->ScreenRowsPartial = doc->ScreenRowsPartial;
        }
        GotoLineColumn(other, lineB, columnB, 0x8002);
        UpdateCaret(other, nullptr);
        if (zoomed) {
            other->ScreenHeight = height;
            other->ScreenRowsPartial = partial;
        }
        SetStatusMessageF("%s", bothEnded && !differ ? "違いは見つかりません" : "違いがありました");
    }
    ReleaseScratchBuffer(bufferB);
    ReleaseScratchBuffer(bufferA);
    // imeWasOpen is still -1 if no poll came, and only a positive answer from closing the IME
    // opens it again.
    if (waiting) {
        SetDocumentMouseCursor(doc);
        if (imeWasOpen > 0) SetDocumentImeOpen(doc, 1);
    }
}
