// The about box: the modules' version markers and the build number it
// shows.
#pragma once

#include "win.h"

// The version marker of module index (in the order of their source paths);
// null past the last.
const char* ModuleMarker(int index);
// The sum of the numbers that follow "version=" in every module's marker.
unsigned long BuildNumber();
// Writes the four memory texts of the about box that changed; a null
// dialog only forgets the shown values, so the next call writes all four.
void UpdateMemoryFigures(HWND dialog);
// One step of the bouncing icon (at most every 80 ms).
void MoveBouncingIcon(HWND dialog);
