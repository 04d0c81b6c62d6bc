// Caret, scroll bars and redraw requests of document windows.
#pragma once

struct Document;

// Recomputes HeaderHeight: the pixels above the text rows.
void UpdateTextTopOffset(Document* doc);
