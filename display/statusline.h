// The window status line and ruler above an edit window's text.
#pragma once

#include "textstore/document.h"
#include "win.h"

// Fills the position pane when asked for and the window status text into
// out (nothing when out is null); the length written.
int BuildStatusLine(Document* doc, char* out);
// Points the status bar's position pane at a text that stays valid.
void SetPositionPaneText(const char* text);
// The text the position pane points at; null none.
const char* GetPositionPaneText();
void DrawStatusLineAndRuler(HDC dc, Document* doc, const char* text, int full);
