// Copy, cut and delete of selections.
#include "editing/cutcopy.h"

// Stand-in: cuts nothing yet.
int CutSelection(Document*, int, int, int) { return 0; }
