// Document windows: the MDI children of class "VJWclasschild", each tied by
// its window word 0 to a slot of the document table.
#pragma once

#include "textstore/document.h"
#include "win.h"

extern uint16_t ActivationCounter;

int RegisterDocumentClass();
LRESULT CALLBACK DocumentWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void AttachDocumentWindow(HWND window, int slot);
int CloseDocumentWindow(HWND window);
void PaintDocumentWindow(HWND window);
void AskDeleteEmptyFile(Document* doc);
