// Mouse editing.  Stand-in: the pointer shapes and the hidden pointer come
// with mouse editing.
#include "editing/mouse.h"

[[maybe_unused]] static const char Version[] = "@(#)mouse.cpp version=1";

// Stand-in: does not set the document's pointer shape yet.
void SetDocumentMouseCursor(Document*) {}

// Stand-in: does not show a pointer hidden while typing yet.
void ShowMousePointer(int) {}

// Stand-in: there is no text drag yet.
int IsTextDragActive() { return 0; }

// Stand-in: does not hide the pointer while typing yet.
void HideMousePointer() {}
// Stand-in: the pointer is never hidden yet.
int IsMousePointerShown() { return 1; }
// Stand-in: there is no mouse drag yet.
int IsMouseDragging() { return 0; }
// Stand-in: there is no mouse drag to take keys yet.
int MouseDragKey(unsigned) { return 0; }
// Stand-in: clicks and drags do not place the cursor or select yet.
void DocumentMouseInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DefMDIChildProc(window, message, wParam, lParam);
}
// Stand-in: the document windows use the arrow cursor until mouse editing exists.
int LoadEditCursors() { return 1; }
// Stand-in: there are no cursors of its own to free yet.
void FreeEditCursors() {}
