// Macro tool bars.
#pragma once

#include "win.h"

// "toolbar_command" -13: a macro tool bar moved; lParam is its window.
void RememberToolBarPosition(LPARAM bar);
// "toolbar_command" -11: a macro tool bar was closed.
void MacroToolBarClosed(LPARAM bar);
// Destroys and recreates every macro tool bar.
void RecreateMacroToolBars();
