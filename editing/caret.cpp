// Caret, scroll bars and redraw requests.
#include "editing/caret.h"

#include "textstore/document.h"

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
