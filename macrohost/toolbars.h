// Macro tool bars.
#pragma once

#include "textstore/document.h"
#include "win.h"

// "toolbar_command" -13: the editor's floating tool bar moved; lParam is
// its window.
void RememberToolBarPosition(LPARAM bar);
// "toolbar_command" -11: a bar window is closing (a macro bar is freed).
void MacroToolBarClosed(LPARAM bar);
// Destroys and recreates every macro tool bar at its remembered position.
void RecreateMacroToolBars();
// Buttons enabled as their commands are; repainted when that changed.
void RefreshMacroToolBarButtons(Document* doc);
// The scratch record of the bar being described: emptied before every run,
// its leftovers freed after it.
void ResetMacroToolBarScratch();
void FreeMacroToolBarScratch();
// Every macro bar closed and freed (at exit).
void CloseMacroToolBars();
// The table of remembered positions; 0 when it cannot be had.
int AllocMacroToolBarPositions();
void RememberMacroToolBarPosition(const char* name, int x, int y);
// Calls visit for every remembered position in slot order; their number.
int ForEachMacroToolBarPosition(void (*visit)(int index, const char* name, int x, int y, void* data), void* data);
