// The editor's own Open dialog.
#include "textstore/opendlg.h"

// Stand-in: there is no Open dialog yet, so no choice was made.
int OpenDialogModeChoice() { return 0; }
