// The extended list box.
#include "shell/controls/exlistbox.h"

// Stand-in: registers no "VJExListBox" class yet.
int RegisterExListBox(HINSTANCE, UINT) { return 1; }
