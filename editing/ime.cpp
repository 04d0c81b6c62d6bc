// IME input.  Stand-in: there is no input method binding yet.
#include "editing/ime.h"

// Stand-in: never opens an IME; it was never open.
int SetDocumentImeOpen(Document*, int) { return 0; }
