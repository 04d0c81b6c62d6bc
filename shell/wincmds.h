// Window commands: the command handlers.
#pragma once

#include "textstore/document.h"

void WindowAppMaximize(Document* doc);
void WindowAppMinimize(Document* doc);
void WindowAppRestore(Document* doc);
void WindowCascade(Document* doc);
void WindowChange(Document* doc);
void WindowCloseAll(Document* doc);
void WindowIcon(Document* doc);
void WindowMaximize(Document* doc);
void WindowMinimize(Document* doc);
void WindowNew(Document* doc);
void WindowNext(Document* doc);
void WindowRepaint(Document* doc);
void WindowRestore(Document* doc);
void WindowTileTate(Document* doc);
void WindowTileTate2(Document* doc);
void WindowTileYoko(Document* doc);
void WindowTileYoko2(Document* doc);

// What the frame and the document windows ask of the window commands.
// 1 = the window's document may close (saved, discarded or unchanged).
int AskSaveBeforeClose(HWND window);
// 1 when every document may close, 0 as soon as one refuses.
int QueryCloseAllDocuments();
void DestroyAllDocumentWindows();

// The [Mode] setting MdiScrollBar as it was at start-up: the two-window
// tiling commands read this copy, not the setting.
extern uint16_t MdiScrollBarAtStart;
