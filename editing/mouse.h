// Mouse editing: the document's mouse pointer (what the other Parts call).
#pragma once

#include "textstore/document.h"
#include "editing/services.h"

void HideMousePointer();
// 0 while the pointer is hidden for typing.
int IsMousePointerShown();
// 1 while the mouse has the capture of a document window.
int IsMouseDragging();
// A key during a drag (Esc, 'C', 'M'); 0 when no drag takes it.
int MouseDragKey(unsigned key);
// Mouse messages of a document window.
void DocumentMouseInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The document windows' mouse cursors; 0 on failure.
int LoadEditCursors();
void FreeEditCursors();

// 1 while a text drag is in progress.
int IsTextDragActive();
