// The wallpaper of the MDI client.
#include "display/wallpaper.h"

// Stand-in: draws no wallpaper yet; the MDI client keeps its own procedure.
int SubclassMdiClient(HINSTANCE, HWND client) { return client ? 1 : 0; }
