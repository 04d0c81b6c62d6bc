// Paste.
#include "editing/paste.h"

// Stand-in: pastes nothing yet.
int PasteCutBuffer(Document*, int, int) { return 0; }
