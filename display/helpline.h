// The help line of the status bar and the key indicators.
#pragma once

#include <cstdint>

// The command id last explained in the help line; written by the help line.
extern uint16_t HighlightedCommandId;
// The help line of a command highlighted in a menu; -1 when the menu closes.
void ShowCommandHelp(int id);
// Caps Lock, Kana and the other key indicators of the status bar.
void UpdateKeyIndicators();
// The text the position pane points at; null none.
const char* GetPositionPaneText();
