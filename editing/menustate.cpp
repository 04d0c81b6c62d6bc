// Menu and bar states.
#include "editing/menustate.h"

[[maybe_unused]] static const char Version[] = "@(#)menustate.cpp version=1";

// Stand-in: there are no bar buttons to refresh yet.
void RefreshBarButtons() {}
// Stand-in: menu items are not enabled, checked or given the file history yet.
void UpdateMenuState(HMENU) {}

// Stand-in: there are no bar button labels to refresh yet.
void InvalidateBarKeyState() {}
