// Mouse editing.  Stand-in: the pointer shapes and the hidden pointer come
// with mouse editing.
#include "editing/mouse.h"

// Stand-in: does not set the document's pointer shape yet.
void SetDocumentMouseCursor(Document*) {}

// Stand-in: does not show a pointer hidden while typing yet.
void ShowMousePointer() {}

// Stand-in: there is no text drag yet.
int IsTextDragActive() { return 0; }
