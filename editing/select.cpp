// Selections and cut buffers.
#include "editing/select.h"

// Stand-in: ends the selection but invalidates nothing yet.
void CancelSelection(Document* doc)
{
    doc->SelectState = 0;
    doc->BoxMode = 0;
}
