// Tooltips of the bar buttons.
#include "display/tooltip.h"

[[maybe_unused]] static const char Version[] = "@(#)tooltip.cpp version=1";

// Stand-in: there are no tooltips to show yet.
void ShowToolTip(LPARAM) {}
// Stand-in: there are no tooltips to time yet.
void ToolTipTimer(uint32_t) {}
