// Selections and cut buffers.
#include "editing/select.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)select.cpp version=1";

// Stand-in: ends the selection but invalidates nothing yet.
void CancelSelection(Document* doc)
{
    doc->SelectState = 0;
    doc->BoxMode = 0;
}

// Stand-ins: these commands are not built yet; each only sets the error flag.
void BlockBoxEdit(Document*) { CommandErrorFlag = 1; }
void BlockBoxSelect(Document*) { CommandErrorFlag = 1; }
void BlockEdit(Document*) { CommandErrorFlag = 1; }
void BlockModeChange(Document*) { CommandErrorFlag = 1; }
void BlockSelect(Document*) { CommandErrorFlag = 1; }
void BlockSelectAll(Document*) { CommandErrorFlag = 1; }
void BlockSelectEnd(Document*) { CommandErrorFlag = 1; }
void BlockSelectStart(Document*) { CommandErrorFlag = 1; }

// Stand-in: makes no buffer documents in slots 20-22 yet.
int CreateCutBuffers() { return 1; }
void FreeCutBuffers() {}
