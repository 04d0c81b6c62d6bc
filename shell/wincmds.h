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

// The [Mode] setting MdiScrollBar as it was at start-up: the two-window
// tiling commands read this copy, not the setting.
extern uint16_t MdiScrollBarAtStart;
