// The help line and key indicators.
#include "display/helpline.h"

[[maybe_unused]] static const char Version[] = "@(#)helpline.cpp version=1";

uint16_t HighlightedCommandId;

// Stand-in: remembers the id; there is no help line to show it in yet.
void ShowCommandHelp(int id) { HighlightedCommandId = id < 0 ? 0 : uint16_t(id); }
// Stand-in: there are no key indicators to show yet.
void UpdateKeyIndicators() {}

// Stand-in: keeps the text; there is no position pane to show it in yet.
static const char* PositionPaneText;
void SetPositionPaneText(const char* text) { PositionPaneText = text; }
const char* GetPositionPaneText() { return PositionPaneText; }
