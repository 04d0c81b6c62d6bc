// Caret, scroll bars and redraw requests of document windows.
#pragma once

#include <cstdint>

struct Document;

// Recomputes HeaderHeight: the pixels above the text rows.
void UpdateTextTopOffset(Document* doc);

// Redraw requests of both panes of a document.
void InvalidateDocument(Document* doc);
void RedrawCursorLine(Document* doc);
void RedrawFromCursorLine(Document* doc);

// The marked lines of a document for its file-history entry: at most n in
// ascending order, ended by -1; none for documents above MarkSaveSize KB.
int CollectMarkedLinesForHistory(Document* doc, int32_t* marks, int n);

// Places the document window's parts after a change of its layout.
void LayoutDocumentWindow(Document* doc);
