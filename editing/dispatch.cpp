// The input dispatcher.  Stand-in: there are no document windows to take
// the active document from yet.
#include "editing/dispatch.h"

// Stand-in: no document window is ever active yet.
Document* MakeActiveDocumentCurrent() { return nullptr; }
