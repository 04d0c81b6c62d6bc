// Abbreviation input: the command handlers.
#pragma once

#include "textstore/document.h"
#include "search/services.h"

// The abbreviation-input palette (a modeless dialog), 0 while none is open.
HWND AbbrevPaletteWindow();
