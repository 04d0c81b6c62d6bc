// Macro tool bars.
#include "macrohost/toolbars.h"

#include "macrohost/services.h"

[[maybe_unused]] static const char Version[] = "@(#)toolbars.cpp version=1";

// Stand-in: there are no macro tool bars whose position to keep yet.
void RememberToolBarPosition(LPARAM) {}
// Stand-in: there are no macro tool bars to close yet.
void MacroToolBarClosed(LPARAM) {}
// Stand-in: there are no macro tool bars to recreate yet.
void RecreateMacroToolBars() {}
// Stand-in: macros cannot ask for the clicked button's rectangle yet.
void SetClickedToolBarButton(const RECT*) {}
// Stand-in: there are no macro tool-bar buttons to refresh yet.
void RefreshMacroToolBarButtons(Document*) {}
