// IME input: opening and closing the input method of a document window,
// placing its conversion window at the caret, and typing the strings it
// reports.
#pragma once

#include "textstore/document.h"
#include "editing/services.h"

// Command handlers.
void IMECompositionList(Document* doc);
void IMECompositionSet(Document* doc);
void IMERegisterWord(Document* doc);

// Asks for the conversion window to follow the caret: at once with VJMODE
// bit 0x20, else through WM_PLACE_IME_WINDOW.
void RequestImeWindowPosition(Document* doc);
// 1 when the character (a byte, or lead * 256 + trail) was taken into the
// IME string being collected (or dropped beyond its 1,000 bytes).
int AppendImeChar(unsigned character);
// Mode 1 places the conversion window at the caret of the document (null:
// the active window's), mode 0 puts it back to its default place.
void SetImeWindowPosition(Document* doc, int mode);
// WM_IME_REPORT of a document window; 1 for an IR_STRING taken or swallowed.
LRESULT OnImeReport(HWND window, WPARAM wParam, LPARAM lParam);
// WM_PLACE_IME_WINDOW of a document window: places the conversion window
// unless more input waits (postponed at most 20 times in a row).
void OnPlaceImeWindow(HWND window);
// Drops an IME string still being collected.
void DiscardImeString();
// Types a finished IME string into the window's document, through AutoZKey
// when it is shorter than 256 bytes.
void InsertImeString(HWND window, const char* text);
