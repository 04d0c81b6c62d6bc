// The global variables of macros.
#pragma once

// Allocates the zero-filled table of global variables at start-up; 1, or 0
// when memory runs out.
int AllocGlobalVariables();

// Frees the table of characters shown upright in vertical writing (made by
// the first write of @HanTateChar); at exit.
void FreeUprightCharTable();
