// Where MessageBeep goes.  The backend installs a handler (the X11 bell);
// without one a beep is only counted, which tests read.
#pragma once

#include <cstdint>

namespace plat {

typedef void (*BeepHandler)(unsigned type);

void SetBeepHandler(BeepHandler handler);
unsigned BeepCount();      // beeps since the program started

}  // namespace plat
