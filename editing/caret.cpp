// Caret, scroll bars and redraw requests.
#include "editing/caret.h"

#include "textstore/document.h"
#include "textstore/settings.h"
#include "textstore/textpool.h"

// Stand-in: no ruler or window status line yet, so the header is empty.
void UpdateTextTopOffset(Document* doc)
{
    if (doc) doc->HeaderHeight = 0;
}

// Stand-in: no edit windows to paint yet.
void InvalidateDocument(Document*) {}

// Stand-in: no edit windows to paint yet.
void RedrawCursorLine(Document*) {}

// Stand-in: no edit windows to paint yet.
void RedrawFromCursorLine(Document*) {}

int CollectMarkedLinesForHistory(Document* doc, int32_t* marks, int n)
{
    for (int i = 0; i < n; i++) marks[i] = -1;
    if (!doc || !doc->BlockTable) return 0;
    if (uint32_t(DocumentByteSize(doc)) > uint32_t(CommonSettings.MarkSaveSize) * 1024) return 0;
    int count = 0;
    int32_t line = 0;
    for (int b = 0; b < doc->BlockCount && count < n; b++) {
        BlockEntry* e = &doc->BlockTable[b];
        TextBlock* block = TouchBlock(doc, e);
        if (!block) break;
        const LineRecord* r = FirstLineRecord(block);
        for (unsigned k = 0; k < EntryLines(*e) && count < n; k++, r = NextLineRecord(r), line++)
            if (r->Flags & LINE_MARKED) marks[count++] = line;
    }
    return count;
}

// Stand-in: there are no document windows to lay out yet.
void LayoutDocumentWindow(Document*) {}
