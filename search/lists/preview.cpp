// The file preview of the resident list.
#include "search/lists/preview.h"

[[maybe_unused]] static const char Version[] = "@(#)preview.cpp version=1";

// Stand-in: there is no preview dialog yet.
HWND FilePreviewWindow() { return 0; }
