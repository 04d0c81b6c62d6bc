// View upkeep around commands: the cursor kept inside the document and in
// view, the position pane, the cursor-line underline and the repaint of
// what a command changed in the selection highlighting.
#pragma once

#include "textstore/document.h"
#include "win.h"
#include "editing/services.h"

// When off, KeepCursorInView only clamps the rows.
extern int ScrollFollow;

void KeepCursorInView(Document* doc);
void ClampViewPositions(Document* doc);
void RefreshPositionPane();
void DrawCursorUnderline(HDC dc, Document* doc);
void EraseCursorUnderline(HDC dc, Document* doc, int keepIfUnchanged);
void RepaintSelectionBand(Document* doc);
void RepaintSelectionChange(const Document* snapshot, Document* doc);
