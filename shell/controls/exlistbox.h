// The extended list box "VJExListBox".
#pragma once

#include "win.h"

// Registers the class with the extra class style; 1, or 0 on failure.
int RegisterExListBox(HINSTANCE instance, UINT extraStyle);
