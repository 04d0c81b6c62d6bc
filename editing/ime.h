// IME input: opening and closing the input method of a document window.
#pragma once

#include "textstore/document.h"
#include "editing/services.h"

// Command handlers.
void IMECompositionList(Document* doc);
void IMECompositionSet(Document* doc);
void IMERegisterWord(Document* doc);

// Asks for the input method's composition window to follow the caret.
void RequestImeWindowPosition(Document* doc);
// 1 when the character was taken into the IME result being collected.
int AppendImeChar(unsigned character);
// Places the input method's window for the document (null: back to its
// default place); flag as the callers pass it.
void SetImeWindowPosition(Document* doc, int flag);
// WM_IME_REPORT of a document window; 1 when handled.
LRESULT OnImeReport(HWND window, WPARAM wParam, LPARAM lParam);
// WM_PLACE_IME_WINDOW of a document window.
void OnPlaceImeWindow(HWND window);
void DiscardImeString();
