// The window status line and the ruler (what the other Parts call).
#pragma once

#include "textstore/document.h"

// Fills the position pane when asked for and the window status text into
// out (nothing when out is null); the length written.
int BuildStatusLine(Document* doc, char* out);
// Points the status bar's position pane at a text that stays valid.
void SetPositionPaneText(const char* text);
