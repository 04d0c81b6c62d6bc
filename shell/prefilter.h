// The message pre-filter: keys and characters go from the message loop
// straight to the input dispatcher; Shift-JIS bytes are joined here.
#pragma once

#include "win.h"

// 0 = consumed, 1 = pass on to translation and dispatch.
int PrefilterMessage(MSG* msg);
// 1 = consumed, 0 = pass on.
int PrefilterKeyDown(HWND window, unsigned key);
int PrefilterChar(HWND window, unsigned character);
// The own repeat of an arrow key held down (HighMoveV, HighMoveH); result
// takes the dispatcher's answer of the last repeated step.
void CursorKeyAutoRepeat(HWND window, unsigned key, int* result);
void ResetCursorKeyRepeat();
void BuildTypingKeyTable();
void FreeTypingKeyTable();
