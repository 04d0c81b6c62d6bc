// The wallpaper of the MDI client.
#include "display/wallpaper.h"

[[maybe_unused]] static const char Version[] = "@(#)wallpaper.cpp version=1";

// Stand-in: draws no wallpaper yet; the MDI client keeps its own procedure.
int SubclassMdiClient(HINSTANCE, HWND client) { return client ? 1 : 0; }
