// A connection of the bench's own to the X display, for measures finer
// than a tool started per look: keys pressed through the test extension,
// the viewable top-level windows, and a window's picture.
#pragma once

#include <string>
#include <vector>

namespace xgrab {

// False when the display does not answer.
bool Open(const std::string& name);
void Close();
// Presses the key (a keysym name, "F1") with the modifier held (a keysym
// name, "Alt_L", or empty) and lets go; sent at once.
void PressKey(const std::string& modifier, const std::string& key);
// The viewable top-level windows.
std::vector<unsigned long> Viewable();
// The window's pixels; empty when it cannot be read.
std::string Picture(unsigned long window);

}  // namespace xgrab
