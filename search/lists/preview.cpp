// The file preview of the resident list.
#include "search/lists/preview.h"

// Stand-in: there is no preview dialog yet.
HWND FilePreviewWindow() { return 0; }
