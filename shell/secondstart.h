// Second start and remote control: a second start hands its command line
// to the running editor.
#pragma once

#include "win.h"

// Hands the command line to the running frame; 1 when it was handed over
// (start-up then ends), 0 to run as an instance of its own.
int HandOverToRunningInstance(HWND runningFrame);
