// The window status line and ruler above an edit window's text.
#pragma once

#include "textstore/document.h"
#include "win.h"
#include "display/services.h"

// The text the position pane points at; null none.
const char* GetPositionPaneText();
void DrawStatusLineAndRuler(HDC dc, Document* doc, const char* text, int full);
