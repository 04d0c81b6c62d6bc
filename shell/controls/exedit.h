// The extended edit control "VJExEdit": an EDIT field whose kind follows
// from its control id.
#pragma once

#include "win.h"

// Registers the class with the extra class style; 1, or 0 on failure.
int RegisterExEdit(HINSTANCE instance, UINT extraStyle);
