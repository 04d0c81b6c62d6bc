// Dictionary look-up.  Stand-in: the commands are not built yet.
#include "search/dictionary.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)dictionary.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void Dictionary(Document*) { CommandErrorFlag = 1; }
void DictionaryOnCursor(Document*) { CommandErrorFlag = 1; }

// Stand-in: the dictionary library is never loaded yet.
int IsDictionaryAvailable() { return 0; }

// Stand-in: there is no hover pop-up yet.
void HideDictionaryPopup(int) {}
// Stand-in: there is no hover look-up yet.
int DictionaryHoverTick() { return 0; }
// Stand-in: does not load the dictionary library yet (as when it is missing).
int LoadDictionaryLibrary() { return 0; }
// Stand-in: there is no library to unload yet.
int UnloadDictionaryLibrary() { return 1; }
// Stand-in: no dictionary index is built yet.
int16_t MakeDictionaryIndex(const char*, int16_t) { return 0; }
// Stand-in: no library is loaded yet, so there is no version to tell.
int16_t GetDictionaryVersion(char* text)
{
    text[0] = 0;
    return 0;
}
// Stand-in: no library is loaded yet, so a text look-up finds nothing.
char* DictLookupText(Document*, const char*, int16_t) { return nullptr; }
void FreeDictionaryText(char*) {}
