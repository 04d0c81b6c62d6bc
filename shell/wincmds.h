// Window commands: the command handlers.
#pragma once

#include "textstore/document.h"
#include "shell/services.h"

// What the frame and the document windows ask of the window commands.
// 1 = the window's document may close (saved, discarded or unchanged).
int AskSaveBeforeClose(HWND window);
// 1 when every document may close, 0 as soon as one refuses.
int QueryCloseAllDocuments();
void DestroyAllDocumentWindows();
// The previously activated document's slot and the one activated longest
// ago (either output may be null; -1 when there is none).
void FindRecentDocumentSlots(int16_t* previous, int16_t* oldest);
// which 1: the document window just below the top one in z-order; 0: the
// bottom-most.  0 when there is none (slot, when given, gets its slot or
// -1).
HWND FindNextDocumentWindow(int which, int16_t* slot);

// The [Mode] setting MdiScrollBar as it was at start-up: the two-window
// tiling commands read this copy, not the setting.
extern uint16_t MdiScrollBarAtStart;
