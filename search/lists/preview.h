// The file preview of the resident list (a modeless dialog).
#pragma once

#include "win.h"

// The preview dialog, 0 while none exists.
HWND FilePreviewWindow();

// Shows the preview of a file (also with automatic preview off); null hides it.
void PreviewPath(const char* path);
// 1 when the name's extension is in the resident list's exclusion list.
int IsExcludedExtension(const char* name);
