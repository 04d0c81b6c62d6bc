// Mouse selection and drag-and-drop of text: points to cursor positions
// and selections, auto-scroll while dragging, and the text drag.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"

// 0 none, 1 move, 2 copy; written here and by the mouse's drag keys.
extern int TextDragState;

// Answers of DragAutoScroll.
inline constexpr int AUTO_SCROLL_STEPPED = 1;
inline constexpr int AUTO_SCROLL_PENDING = 2;  // the next step is not due yet

// WM_LBUTTONDOWN, WM_MOUSEMOVE or WM_LBUTTONUP at client (x, y); 1 when
// the message was taken and the drag may go on.
int MouseSelect(HWND window, Document* doc, UINT message, int x, int y);
// Scrolls one step toward direction (1 down, -1 up, 100 sideways, 0
// inside); 0 when nothing is to be scrolled.
int DragAutoScroll(Document* doc, UINT message, int direction);
void ResetDragAutoScroll();
// Milliseconds until the next auto-scroll step is due.
uint32_t DragAutoScrollWait();
// test 1: 1 inside the selection; test 2: 1 before it, 2 after it, 0 inside.
int HitTestSelection(Document* doc, int column, int windowRow, int test, int32_t cursorRow, int caretColumn);
void BeginTextDrag(HWND window, Document* doc);
// 1 when the text was moved or copied.
int DropText(HWND window, Document* doc);
void EndTextDrag(HWND window, Document* doc);
void SwapToDragStartView(Document* doc);
void RestoreDragTopRow(Document* doc);
