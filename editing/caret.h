// Caret, scroll bars and redraw requests of document windows.
#pragma once

struct Document;

// Recomputes HeaderHeight: the pixels above the text rows.
void UpdateTextTopOffset(Document* doc);

// Redraw requests of both panes of a document.
void InvalidateDocument(Document* doc);
void RedrawCursorLine(Document* doc);
void RedrawFromCursorLine(Document* doc);
