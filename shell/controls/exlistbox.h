// The extended list box "VJExListBox": the dialog's entries in a grid of
// rows and columns, with marks and type-ahead; its state is a ListBoxState
// (textstore/winutil.h) set and read with SetListBoxState/GetListBoxState.
#pragma once

#include "win.h"

// Registers the class with the extra class style; 1, or 0 on failure.
int RegisterExListBox(HINSTANCE instance, UINT extraStyle);
