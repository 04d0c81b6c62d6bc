// The key-definition editor and the key-name look-up the [Key] reader uses.
#pragma once

#include <cstdint>

#include "textstore/document.h"

// The virtual key of a name of the key-name table, compared exactly; 0 when
// the name is not in the table.
uint16_t KeyNameToVk(const char* name);

void KeySet(Document* doc);

// The work buffers of the key and tool-bar settings dialogs: start-up and
// exit.  The allocator answers 0 when memory runs out.
int AllocKeySetBuffers();
void FreeKeySetBuffers();
