// The file preview of the resident list.
#include "search/lists/preview.h"

[[maybe_unused]] static const char Version[] = "@(#)preview.cpp version=1";

// Stand-in: there is no preview dialog yet.
HWND FilePreviewWindow() { return 0; }

// Stand-in: there is no file preview yet.
void PreviewPath(const char*) {}
// Stand-in: the exclusion list is not read yet; nothing is excluded.
int IsExcludedExtension(const char*) { return 0; }
