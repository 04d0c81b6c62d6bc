// Abbreviation input.  Stand-in: the commands are not built yet.
#include "search/abbrev.h"

#include <cstring>

#include "editing/commands.h"
#include "editing/insert.h"

[[maybe_unused]] static const char Version[] = "@(#)abbrev.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void CharShort1(Document*) { CommandErrorFlag = 1; }
void CharShort2(Document*) { CommandErrorFlag = 1; }
void CharShort3(Document*) { CommandErrorFlag = 1; }

// Stand-in: inserts the text as it stands; escapes are not expanded yet.
int16_t InsertExpansionText(Document* doc, const char* text, int16_t forced)
{
    if (!doc) doc = CurrentDocument;
    if (!doc || !text) return 0;
    int16_t n = int16_t(strlen(text));
    if (forced) return InsertStringForced(doc, text, n, 1) ? 1 : 0;
    return InsertString(doc, text, n) ? 1 : 0;
}

// Stand-in: the palette is never open yet.
HWND AbbrevPaletteWindow() { return 0; }
