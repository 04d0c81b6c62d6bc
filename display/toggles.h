// Display toggles: the Mode commands and the replay of their key-macro lines.
#pragma once

#include <cstdint>

#include "display/services.h"

// The value a replayed key-macro line hands to a toggle; -1 inverts.
extern int16_t ModeToggleArgument;

struct ModeNameEntry {
    void (*Handler)(Document*);
    const char* Name;
};
// The toggles a key-macro line can set, ended by an all-null row.
extern const ModeNameEntry ModeNameTable[];

void ApplyVScrollBar(Document* doc);
void ApplyHScrollBar(Document* doc);
