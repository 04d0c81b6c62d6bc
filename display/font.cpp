// Fonts and the character-width cache.  Stand-in: documents keep the fixed
// system font until fonts are built.
#include "display/font.h"

#include "editing/commands.h"

// Stand-in: does not make the document's font yet.
void ApplyDocumentFont(Document*) {}

// Stand-in: documents keep the fixed system font.
void SetDocumentFont(Document*) {}

// Stand-in: documents keep the fixed system font.
void SetDocumentFontNoRedraw(Document*) {}

// Stand-ins: these commands are not built yet; each only sets the error flag.
void Font(Document*) { CommandErrorFlag = 1; }
