// The key-definition editor.  Stand-in: the dialogs are not built yet; the
// key-name look-up is real.
#include "editing/keyset.h"

#include <cstring>

#include "editing/commands.h"
#include "editing/keys.h"

[[maybe_unused]] static const char Version[] = "@(#)keyset.cpp version=1";

uint16_t KeyNameToVk(const char* name)
{
    if (!name || !*name) return 0;
    for (const KeyName* k = KeyNameTable; k->Name[0]; k++)
        if (k->Name[0] == name[0] && strcmp(k->Name, name) == 0) return k->VirtualKey;
    return 0;
}

// Stand-in: the key-definition dialogs are not built yet; sets the error flag.
void KeySet(Document*) { CommandErrorFlag = 1; }

// Stand-in: the settings dialogs that use the work buffers are not built yet, so none are allocated.
int AllocKeySetBuffers() { return 1; }
void FreeKeySetBuffers() {}
