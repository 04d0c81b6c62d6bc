// The extended edit control.
#include "shell/controls/exedit.h"

// Stand-in: registers no "VJExEdit" class yet.
int RegisterExEdit(HINSTANCE, UINT) { return 1; }
