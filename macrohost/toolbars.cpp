// Macro tool bars.
#include "macrohost/toolbars.h"

// Stand-in: there are no macro tool bars whose position to keep yet.
void RememberToolBarPosition(LPARAM) {}
// Stand-in: there are no macro tool bars to close yet.
void MacroToolBarClosed(LPARAM) {}
