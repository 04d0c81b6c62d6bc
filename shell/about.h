// The about box: the modules' version markers and the build number it
// shows.
#pragma once

// The version marker of module index (in the order of their source paths);
// null past the last.
const char* ModuleMarker(int index);
// The sum of the numbers that follow "version=" in every module's marker.
unsigned long BuildNumber();
