// Save under another name.  Stand-in: there is no Save As dialog yet, so an
// untitled document is not saved.
#include "textstore/saveas.h"

// Stand-in: does not ask for a name yet; nothing is saved.
int SaveDocumentAs(Document*) { return 0; }
