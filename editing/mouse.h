// Mouse editing: the mouse messages of document windows, the pointer's
// shapes and the pointer hidden while typing (what the other Parts call).
#pragma once

#include "textstore/document.h"
#include "win.h"
#include "editing/cursors.rh"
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
// 'C' copy, 'M' move, -1 switch, 0 cancel (the drag-start view comes back).
void SetTextDragMode(int mode);
// Auto-scroll by the 50 ms timer (ASMode 1).
void StartMouseScrollTimer(HWND window);
void MouseScrollTimerProc(HWND window, UINT message, UINT id, DWORD time);
// One tick of auto-scroll by posted messages (ASMode 0).
void MouseScrollTick(HWND window);
// After an auto-scroll answer (ASMode 0): the next tick is posted now when
// a step was taken, or when the 50 ms gap has run out.
void PostScrollTick(HWND window, int scroll);
