// The file preview of the resident list (a modeless dialog).
#pragma once

#include "win.h"

// The preview dialog, 0 while none exists.
HWND FilePreviewWindow();
