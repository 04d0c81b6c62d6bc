// Painting a document window.
#pragma once

#include "win.h"

void PaintEditWindow(HWND window, HDC dc, const RECT* area);
