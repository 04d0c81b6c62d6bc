// The window status line and ruler above an edit window's text.
#pragma once

#include "textstore/document.h"
#include "win.h"
#include "display/services.h"

// The window status text never passes this many bytes with its NUL.
inline constexpr int STATUS_LINE_SIZE = 256;

// Ticks and digits of the ruler band whose top is y.
void DrawRulerScale(Document* doc, HDC dc, int x0, int y, int right);
// Inverts one ruler cell (fixed-pitch fonts only).
void InvertRulerCursor(Document* doc, HDC dc, int x, int y);
