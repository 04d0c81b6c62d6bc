// Paste.
#include "editing/paste.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)paste.cpp version=1";

// Stand-in: pastes nothing yet.
int PasteCutBuffer(Document*, int, int) { return 0; }

// Stand-ins: these commands are not built yet; each only sets the error flag.
void BlockBoxPaste(Document*) { CommandErrorFlag = 1; }
void BlockBoxPaste2(Document*) { CommandErrorFlag = 1; }
void BlockClipboardPaste(Document*) { CommandErrorFlag = 1; }
void BlockClipboardPasteQ(Document*) { CommandErrorFlag = 1; }
void BlockClipboardPasteS(Document*) { CommandErrorFlag = 1; }
void BlockClipboardPasteSQ(Document*) { CommandErrorFlag = 1; }
void BlockPaste(Document*) { CommandErrorFlag = 1; }
void BlockPasteQ(Document*) { CommandErrorFlag = 1; }
void BlockPasteS(Document*) { CommandErrorFlag = 1; }
void BlockPasteSQ(Document*) { CommandErrorFlag = 1; }
