// The window status line and ruler above an edit window's text.
#pragma once

#include "textstore/document.h"
#include "win.h"

int BuildStatusLine(Document* doc, char* out);
void DrawStatusLineAndRuler(HDC dc, Document* doc, const char* text, int full);
