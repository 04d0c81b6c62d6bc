// The dialog status-bar control "VJDlgStatusBar": control 500 of the
// dialogs, which shows the help line of the focused control.
#pragma once

#include "win.h"

// Registers the class with the given class style; 1, or 0 on failure.
int RegisterDlgStatusBar(HINSTANCE instance, UINT classStyle);

// How many bytes of text fit a box of that pixel width at that character
// width, never ending in the first byte of a double-byte character.
int FitStatusText(const char* text, int boxWidth, int charWidth);
