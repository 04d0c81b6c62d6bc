// The wallpaper of the MDI client.
#pragma once

#include "win.h"

// Subclasses the MDI client for the wallpaper; 0 on failure.
int SubclassMdiClient(HINSTANCE instance, HWND client);
